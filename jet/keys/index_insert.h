// Copyright 2026 Harrowfen. All rights reserved.
//
// Adding entries to an index B-tree that is already in a file: descent to the leaf, the
// duplicate search, leaf insert, page splits up to the root and a new level when the root
// splits. The root keeps its page number (its old content moves to new pages), so the table
// definition never changes. Pages are decoded once and kept between calls.
//
// Write order: new pages are stored first (nothing refers to them yet), then the rewritten
// pages from the leaf upwards. A split rewrites a page, its neighbour and its parent, which
// no order of single writes keeps consistent, so those writes are bracketed by the store's
// BeginChange/EndChange (an undo journal). A root split needs no bracket: it is one write of
// the root after its two new children are in place.

#ifndef TABLOQUILL_JET_KEYS_INDEX_INSERT_H_
#define TABLOQUILL_JET_KEYS_INDEX_INSERT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "jet/status.h"
#include "keys/index_page.h"

namespace jet::keys {

// Whole pages by number: where an index tree's pages are read from and written to.
class IndexPageStore {
 public:
  virtual ~IndexPageStore();
  // buf receives page_size bytes.
  virtual Status ReadPage(uint32_t page, uint8_t* buf) = 0;
  virtual Status WritePage(uint32_t page, const uint8_t* buf) = 0;
  // Stores `content` on a page nothing uses yet, records it as one of the index's pages and
  // returns its number.
  virtual Status AddPage(const uint8_t* content, uint32_t* page) = 0;
  // Brackets the rewriting of several existing pages that only make sense together (a page
  // split): BeginChange keeps their present bytes, and which bytes are about to replace
  // them, where a stopped writer's successor finds them; EndChange, after the last write,
  // lets them go. `after` holds the new page images, page_size bytes each, in page order.
  virtual Status BeginChange(std::span<const uint32_t> pages,
                             std::span<const std::vector<uint8_t>> after);
  virtual Status EndChange();
};

// One index tree being added to.
//
// REQUIRES: nothing else writes the tree's pages while the writer is in use (the caller
// holds the database's write lock); after the lock was let go, call Recheck() or
// DropCache().
class IndexTreeWriter {
 public:
  IndexTreeWriter(IndexPageStore* store, uint32_t tdef_page, uint32_t root_page,
                  std::size_t page_size = kIndexPageSize);

  IndexTreeWriter(const IndexTreeWriter&) = delete;
  IndexTreeWriter& operator=(const IndexTreeWriter&) = delete;

  // Whether some entry has exactly these key bytes. When none has, an Insert of the same
  // key that follows at once reuses this search.
  Status HasKey(std::span<const uint8_t> key, bool* found);

  // Adds the leaf entry (key, data_page, data_row). InvalidArgument when that exact entry is
  // already there or the page number needs more than 24 bits; Corruption when the tree read
  // from the file does not hold together.
  Status Insert(std::span<const uint8_t> key, uint32_t data_page, uint8_t data_row);

  // Forgets every decoded page; the next call reads them again.
  void DropCache() { ClearCache(); }
  // Keeps the decoded pages but compares each with the file before its next use, reading
  // it again when another writer changed it: cheaper than DropCache when, as is usual,
  // nobody else wrote.
  void Recheck() {
    cache_.Recheck();
    hint_valid_ = false;
    edge_valid_ = false;
  }

  // How many decoded pages are kept between calls (default 16384, about 8 KB each); past
  // that, pages are dropped and read again when next needed.
  void set_cache_limit(std::size_t pages) { cache_limit_ = pages < 8 ? 8 : pages; }
  std::size_t cached_pages() const { return cache_.size(); }

  struct Counters {
    uint64_t inserts = 0;
    uint64_t pages_dropped = 0;  // from the cache, to stay within its limit
    uint64_t splits = 0;
    uint64_t runs_handed_back = 0;  // overflows settled by HandRunToPrevious
    uint64_t root_splits = 0;
    uint64_t pages_added = 0;
    uint64_t pages_written = 0;
  };
  const Counters& counters() const { return counters_; }

  // A decoded page: whole entries back to back (no prefix compression), with the end offset
  // of each. The writer's own form of a page, named here for the helpers of its source.
  struct Page {
    bool leaf = true;
    uint32_t tdef_page = 0;
    uint32_t unknown_08 = 0;
    uint32_t prev = 0;
    uint32_t next = 0;
    uint32_t tail = 0;
    uint8_t level = 0;
    std::vector<uint8_t> data;
    std::vector<uint32_t> ends;
    // The page image as Render gives it, patched by inserts that keep its layout and
    // emptied by every other change; empty when not known.
    std::vector<uint8_t> image;
    // Leaf inserts that came one right after the other: where the next of them would go and
    // how many came so far. A leaf filled by such a run splits where the run is, so the
    // pages a sorted load leaves behind are full, not half empty.
    std::size_t run_next = SIZE_MAX;
    uint32_t run_length = 0;

    std::size_t count() const { return ends.size(); }
    std::size_t trailer() const { return leaf ? 4 : 8; }
    std::size_t start(std::size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
    std::span<const uint8_t> key(std::size_t i) const {
      return {data.data() + start(i), ends[i] - trailer() - start(i)};
    }
    // The 3-byte page + 1-byte row of entry i, in stored (big-endian) order.
    const uint8_t* row_pointer(std::size_t i) const { return data.data() + ends[i] - trailer(); }
    uint32_t child(std::size_t i) const;
  };

 private:
  friend class IndexPageImagePeer;  // the tests of the page images

  static Page FromIndexPage(const IndexPage& page);
  static IndexPage ToIndexPage(const Page& page);
  // Whether the entries fit, compressed if need be, as BuildIndexPage would store them.
  static bool Fits(const Page& page, std::size_t page_size);
  // The page image; the same bytes BuildIndexPage gives with PrefixPolicy::kWhenNeeded.
  static Status Render(const Page& page, std::size_t page_size, std::vector<uint8_t>* out);

  static constexpr std::size_t kTail = SIZE_MAX;  // the child chosen was the tail
  static constexpr std::size_t kNoPosition = SIZE_MAX;

  // Decoded pages by page number. A page keeps its address while cached. Each page
  // remembers the round (see Recheck) in which it last matched the file.
  class PageCache {
   public:
    Page* Find(uint32_t number) const {
      return number < slots_.size() ? slots_[number].page.get() : nullptr;
    }
    bool Current(uint32_t number) const { return slots_[number].round == round_; }
    void SetCurrent(uint32_t number) { slots_[number].round = round_; }
    Page* Put(uint32_t number, Page page);
    std::size_t size() const { return resident_.size(); }
    void Clear() {
      slots_.clear();
      resident_.clear();
    }
    void Recheck() { ++round_; }
    // Drops pages picked at random, leaves before nodes (every descent passes the nodes),
    // until `keep` are left; returns how many went. REQUIRES: no page is in use.
    std::size_t Trim(std::size_t keep);

   private:
    struct Slot {
      std::unique_ptr<Page> page;
      uint64_t round = 0;
    };
    void Drop(std::size_t at);  // the page resident_[at]
    std::vector<Slot> slots_;
    std::vector<uint32_t> resident_;  // numbers of the pages held, in no order
    uint64_t round_ = 0;
    uint64_t random_ = 0x9E3779B97F4A7C15ull;
  };

  void KeepCacheInBounds();
  void ClearCache() {
    cache_.Clear();
    hint_valid_ = false;
    edge_valid_ = false;
  }
  Status Load(uint32_t number, Page** page);
  // First entry not less than (key, pointer).
  static std::size_t LowerBound(const Page& page, std::span<const uint8_t> key,
                                const uint8_t* pointer);
  // The child to descend into for (key, pointer) and which slot it is (an entry or kTail).
  Status ChooseChild(uint32_t number, const Page& node, std::span<const uint8_t> key,
                     const uint8_t* pointer, uint32_t* child, std::size_t* slot);
  // Descends from the root; path receives page numbers root first, slots the child chosen
  // at each node.
  Status Descend(std::span<const uint8_t> key, const uint8_t* pointer, std::vector<uint32_t>* path,
                 std::vector<std::size_t>* slots);
  Status InsertLocked(std::span<const uint8_t> key, uint32_t data_page, uint8_t data_row);
  // A leaf overflowing with a run of ascending inserts (the new entry at `pos`, later keys
  // after it): moves as many of the run's entries before `pos` as fit to the end of the
  // leaf before it (same parent), instead of splitting. moved says whether any went.
  Status HandRunToPrevious(uint32_t number, uint32_t parent, std::size_t slot, std::size_t pos,
                           bool* moved);
  // preferred_cut: for a leaf, where to cut when both sides fit there (0: the middle).
  Status SplitRoot(std::size_t preferred_cut);
  Status SplitChild(uint32_t number, uint32_t parent, std::size_t slot, std::size_t preferred_cut,
                    bool* max_changed);
  Status StorePage(const Page& page, uint32_t* number);
  // The page's image, rendered when not known.
  Status Image(Page* page, const uint8_t** bytes);
  void MarkDirty(uint32_t number);

  IndexPageStore* store_;
  uint32_t tdef_page_;
  uint32_t root_;
  std::size_t page_size_;
  std::size_t cache_limit_;
  PageCache cache_;
  std::vector<uint32_t> dirty_;  // pages changed by the current insert, in write order
  std::vector<uint32_t> added_;  // pages the current insert took
  std::vector<uint32_t> path_;   // the descent of the current insert
  std::vector<std::size_t> slots_;
  std::vector<uint8_t> entry_;
  std::vector<uint8_t> scratch_;
  Counters counters_;
  // The last HasKey that found no equal key: where that key goes.
  bool hint_valid_ = false;
  std::vector<uint8_t> hint_key_;
  std::vector<uint32_t> hint_path_;
  std::vector<std::size_t> hint_slots_;
  std::size_t hint_pos_ = kNoPosition;  // its place in the leaf, when known
  // The way down to the last leaf, as the last search for a key above all others took it;
  // valid until a split or a recheck.
  bool edge_valid_ = false;
  std::vector<uint32_t> edge_path_;
  std::vector<std::size_t> edge_slots_;
  std::vector<uint32_t> existing_;  // pages of the current insert that were there before
};

}  // namespace jet::keys

#endif  // TABLOQUILL_JET_KEYS_INDEX_INSERT_H_

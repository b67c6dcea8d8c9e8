// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/index_insert.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/coding.h"
#include "keys/index_tree.h"

namespace jet::keys {

namespace {

// Deeper trees than this do not occur (a page holds at least six entries); a deeper walk
// means the file's pointers loop.
constexpr int kMaxDepth = 24;
// Decoded pages kept between inserts by default (the entries and the page image: about
// 8 KB each).
constexpr std::size_t kDefaultCacheLimit = 16384;
// Leaf chain steps a duplicate search may take past empty leaves.
constexpr int kMaxChainSteps = 1 << 20;

int CompareKeys(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n > 0) {
    if (int c = std::memcmp(a.data(), b.data(), n); c != 0) return c < 0 ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

// Bytes entries [from, to) of page take on a page of their own, and the prefix they are
// stored with: their keys' shared prefix, taken off every entry but the first only when
// they do not fit whole.
std::size_t PackedSize(const IndexTreeWriter::Page& page, std::size_t from, std::size_t to,
                       std::size_t capacity, std::size_t* prefix) {
  *prefix = 0;
  if (from >= to) return 0;
  const std::size_t whole = page.ends[to - 1] - page.start(from);
  if (whole <= capacity || to - from < 2) return whole;
  const auto a = page.key(from);
  const auto b = page.key(to - 1);
  const std::size_t n = std::min(a.size(), b.size());
  while (*prefix < n && a[*prefix] == b[*prefix]) ++*prefix;
  return whole - (to - from - 1) * *prefix;
}

// The page's header fields, without its entries.
IndexPage HeaderOf(const IndexTreeWriter::Page& page) {
  IndexPage out;
  out.leaf = page.leaf;
  out.tdef_page = page.tdef_page;
  out.unknown_08 = page.unknown_08;
  out.prev_page = page.prev;
  out.next_page = page.next;
  out.tail_page = page.tail;
  out.level = page.level;
  return out;
}

// The leaf part (key + row pointer) of entry i as an entry of its own.
IndexEntry EntryAt(const IndexTreeWriter::Page& page, std::size_t i) {
  IndexEntry e;
  auto k = page.key(i);
  e.key.assign(k.begin(), k.end());
  const uint8_t* p = page.row_pointer(i);
  e.data_page = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  e.data_row = p[3];
  if (!page.leaf) e.child_page = page.child(i);
  return e;
}

std::vector<IndexEntry> Entries(const IndexTreeWriter::Page& page) {
  std::vector<IndexEntry> out;
  out.reserve(page.count());
  for (std::size_t i = 0; i < page.count(); ++i) out.push_back(EntryAt(page, i));
  return out;
}

void SetEntries(std::span<const IndexEntry> entries, IndexTreeWriter::Page* page) {
  page->image.clear();
  page->data.clear();
  page->ends.clear();
  for (const auto& e : entries) {
    auto bytes = EntryBytes(e, page->leaf);
    page->data.insert(page->data.end(), bytes.begin(), bytes.end());
    page->ends.push_back(static_cast<uint32_t>(page->data.size()));
  }
}

// Replaces the key and row pointer of node entry i, keeping its child pointer.
void ReplaceNodeEntry(IndexTreeWriter::Page* node, std::size_t i,
                      std::span<const uint8_t> leaf_part) {
  node->image.clear();
  const std::size_t begin = node->start(i);
  const std::size_t old_len = node->ends[i] - 4 - begin;  // without the child pointer
  const long delta = static_cast<long>(leaf_part.size()) - static_cast<long>(old_len);
  if (delta > 0) {
    node->data.insert(node->data.begin() + begin, static_cast<std::size_t>(delta), 0);
  } else if (delta < 0) {
    node->data.erase(node->data.begin() + begin, node->data.begin() + begin + (-delta));
  }
  std::copy(leaf_part.begin(), leaf_part.end(), node->data.begin() + begin);
  for (std::size_t j = i; j < node->ends.size(); ++j) {
    node->ends[j] = static_cast<uint32_t>(static_cast<long>(node->ends[j]) + delta);
  }
}

// Inserts a whole stored entry before position i.
void InsertEntryBytes(IndexTreeWriter::Page* page, std::size_t i, std::span<const uint8_t> bytes) {
  page->image.clear();
  const std::size_t at = page->start(i);
  page->data.insert(page->data.begin() + at, bytes.begin(), bytes.end());
  page->ends.insert(page->ends.begin() + i, static_cast<uint32_t>(at));
  for (std::size_t j = i; j < page->ends.size(); ++j) {
    page->ends[j] += static_cast<uint32_t>(bytes.size());
  }
}

// Brings `image`, the page before entry i was inserted, up to date with `page`, when the
// insert keeps the stored prefix and the page does not overflow: the entries from i on
// move up, the new one goes in, the entry-end bits from i on are set afresh. False when
// the page must be rendered anew.
bool PatchInsert(const IndexTreeWriter::Page& page, std::size_t i, std::size_t page_size,
                 std::vector<uint8_t>* image) {
  if (image->size() != page_size) return false;
  uint8_t* p = image->data();
  const std::size_t capacity = IndexEntryCapacity(page_size);
  const std::size_t prefix = Get16(p + kIndexPrefixLengthOffset);
  std::size_t now_prefix;
  const std::size_t used = PackedSize(page, 0, page.count(), capacity, &now_prefix);
  // A new first entry of a compressed page changes how the old first one is stored.
  if (used > capacity || now_prefix != prefix || (prefix != 0 && i == 0)) return false;
  const std::size_t old_used = capacity - Get16(p + kIndexFreeSpaceOffset);
  // Entry j ends at ends[j] - j * prefix on the page (the first is stored whole).
  auto stored_end = [&](std::size_t j) { return page.ends[j] - j * prefix; };
  const std::size_t at = i == 0 ? 0 : stored_end(i - 1);
  const std::size_t len = stored_end(i) - at;
  if (old_used + len != used || at > old_used) return false;
  uint8_t* entries = p + kIndexEntriesOffset;
  std::memmove(entries + at + len, entries + at, old_used - at);
  std::memcpy(entries + at, page.data.data() + page.ends[i] - len, len);
  Put16(p + kIndexFreeSpaceOffset, static_cast<uint16_t>(capacity - used));
  // Bits up to `at` (the ends of the entries before i) stay; the rest are set afresh.
  uint8_t* mask = p + kIndexEntryMaskOffset;
  mask[at / 8] &= static_cast<uint8_t>((2u << (at % 8)) - 1);
  std::memset(mask + at / 8 + 1, 0, kIndexEntryMaskSize - at / 8 - 1);
  for (std::size_t j = i; j < page.count(); ++j) {
    const std::size_t end = stored_end(j);
    mask[end / 8] |= static_cast<uint8_t>(1u << (end % 8));
  }
  return true;
}

// Where a full page splits: the first `cut` entries go to one page, the rest to the other
// (see ChooseSplitCut). 0 when there is no such cut.
std::size_t SplitPoint(const IndexTreeWriter::Page& page, std::size_t preferred,
                       std::size_t page_size) {
  const std::size_t n = page.count();
  const std::size_t capacity = IndexEntryCapacity(page_size);
  std::size_t prefix;
  return ChooseSplitCut(n, preferred, [&](std::size_t cut) {
    return PackedSize(page, 0, cut, capacity, &prefix) <= capacity &&
           PackedSize(page, cut, n, capacity, &prefix) <= capacity;
  });
}

// Entries [from, to) of `page` become the entries of `out`.
void CopyEntries(const IndexTreeWriter::Page& page, std::size_t from, std::size_t to,
                 IndexTreeWriter::Page* out) {
  out->image.clear();
  out->data.clear();
  out->ends.clear();
  if (from >= to) return;
  const std::size_t base = page.start(from);
  out->data.assign(page.data.begin() + base, page.data.begin() + page.ends[to - 1]);
  for (std::size_t i = from; i < to; ++i) out->ends.push_back(page.ends[i] - base);
}

// After a leaf gave up its entries before `cut`, the run under way in `from` (if it goes on
// among the entries kept) as `to`, which holds those entries, sees it.
void CarryRun(const IndexTreeWriter::Page& from, std::size_t cut, IndexTreeWriter::Page* to) {
  const bool goes_on = from.run_next != SIZE_MAX && from.run_next >= cut;
  const std::size_t next = goes_on ? from.run_next - cut : SIZE_MAX;
  to->run_length = goes_on ? from.run_length : 0;
  to->run_next = next;
}

// Key + row pointer of the last entry: what a parent's entry for this page repeats.
std::vector<uint8_t> LastLeafPart(const IndexTreeWriter::Page& page) {
  const std::size_t i = page.count() - 1;
  const uint8_t* b = page.data.data() + page.start(i);
  return std::vector<uint8_t>(b, page.row_pointer(i) + 4);
}

}  // namespace

IndexPageStore::~IndexPageStore() = default;
Status IndexPageStore::BeginChange(std::span<const uint32_t>,
                                   std::span<const std::vector<uint8_t>>) {
  return Status::OK();
}
Status IndexPageStore::EndChange() { return Status::OK(); }

IndexTreeWriter::Page* IndexTreeWriter::PageCache::Put(uint32_t number, Page page) {
  if (number >= slots_.size()) slots_.resize(number + 1);
  Slot& slot = slots_[number];
  if (slot.page) {
    *slot.page = std::move(page);
  } else {
    slot.page = std::make_unique<Page>(std::move(page));
    resident_.push_back(number);
  }
  slot.round = round_;
  return slot.page.get();
}

void IndexTreeWriter::PageCache::Drop(std::size_t at) {
  slots_[resident_[at]].page.reset();
  resident_[at] = resident_.back();
  resident_.pop_back();
}

std::size_t IndexTreeWriter::PageCache::Trim(std::size_t keep) {
  std::size_t dropped = 0;
  // A node drawn is passed over, a few times per page to drop at most.
  std::size_t node_passes = 4 * (resident_.size() > keep ? resident_.size() - keep : 0);
  while (resident_.size() > keep) {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 7;
    random_ ^= random_ << 17;
    const std::size_t at = static_cast<std::size_t>(random_ % resident_.size());
    if (!slots_[resident_[at]].page->leaf && node_passes > 0) {
      --node_passes;
      continue;
    }
    Drop(at);
    ++dropped;
  }
  return dropped;
}

uint32_t IndexTreeWriter::Page::child(std::size_t i) const {
  const uint8_t* p = data.data() + ends[i] - 4;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

IndexTreeWriter::Page IndexTreeWriter::FromIndexPage(const IndexPage& page) {
  Page out;
  out.leaf = page.leaf;
  out.tdef_page = page.tdef_page;
  out.unknown_08 = page.unknown_08;
  out.prev = page.prev_page;
  out.next = page.next_page;
  out.tail = page.leaf ? 0 : page.tail_page;
  out.level = page.leaf ? 0 : page.level;
  SetEntries(page.entries, &out);
  return out;
}

IndexPage IndexTreeWriter::ToIndexPage(const Page& page) {
  IndexPage out = HeaderOf(page);
  out.entries = Entries(page);
  return out;
}

bool IndexTreeWriter::Fits(const Page& page, std::size_t page_size) {
  std::size_t prefix;
  const std::size_t capacity = IndexEntryCapacity(page_size);
  return PackedSize(page, 0, page.count(), capacity, &prefix) <= capacity;
}

Status IndexTreeWriter::Render(const Page& page, std::size_t page_size, std::vector<uint8_t>* out) {
  if (page_size != kIndexPageSize) {
    return Status::InvalidArgument("Index pages of " + std::to_string(page_size) +
                                   " bytes are not supported");
  }
  const std::size_t capacity = IndexEntryCapacity(page_size);
  std::size_t prefix;
  const std::size_t used = PackedSize(page, 0, page.count(), capacity, &prefix);
  if (used > capacity) {
    return Status::InvalidArgument("Index entries need " + std::to_string(used) +
                                   " bytes; a page holds " + std::to_string(capacity));
  }
  // Only the header, the bitmap and the bytes past the entries need clearing.
  out->resize(page_size);
  uint8_t* p = out->data();
  std::memset(p, 0, kIndexEntriesOffset);
  std::memset(p + kIndexEntriesOffset + used, 0, capacity - used);
  PutIndexPageHeader(HeaderOf(page), capacity - used, prefix, p);
  uint8_t* mask = p + kIndexEntryMaskOffset;
  if (prefix == 0) {
    if (used > 0) std::memcpy(p + kIndexEntriesOffset, page.data.data(), used);
    for (uint32_t end : page.ends) mask[end / 8] |= static_cast<uint8_t>(1u << (end % 8));
    return Status::OK();
  }
  std::size_t pos = 0;
  for (std::size_t i = 0; i < page.count(); ++i) {
    const std::size_t skip = i == 0 ? 0 : prefix;
    const std::size_t begin = page.start(i) + skip;
    const std::size_t n = page.ends[i] - begin;
    std::memcpy(p + kIndexEntriesOffset + pos, page.data.data() + begin, n);
    pos += n;
    mask[pos / 8] |= static_cast<uint8_t>(1u << (pos % 8));
  }
  return Status::OK();
}

IndexTreeWriter::IndexTreeWriter(IndexPageStore* store, uint32_t tdef_page, uint32_t root_page,
                                 std::size_t page_size)
    : store_(store),
      tdef_page_(tdef_page),
      root_(root_page),
      page_size_(page_size),
      cache_limit_(kDefaultCacheLimit) {}

void IndexTreeWriter::KeepCacheInBounds() {
  // Trimmed by an eighth at a time, so that the work of picking pages is spread thin;
  // dropping them all instead would read every page again, nodes included.
  if (cache_.size() > cache_limit_) {
    counters_.pages_dropped += cache_.Trim(cache_limit_ - cache_limit_ / 8);
  }
}

Status IndexTreeWriter::Load(uint32_t number, Page** page) {
  Page* cached = cache_.Find(number);
  if (cached != nullptr && cache_.Current(number)) {
    *page = cached;
    return Status::OK();
  }
  if (number == 0) return Status::Corruption("An index points at page 0");
  scratch_.resize(page_size_);
  JET_RETURN_IF_ERROR(store_->ReadPage(number, scratch_.data()));
  // A page still holding what its decoded form renders to is unchanged.
  const uint8_t* image = nullptr;
  if (cached != nullptr && Image(cached, &image).ok() &&
      std::memcmp(image, scratch_.data(), page_size_) == 0) {
    cache_.SetCurrent(number);
    *page = cached;
    return Status::OK();
  }
  IndexPage parsed;
  Status s = ParseIndexPage(scratch_, &parsed);
  if (!s.ok()) return Status::Corruption("Page " + std::to_string(number) + ": " + s.message());
  if (parsed.tdef_page != tdef_page_) {
    return Status::Corruption("Index page " + std::to_string(number) + " belongs to table page " +
                              std::to_string(parsed.tdef_page) + ", not " +
                              std::to_string(tdef_page_));
  }
  for (std::size_t i = 1; i < parsed.entries.size(); ++i) {
    if (CompareIndexEntries(parsed.entries[i - 1], parsed.entries[i]) >= 0) {
      return Status::Corruption("Index page " + std::to_string(number) +
                                " holds entries out of order");
    }
  }
  *page = cache_.Put(number, FromIndexPage(parsed));
  return Status::OK();
}

std::size_t IndexTreeWriter::LowerBound(const Page& page, std::span<const uint8_t> key,
                                        const uint8_t* pointer) {
  std::size_t lo = 0, hi = page.count();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    int c = CompareKeys(page.key(mid), key);
    if (c == 0) c = std::memcmp(page.row_pointer(mid), pointer, 4);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

Status IndexTreeWriter::ChooseChild(uint32_t number, const Page& node, std::span<const uint8_t> key,
                                    const uint8_t* pointer, uint32_t* child, std::size_t* slot) {
  const std::size_t i = LowerBound(node, key, pointer);
  if (i < node.count()) {
    *child = node.child(i);
    *slot = i;
  } else if (node.tail != 0) {
    *child = node.tail;
    *slot = kTail;
  } else if (node.count() > 0) {
    *child = node.child(node.count() - 1);
    *slot = node.count() - 1;
  } else {
    return Status::Corruption("Index node page " + std::to_string(number) + " has no children");
  }
  return Status::OK();
}

Status IndexTreeWriter::Descend(std::span<const uint8_t> key, const uint8_t* pointer,
                                std::vector<uint32_t>* path, std::vector<std::size_t>* slots) {
  path->clear();
  slots->clear();
  uint32_t number = root_;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Page* page;
    JET_RETURN_IF_ERROR(Load(number, &page));
    path->push_back(number);
    if (page->leaf) return Status::OK();
    uint32_t child;
    std::size_t slot;
    JET_RETURN_IF_ERROR(ChooseChild(number, *page, key, pointer, &child, &slot));
    slots->push_back(slot);
    number = child;
  }
  return Status::Corruption("The index rooted at page " + std::to_string(root_) +
                            " is deeper than any real index; its pages point in a loop");
}

Status IndexTreeWriter::HasKey(std::span<const uint8_t> key, bool* found) {
  *found = false;
  hint_valid_ = false;
  KeepCacheInBounds();
  static constexpr uint8_t kLowest[4] = {0, 0, 0, 0};
  std::vector<uint32_t>& path = hint_path_;
  std::vector<std::size_t>& slots = hint_slots_;
  if (edge_valid_) {
    // A key above the last leaf's last entry (an AutoNumber's, say) goes where the last
    // such key went, as long as no split has changed that way down.
    Page* last;
    JET_RETURN_IF_ERROR(Load(edge_path_.back(), &last));
    if (last->leaf && last->next == 0 && last->count() > 0 &&
        CompareKeys(key, last->key(last->count() - 1)) > 0) {
      path = edge_path_;
      slots = edge_slots_;
      hint_key_.assign(key.begin(), key.end());
      hint_valid_ = true;
      hint_pos_ = last->count();
      return Status::OK();
    }
  }
  Status s = Descend(key, kLowest, &path, &slots);
  if (!s.ok()) {
    ClearCache();
    return s;
  }
  Page* leaf;
  JET_RETURN_IF_ERROR(Load(path.back(), &leaf));
  const Page* descended = leaf;
  std::size_t i = LowerBound(*leaf, key, kLowest);
  // Upper bounds in nodes may be stale (Access leaves them after deletes): the first key
  // not below ours can sit on a later leaf.
  for (int steps = 0; i == leaf->count(); ++steps) {
    if (leaf->next == 0) break;  // above every key
    if (steps > kMaxChainSteps) {
      return Status::Corruption("The leaf chain of the index rooted at page " +
                                std::to_string(root_) + " loops");
    }
    JET_RETURN_IF_ERROR(Load(leaf->next, &leaf));
    if (!leaf->leaf) {
      return Status::Corruption("The leaf chain of the index rooted at page " +
                                std::to_string(root_) + " reaches a node page");
    }
    i = 0;
  }
  *found = i < leaf->count() && CompareKeys(leaf->key(i), key) == 0;
  // With no equal key, (key, lowest pointer) and (key, any pointer) take the same way down
  // and land at the same place in the leaf reached.
  if (!*found) {
    hint_key_.assign(key.begin(), key.end());
    hint_valid_ = true;
    hint_pos_ = leaf == descended ? i : kNoPosition;
    if (leaf == descended && leaf->next == 0 && i == leaf->count() && i > 0) {
      edge_path_ = path;
      edge_slots_ = slots;
      edge_valid_ = true;
    }
  }
  return Status::OK();
}

void IndexTreeWriter::MarkDirty(uint32_t number) {
  if (std::find(dirty_.begin(), dirty_.end(), number) == dirty_.end()) dirty_.push_back(number);
}

Status IndexTreeWriter::Image(Page* page, const uint8_t** bytes) {
  if (page->image.size() != page_size_) {
    Status s = Render(*page, page_size_, &page->image);
    if (!s.ok()) {
      page->image.clear();
      return s;
    }
  }
  *bytes = page->image.data();
  return Status::OK();
}

Status IndexTreeWriter::StorePage(const Page& page, uint32_t* number) {
  std::vector<uint8_t> bytes;
  JET_RETURN_IF_ERROR(Render(page, page_size_, &bytes));
  JET_RETURN_IF_ERROR(store_->AddPage(bytes.data(), number));
  ++counters_.pages_added;
  added_.push_back(*number);
  cache_.Put(*number, page);
  return Status::OK();
}

Status IndexTreeWriter::Insert(std::span<const uint8_t> key, uint32_t data_page, uint8_t data_row) {
  if (data_page > 0xFFFFFF) {
    return Status::InvalidArgument("An index entry cannot point at data page " +
                                   std::to_string(data_page) + " (more than 24 bits)");
  }
  KeepCacheInBounds();
  dirty_.clear();
  added_.clear();
  Status s = InsertLocked(key, data_page, data_row);
  hint_valid_ = false;
  // A split may have changed the way down to the last leaf.
  if (!added_.empty()) edge_valid_ = false;
  if (s.ok()) {
    std::vector<uint32_t>& existing = existing_;
    existing.clear();
    for (uint32_t number : dirty_) {
      if (std::find(added_.begin(), added_.end(), number) == added_.end()) {
        existing.push_back(number);
      }
    }
    // One existing page is one write; more need the bracket.
    const bool bracket = existing.size() > 1;
    if (bracket) {
      std::vector<std::vector<uint8_t>> after(existing.size());
      for (std::size_t i = 0; s.ok() && i < existing.size(); ++i) {
        const uint8_t* image = nullptr;
        s = Image(cache_.Find(existing[i]), &image);
        if (s.ok()) after[i].assign(image, image + page_size_);
      }
      if (s.ok()) s = store_->BeginChange(existing, after);
    }
    // Pages added by this change go first: until an existing page is rewritten nothing
    // refers to them, so a stop part way leaves the tree as it was. (A page added early
    // in a split is rewritten when a later one becomes its neighbour.) Then the existing
    // pages, from the leaf upwards.
    if (!added_.empty()) {
      std::stable_partition(dirty_.begin(), dirty_.end(), [this](uint32_t number) {
        return std::find(added_.begin(), added_.end(), number) != added_.end();
      });
    }
    for (std::size_t i = 0; s.ok() && i < dirty_.size(); ++i) {
      const uint8_t* image = nullptr;
      s = Image(cache_.Find(dirty_[i]), &image);
      if (s.ok()) s = store_->WritePage(dirty_[i], image);
      if (s.ok()) ++counters_.pages_written;
    }
    if (s.ok() && bracket) s = store_->EndChange();
  }
  dirty_.clear();
  // After a failure the decoded pages may be ahead of the file: read them again next time.
  if (!s.ok()) ClearCache();
  if (s.ok()) ++counters_.inserts;
  return s;
}

Status IndexTreeWriter::InsertLocked(std::span<const uint8_t> key, uint32_t data_page,
                                     uint8_t data_row) {
  const uint8_t pointer[4] = {static_cast<uint8_t>(data_page >> 16),
                              static_cast<uint8_t>(data_page >> 8), static_cast<uint8_t>(data_page),
                              data_row};
  std::vector<uint32_t>& path = path_;
  std::vector<std::size_t>& slots = slots_;
  std::size_t pos = kNoPosition;
  if (hint_valid_ && hint_key_.size() == key.size() &&
      std::equal(key.begin(), key.end(), hint_key_.begin())) {
    path.swap(hint_path_);
    slots.swap(hint_slots_);
    pos = hint_pos_;
  } else {
    JET_RETURN_IF_ERROR(Descend(key, pointer, &path, &slots));
  }
  hint_valid_ = false;

  Page* leaf;
  JET_RETURN_IF_ERROR(Load(path.back(), &leaf));
  if (pos == kNoPosition) pos = LowerBound(*leaf, key, pointer);
  if (pos < leaf->count() && CompareKeys(leaf->key(pos), key) == 0 &&
      std::memcmp(leaf->row_pointer(pos), pointer, 4) == 0) {
    return Status::InvalidArgument("The index rooted at page " + std::to_string(root_) +
                                   " already lists row " + std::to_string(data_row) + " of page " +
                                   std::to_string(data_page) + " with this key");
  }
  std::vector<uint8_t>& entry = entry_;
  entry.assign(key.begin(), key.end());
  entry.insert(entry.end(), pointer, pointer + 4);
  std::vector<uint8_t> image = std::move(leaf->image);
  InsertEntryBytes(leaf, pos, entry);
  if (PatchInsert(*leaf, pos, page_size_, &image)) leaf->image = std::move(image);
  MarkDirty(path.back());
  const bool new_entry_last = pos + 1 == leaf->count();
  bool max_changed = new_entry_last;
  leaf->run_length = leaf->run_next == pos ? leaf->run_length + 1 : 0;
  leaf->run_next = pos + 1;
  // Should the leaf split, the new entry opens the upper page when it came last or in a run
  // of ascending inserts: what follows it then fills that page, and the lower one stays full.
  constexpr uint32_t kRunToCutAt = 4;
  const std::size_t leaf_cut = new_entry_last || leaf->run_length >= kRunToCutAt ? pos : 0;

  for (std::size_t level = path.size(); level-- > 0;) {
    const uint32_t number = path[level];
    Page* page;
    JET_RETURN_IF_ERROR(Load(number, &page));
    if (Fits(*page, page_size_)) {
      if (!max_changed || level == 0) return Status::OK();
      // The page's last entry changed: the parent's entry for it repeats that entry.
      Page* parent;
      JET_RETURN_IF_ERROR(Load(path[level - 1], &parent));
      const std::size_t slot = slots[level - 1];
      if (slot == kTail) continue;  // the parent's own last entry changed with it
      ReplaceNodeEntry(parent, slot, LastLeafPart(*page));
      MarkDirty(path[level - 1]);
      max_changed = parent->tail == 0 && slot + 1 == parent->count();
      continue;
    }
    const bool overflowing_leaf = level + 1 == path.size();
    if (overflowing_leaf && level > 0 && leaf_cut == pos && !new_entry_last) {
      bool moved = false;
      JET_RETURN_IF_ERROR(
          HandRunToPrevious(number, path[level - 1], slots[level - 1], pos, &moved));
      if (moved) return Status::OK();  // this page keeps its last entry: nothing above changes
    }
    ++counters_.splits;
    const std::size_t cut = overflowing_leaf ? leaf_cut : 0;
    if (level == 0) return SplitRoot(cut);
    JET_RETURN_IF_ERROR(SplitChild(number, path[level - 1], slots[level - 1], cut, &max_changed));
  }
  return Status::OK();
}

Status IndexTreeWriter::HandRunToPrevious(uint32_t number, uint32_t parent_number, std::size_t slot,
                                          std::size_t pos, bool* moved) {
  *moved = false;
  Page* parent;
  JET_RETURN_IF_ERROR(Load(parent_number, &parent));
  std::size_t left_slot;
  if (slot == kTail) {
    if (parent->count() == 0) return Status::OK();
    left_slot = parent->count() - 1;
  } else {
    if (slot == 0) return Status::OK();  // the leaf before has another parent
    left_slot = slot - 1;
  }
  const uint32_t left_number = parent->child(left_slot);
  Page* page;
  JET_RETURN_IF_ERROR(Load(number, &page));
  if (pos == 0 || pos + 1 >= page->count() || page->prev != left_number) return Status::OK();
  Page* left;
  JET_RETURN_IF_ERROR(Load(left_number, &left));
  if (!left->leaf || left->next != number) return Status::OK();

  // The left leaf with this one's first m entries appended.
  auto join = [&](std::size_t m, Page* out) {
    const uint32_t base = static_cast<uint32_t>(out->data.size());
    out->data.insert(out->data.end(), page->data.begin(), page->data.begin() + page->start(m));
    for (std::size_t i = 0; i < m; ++i) out->ends.push_back(base + page->ends[i]);
  };
  // As many of the run's entries as the left leaf takes (it may take only some).
  Page probe;
  std::size_t lo = 0, hi = pos;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    probe.data = left->data;
    probe.ends = left->ends;
    join(mid, &probe);
    if (Fits(probe, page_size_)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  const std::size_t m = lo;
  if (m == 0) return Status::OK();
  Page rest;
  CopyEntries(*page, m, page->count(), &rest);
  if (!Fits(rest, page_size_)) return Status::OK();
  Page joined = *left;
  joined.image.clear();
  joined.run_next = SIZE_MAX;
  joined.run_length = 0;
  join(m, &joined);
  Page new_parent = *parent;
  ReplaceNodeEntry(&new_parent, left_slot, LastLeafPart(joined));
  if (!Fits(new_parent, page_size_)) return Status::OK();

  *left = std::move(joined);
  page->data.swap(rest.data);
  page->ends.swap(rest.ends);
  page->image.clear();
  CarryRun(*page, m, page);
  *parent = std::move(new_parent);
  MarkDirty(left_number);
  MarkDirty(parent_number);
  ++counters_.runs_handed_back;
  *moved = true;
  return Status::OK();
}

Status IndexTreeWriter::SplitRoot(std::size_t preferred_cut) {
  ++counters_.root_splits;
  Page* root;
  JET_RETURN_IF_ERROR(Load(root_, &root));
  const std::size_t n = root->count();
  const std::size_t cut = SplitPoint(*root, root->leaf ? preferred_cut : 0, page_size_);
  if (cut == 0) {
    return Status::InvalidArgument("These index entries cannot be split over two pages");
  }
  Page low, high;
  low.leaf = high.leaf = root->leaf;
  low.level = high.level = root->level;
  low.tdef_page = high.tdef_page = tdef_page_;
  const IndexEntry separator = EntryAt(*root, cut - 1);
  if (root->leaf) {
    CopyEntries(*root, 0, cut, &low);
  } else {
    // The lower node's last child becomes its tail; the upper node keeps the root's tail.
    low.tail = separator.child_page;
    CopyEntries(*root, 0, cut - 1, &low);
    high.tail = root->tail;
  }
  CopyEntries(*root, cut, n, &high);
  if (root->leaf) CarryRun(*root, cut, &high);

  uint32_t low_number, high_number;
  JET_RETURN_IF_ERROR(StorePage(low, &low_number));
  high.prev = low_number;
  JET_RETURN_IF_ERROR(StorePage(high, &high_number));
  Page* stored_low = cache_.Find(low_number);
  stored_low->next = high_number;
  stored_low->image.clear();
  MarkDirty(low_number);

  Page new_root;
  new_root.leaf = false;
  new_root.tdef_page = tdef_page_;
  new_root.unknown_08 = root->unknown_08;
  // Access records the height above the leaves; trees whose nodes say 0 keep saying 0.
  new_root.level = root->leaf ? 1 : (root->level == 0 ? 0 : root->level + 1);
  new_root.tail = high_number;
  SetEntries(std::vector<IndexEntry>{NodeEntryFor(separator, low_number)}, &new_root);
  *root = std::move(new_root);
  MarkDirty(root_);
  return Status::OK();
}

Status IndexTreeWriter::SplitChild(uint32_t number, uint32_t parent_number, std::size_t slot,
                                   std::size_t preferred_cut, bool* max_changed) {
  Page* page;
  JET_RETURN_IF_ERROR(Load(number, &page));
  const std::size_t n = page->count();
  const std::size_t cut = SplitPoint(*page, page->leaf ? preferred_cut : 0, page_size_);
  if (cut == 0) {
    return Status::InvalidArgument("These index entries cannot be split over two pages");
  }
  // The lower entries move to a new page linked before this one, so this page keeps its last
  // entry and the parent's entry for it stays right.
  Page low;
  low.leaf = page->leaf;
  low.level = page->level;
  low.tdef_page = tdef_page_;
  low.prev = page->prev;
  low.next = number;
  const IndexEntry separator = EntryAt(*page, cut - 1);
  if (page->leaf) {
    CopyEntries(*page, 0, cut, &low);
  } else {
    low.tail = separator.child_page;
    CopyEntries(*page, 0, cut - 1, &low);
  }
  Page high;
  CopyEntries(*page, cut, n, &high);
  page->data.swap(high.data);
  page->ends.swap(high.ends);
  CarryRun(*page, cut, page);  // a run among the lower entries ends here
  uint32_t low_number;
  JET_RETURN_IF_ERROR(StorePage(low, &low_number));
  JET_RETURN_IF_ERROR(Load(number, &page));  // storing may have dropped it from the cache
  const uint32_t old_prev = page->prev;
  page->prev = low_number;
  page->image.clear();
  MarkDirty(number);
  if (old_prev != 0) {
    Page* before;
    JET_RETURN_IF_ERROR(Load(old_prev, &before));
    if (before->next == number) {
      before->next = low_number;
      before->image.clear();
      MarkDirty(old_prev);
    }
  }

  Page* parent;
  JET_RETURN_IF_ERROR(Load(parent_number, &parent));
  JET_RETURN_IF_ERROR(Load(number, &page));
  bool parent_max_changed = false;
  std::size_t insert_at = parent->count();
  if (slot != kTail) {
    if (*max_changed) {
      ReplaceNodeEntry(parent, slot, LastLeafPart(*page));
      parent_max_changed = parent->tail == 0 && slot + 1 == parent->count();
    }
    insert_at = slot;
  } else {
    parent_max_changed = *max_changed;
  }
  InsertEntryBytes(parent, insert_at, EntryBytes(NodeEntryFor(separator, low_number), false));
  MarkDirty(parent_number);
  *max_changed = parent_max_changed;
  return Status::OK();
}

}  // namespace jet::keys

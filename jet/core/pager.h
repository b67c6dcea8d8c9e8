// Copyright 2026 Harrowfen. All rights reserved.
//
// Pager: fixed-size pages over a File. Reads are bounds-checked against the file's
// page count; outside a write transaction writes go straight to the file (no private
// cache), so a write that returned is in the operating system's hands. A PageCodec, when set, turns
// stored pages into plain ones and back (page encryption); page 0 never passes through it.

#ifndef TABLOQUILL_JET_CORE_PAGER_H_
#define TABLOQUILL_JET_CORE_PAGER_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/page_codec.h"
#include "jet/env.h"
#include "jet/status.h"

namespace jet {

// Highest page number a 24-bit page pointer can name, plus one.
inline constexpr uint32_t kMaxPages = 1u << 24;

// The error (kErrDatabaseFull) for a change refused because the file would grow past
// `limit` pages: `what` names the change ("The row was not stored in table 'T'").
Status DatabaseFull(std::string_view what, uint32_t limit, uint32_t page_size);

class Pager {
 public:
  // Takes the file; page_count is the number of whole pages in it (a trailing partial
  // page is ignored for reading and overwritten by the next append).
  static Status Open(std::unique_ptr<File> file, uint32_t page_size, bool writable,
                     std::unique_ptr<Pager>* result);
  ~Pager();

  uint32_t page_size() const { return page_size_; }
  uint32_t page_count() const { return page_count_; }
  bool writable() const { return writable_; }
  File* file() const { return file_.get(); }

  // Reads page into buf (page_size bytes). A page past the end is Corruption.
  Status ReadPage(uint32_t page, char* buf);
  // Writes page from buf; page may be page_count() to append one page, unless the file
  // already has page_limit() pages (see DatabaseFull).
  Status WritePage(uint32_t page, const char* buf);
  // Appends buf as a new page at the end of the file and returns its number.
  Status AppendPage(const char* buf, uint32_t* page);
  Status Sync();
  // Re-reads the file size: another program may have appended pages since.
  Status Refresh();

  // Reads of these pages return the given stored bytes instead of the file's (the pages as
  // an undo journal left by a stopped writer holds them); reading only.
  void SetReadOverlay(std::map<uint32_t, std::string> stored_pages) {
    overlay_ = std::move(stored_pages);
  }
  // Reads see no page from `count` on (the pages a stopped commit was adding); reading only.
  void LimitPageCount(uint32_t count) { page_count_ = std::min(page_count_, count); }

  // Write transactions. While buffering, page writes land in memory as plain pages and
  // reads see them first; nothing reaches the file until the transaction writes them out
  // (WriteBuffered), so a page changed by many rows is enciphered and written once.
  void BeginBuffering();
  // Forgets every buffered page and stops buffering; page_count() becomes `count`.
  void EndBuffering(uint32_t count);
  bool buffering() const { return buffering_; }
  // Pages from here on were added by the transaction.
  uint32_t base_count() const { return base_count_; }
  // Sets the base to the file as it is now. REQUIRES: nothing buffered.
  void Rebase() { base_count_ = page_count_; }
  // The buffered plain page to change in place, read from the file first when it is not
  // buffered yet. REQUIRES: buffering() and page < page_count().
  Status MutablePage(uint32_t page, char** data);
  // The buffered plain page, or nullptr when it is not buffered.
  const char* BufferedPage(uint32_t page) const;
  size_t buffered_pages() const { return dirty_.size(); }
  // Buffered page numbers, ascending.
  std::vector<uint32_t> BufferedNumbers() const;
  // Writes a buffered page to the file (through the codec); it stays buffered.
  Status WriteBuffered(uint32_t page);
  // Drops every buffered page (after they were written); buffering goes on.
  void DropBuffered() { dirty_.clear(); }

  // The most pages the file may grow to (the format's size limit, or less for tests).
  uint32_t page_limit() const { return page_limit_; }
  void set_page_limit(uint32_t pages) {
    page_limit_ = pages < kMaxPages - 1 ? pages : kMaxPages - 1;
  }

  // Installs a codec for pages 1 and up (nullptr = identity).
  void SetCodec(std::unique_ptr<PageCodec> codec) { codec_ = std::move(codec); }
  PageCodec* codec() const { return codec_.get(); }

 private:
  Pager(std::unique_ptr<File> file, uint32_t page_size, bool writable, uint32_t count);
  Status CheckWritable(uint32_t page) const;
  // Encodes (when a codec is set) and writes one page to the file.
  Status WriteThrough(uint32_t page, const char* buf);

  std::unique_ptr<File> file_;
  uint32_t page_size_;
  bool writable_;
  uint32_t page_count_;
  uint32_t page_limit_;
  std::unique_ptr<PageCodec> codec_;
  std::string scratch_;  // encoded copy for writes through a codec
  std::map<uint32_t, std::string> overlay_;
  bool buffering_ = false;
  uint32_t base_count_ = 0;
  std::unordered_map<uint32_t, std::unique_ptr<char[]>> dirty_;  // plain pages
};

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_PAGER_H_

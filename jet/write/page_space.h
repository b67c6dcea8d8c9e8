// Copyright 2026 Harrowfen. All rights reserved.
//
// PageSpace: pages for writers. Reads and writes go straight to the file through the
// Pager (no private cache: a write that returned is in the operating system's hands).
// New pages come from the global usage map (page 1, row 0, where a set bit means
// free) or are appended, and are recorded in their owner's usage map (inline or
// reference kind, moved or promoted when a page falls outside an inline window).
//
// Crash safety: a page's content is written before any map refers to it, and the
// global map is updated before the owner's map, so a crash leaves at worst a page
// that nobody uses, never a map that lists a page holding something else. The
// allocation note names such a page until its owner's map lists it, so the next
// writer gives it back (RecoverStoppedAllocation).
//
// REQUIRES: the caller holds the database's write lock and calls Refresh() after
// taking it, so pages appended by another program are seen.

#ifndef TABLOQUILL_JET_WRITE_PAGE_SPACE_H_
#define TABLOQUILL_JET_WRITE_PAGE_SPACE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database_rep.h"
#include "jet/status.h"
#include "jet/table.h"
#include "write/allocation_note.h"
#include "write/undo_journal_file.h"

namespace jet::write {

// Row 0 of page 1: the global map of free pages.
inline constexpr RowRef kGlobalMap{1, 0};

class PageSpace {
 public:
  explicit PageSpace(Database::Rep* rep);

  PageSpace(const PageSpace&) = delete;
  PageSpace& operator=(const PageSpace&) = delete;

  const Layout& layout() const { return rep_->layout; }
  uint32_t page_size() const { return rep_->layout.page_size; }
  // Pages in the file as last seen (see Refresh).
  uint32_t page_count() const;

  Status ReadPage(uint32_t page, char* buf);
  // Reads bytes [offset, offset + n) of a page (no page cipher in use).
  Status ReadPart(uint32_t page, uint32_t offset, size_t n, char* buf);
  // Writes a whole page; page may be page_count() to append.
  Status WritePage(uint32_t page, const char* buf);
  // Writes bytes [offset, offset + bytes.size()) of a page already in the file.
  Status WritePart(uint32_t page, uint32_t offset, std::string_view bytes);
  // Stores a row placed in image (the page's whole new content, row at
  // [row_start, row_start + row_len), header and slots in [0, header_end)): the row
  // first, then the header that makes it part of the page, so a stop in between leaves
  // the page as it was. An encrypted page is one cipher unit and goes out in one write
  // of the whole page, which lands whole or not at all.
  Status WritePlacedRow(uint32_t page, const char* image, uint32_t row_start, uint32_t row_len,
                        uint32_t header_end);
  Status Sync();

  // Whether the file can gain `pages` more pages without passing its size limit. Changes
  // ask before their first write, with the most pages they may add, so a refused change
  // writes nothing. (Free pages inside the file are not counted: near the limit this errs
  // on refusing.)
  bool HasRoom(uint32_t pages) const {
    return uint64_t{page_count()} + pages <= rep_->pager->page_limit();
  }
  // The size-limit error (kErrDatabaseFull) for a change `what` names.
  Status Full(std::string_view what) const;

  // Re-reads the file size; call after taking the write lock.
  Status Refresh();
  // Gives back a page that a writer which stopped half way through AllocatePage marked
  // used but never listed in its owner's map. Call after Refresh.
  Status RecoverStoppedAllocation();
  // Removes the allocation note when nothing is under way. REQUIRES: the write lock.
  void RemoveIdleNote() {
    ForgetSettledTables();
    note_.RemoveIfIdle();
  }

  // Tables whose rows change under the writers' lock. A writer names a table before its
  // first write to the table's rows (TableChanging; the note records it once per hold of
  // the lock) and says when the table's counters match its rows again (TableSettled). The
  // tables still unsettled when the lock is let go stay in the note, for the next writer to
  // settle (see AllocationNote).
  void TableChanging(uint32_t tdef_page);
  void TableSettled(uint32_t tdef_page);
  // Takes the settled tables out of the note. Call before the lock is let go.
  void ForgetSettledTables();
  // The tables a writer left unsettled, as the note names them. Call after taking the lock
  // afresh (and RecoverStoppedAllocation); settle each, then call ClearStoppedTables.
  Status StoppedTables(std::vector<uint32_t>* tdef_pages);
  Status ClearStoppedTables();
  bool note_used() const { return note_used_; }
  // The undo journal's file, for changes of several pages together. Like the note, it is
  // closed whenever the lock is taken afresh (RecoverStoppedAllocation).
  UndoJournalFile* journal() { return &journal_; }

  // Writes content (page_size bytes) to a free page or a new one at the end, marks it
  // used in the global map and adds it to owner_map (none when owner_map is empty).
  Status AllocatePage(RowRef owner_map, const char* content, uint32_t* page);
  // As above with a blank page (type 0, zeros); the caller writes the real content
  // next. Prefer the form with content: it never leaves a map listing a blank page.
  Status AllocatePage(RowRef owner_map, uint32_t* page);

  // Adds page to the usage map stored at map (a table's owned or free-space pages,
  // an index's pages, a long-value column's pages).
  Status AddToMap(RowRef map, uint32_t page);
  // Removes page from a map (a data page that no longer has room). A page outside
  // the map's range is not in it; nothing to do.
  Status RemoveFromMap(RowRef map, uint32_t page);
  // Every page the map lists, ascending.
  Status MapPages(RowRef map, std::vector<uint32_t>* pages);

 private:
  // Sets or clears the bit of page in the map at ref. For the global map a set bit
  // means free; for every other map it means the page belongs.
  Status SetBit(RowRef ref, uint32_t page, bool value);
  Status SetBitInline(RowRef ref, std::string* holder, uint32_t start, uint32_t len, uint32_t page,
                      bool value);
  Status SetBitReference(RowRef ref, std::string* holder, uint32_t start, uint32_t len,
                         uint32_t page, bool value);
  // Rewrites an inline map whose window cannot hold page: moves the window when every
  // page fits, otherwise turns the row into a reference map.
  Status RelocateInline(RowRef ref, std::string* holder, uint32_t start, uint32_t len,
                        uint32_t page);
  // Writes row over the map row at start of page (whose plain bytes are holder), putting
  // the old row back when the write fails.
  Status RewriteMapRow(uint32_t page, const std::string& holder, uint32_t start,
                       std::string_view row);
  // Lengthens the global map row so it covers page; when page 1 has no room left, turns
  // the row into a reference map.
  Status GrowGlobalMap(std::string* holder, uint32_t start, uint32_t len, uint32_t page);
  Status MakeGlobalMapReference(std::string* holder, uint32_t start, uint32_t len, uint32_t page);
  // Appends one bitmap page per entry of slots for the global map (reference kind). In
  // each, a page is free when it lies past the end of the file (the bitmap pages
  // included) or, inside the file as it was, when was_free says so. Their numbers go to
  // *pages.
  Status AppendGlobalBitmaps(const std::vector<uint32_t>& slots,
                             const std::function<bool(uint64_t)>& was_free,
                             std::vector<uint32_t>* pages);
  // A page the global map marks free and nothing has been handed out from, or 0.
  Status FindFreePage(uint32_t* page);
  // Reads the holder page of ref and finds the map row in it.
  Status LoadMapRow(RowRef ref, std::string* holder, uint32_t* start, uint32_t* len);

  Database::Rep* rep_;
  // The file's shared writable view, when it offers one: small writes then cost no
  // system call and still land in the operating system's cache at once.
  char* view_;
  std::string scratch_;  // a page for read-modify-write
  AllocationNote note_;
  UndoJournalFile journal_;
  struct ChangingTable {
    uint32_t tdef_page;
    bool settled;
  };
  std::vector<ChangingTable> changing_;  // as the note names them (unless note_failed_)
  bool note_used_ = false;
  bool note_failed_ = false;  // the note cannot be kept here (e.g. a read-only folder)
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_PAGE_SPACE_H_

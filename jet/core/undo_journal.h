// Copyright 2026 Harrowfen. All rights reserved.
//
// The undo journal: a side file ("<database>.tqundo") holding the stored bytes of pages as
// they were before a change that must rewrite several pages together (an index page split
// touches a page, its neighbour and its parent). The writer stores the journal whole, then
// rewrites the pages, then voids it. A journal left behind means a writer stopped half
// way: readers see the pages as the journal holds them, and the next writer (holding the
// writers' lock) puts them back before changing anything.
//
// A journal counts only while every page it names holds either its bytes from before the
// change or those the change was writing (compared through hashes of the plain pages), so
// a journal left beside another copy of the database is never applied to it.
//
// Layout: "TQUNDO03", page size (4), page count (4), then per page its number (4), the
// hashes of its plain bytes before and after the change (8 + 8) and its stored bytes
// before; then the PageHash of everything before it (8). Little-endian. A journal
// cut short (its writer stopped while storing it) does not check out and is ignored: no
// page had been rewritten yet. Bytes past the closing hash are ignored: a writer stores
// each journal over the last one in the same file, and voids a finished one by zeroing
// its magic.

#ifndef TABLOQUILL_JET_CORE_UNDO_JOURNAL_H_
#define TABLOQUILL_JET_CORE_UNDO_JOURNAL_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "jet/status.h"

namespace jet {

std::string UndoJournalPath(const std::string& database_path);

struct JournalPage {
  uint64_t before_hash = 0;  // of the plain page before the change
  uint64_t after_hash = 0;   // of the plain page the change writes
  std::string stored;        // the page's stored bytes before the change
};
using JournalPages = std::map<uint32_t, JournalPage>;

// A 64-bit hash of any bytes (pages, whole journals): tells one content from another, not
// made to resist deliberate collisions.
uint64_t PageHash(std::string_view plain);

std::string EncodeUndoJournal(uint32_t page_size, const JournalPages& pages);

// Builds a journal in place, so that a writer reads each page's stored bytes straight into
// it and keeps one buffer for all its changes (a split journals about three pages).
class UndoJournalBuilder {
 public:
  // Starts a journal of `pages` pages of page_size bytes.
  void Start(uint32_t page_size, uint32_t pages);
  // Adds a page and returns where its page_size stored bytes from before the change go.
  // Pages may come in any order, each once.
  char* AddPage(uint32_t number, uint64_t before_hash, uint64_t after_hash);
  // The journal. REQUIRES: as many pages added as Start announced.
  std::string_view Finish();

 private:
  std::string out_;
  uint32_t page_size_ = 0;
};

// False when the bytes are not a whole journal for pages of this size.
bool DecodeUndoJournal(std::string_view bytes, uint32_t page_size, JournalPages* pages);

// Whether the journal belongs to the file as it is: every page it names reads (plain, via
// read_plain) as it was before or as the change was writing it.
bool JournalMatches(const JournalPages& pages, uint32_t page_count,
                    const std::function<Status(uint32_t page, std::string* plain)>& read_plain);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_UNDO_JOURNAL_H_

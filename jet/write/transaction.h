// Copyright 2026 Harrowfen. All rights reserved.
//
// Transaction: a write transaction over an open database. While it is active the Pager
// buffers every page written (see Pager::BeginBuffering); Commit writes each changed page
// once, under the commit journal (core/commit_journal.h):
//   1. the stored bytes of every page the file already had and the commit rewrites, after
//      a head naming the file's length at the start, go to the journal;
//   2. the pages the transaction added, then the pages it changed (so new pages are in the
//      file before any existing page refers to them);
//   3. the journal is voided.
// A stop anywhere before 3 leaves a journal the next writer applies (RecoverStopped): the
// file is back at its last completed commit. A transaction that buffers more than its
// memory limit does 1 and 2 early (Spill) and goes on; its journal then holds the pages'
// bytes from before the transaction, so a stop or a rollback still undoes all of it.
//
// REQUIRES: the caller holds the writers' lock from the first change to Commit or
// Rollback (WriteSession sees to it).

#ifndef TABLOQUILL_JET_WRITE_TRANSACTION_H_
#define TABLOQUILL_JET_WRITE_TRANSACTION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/database_rep.h"
#include "jet/status.h"
#include "write/page_space.h"

namespace jet::write {

class Transaction {
 public:
  Transaction(Database::Rep* rep, PageSpace* space);

  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool active() const { return active_; }
  // Whether the active transaction has changed anything yet.
  bool changed() const;
  void Begin();
  // The lock was taken afresh before the first change: the file as it is now is the one
  // the transaction starts from.
  void Rebase();
  // Whether the buffered pages have outgrown the memory limit.
  bool OverLimit() const;
  // Journals and writes the buffered pages early, freeing their memory.
  Status Spill();
  // Writes the transaction out and ends it; with sync, the journal and the database are
  // flushed to the disk at each step. On failure the file is put back as it was before
  // the transaction (as far as the failing storage allows) and the transaction ends.
  Status Commit(bool sync);
  // Discards the transaction and puts back any page it wrote early.
  Status Rollback();

  void set_memory_limit(size_t bytes) { limit_ = bytes; }

  // Applies a commit journal that a writer stopped part way through a commit left beside
  // the database. *recovered tells whether there was one. REQUIRES: the writers' lock,
  // no transaction buffering.
  static Status RecoverStopped(Database::Rep* rep, UndoJournalFile* journal, bool* recovered);

 private:
  // Appends to the journal the stored bytes of every buffered page the file had before the
  // transaction and that is not journaled yet.
  Status JournalBuffered(bool sync);
  // Writes the buffered pages to the file: added pages first, then changed ones.
  Status WriteBuffered();
  // Puts back the journaled pages and cuts the file to its former length.
  Status Undo();
  void End(uint32_t page_count);

  Database::Rep* rep_;
  PageSpace* space_;
  bool active_ = false;
  bool journal_started_ = false;  // a head is in the journal file
  uint64_t journal_end_ = 0;
  uint64_t nonce_ = 0;
  std::unordered_set<uint32_t> journaled_;
  size_t limit_ = size_t{32} << 20;
  std::string buf_;
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_TRANSACTION_H_

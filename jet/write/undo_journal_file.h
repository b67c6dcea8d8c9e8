// Copyright 2026 Harrowfen. All rights reserved.
//
// The undo journal's side file (see core/undo_journal.h) as a writer keeps it. Creating and
// deleting a file for every page split cost more than the split itself, so the file stays
// while the writers' lock is held: each change stores its journal over the last one, and a
// finished change voids it by zeroing its first bytes (a void journal does not decode, so
// nobody applies it). The file is closed whenever the lock is let go, since another copy of
// the program may remove or replace it then, and removed when the writer closes with no
// change under way.

#ifndef TABLOQUILL_JET_WRITE_UNDO_JOURNAL_FILE_H_
#define TABLOQUILL_JET_WRITE_UNDO_JOURNAL_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/undo_journal.h"
#include "jet/env.h"
#include "jet/status.h"

namespace jet::write {

class UndoJournalFile {
 public:
  UndoJournalFile(Env* env, std::string database_path, uint32_t page_size);

  UndoJournalFile(const UndoJournalFile&) = delete;
  UndoJournalFile& operator=(const UndoJournalFile&) = delete;

  // Stores the journal (see UndoJournalBuilder) of a change about to start. Not synced: it
  // guards against a writer stopping, as the page writes themselves do.
  Status Store(std::string_view journal) { return WriteAt(0, journal); }
  // Writes bytes at offset (a commit journal grows record by record, see
  // core/commit_journal.h).
  Status WriteAt(uint64_t offset, std::string_view bytes);
  // Makes what was written durable (a commit with the synchronous choice).
  Status Sync();
  // The change's last page is written: the journal no longer counts.
  Status Void();

  // Closes the file (see above). The next Store opens it afresh.
  void Release() { file_.reset(); }
  // Whether this writer has had the file, so it may be left beside the database.
  bool used() const { return used_; }
  // Removes the file when it holds no journal that counts. REQUIRES: the writers' lock.
  void RemoveIfVoid();

 private:
  Env* env_;
  std::string path_;
  uint32_t page_size_;
  std::unique_ptr<File> file_;
  bool used_ = false;
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_UNDO_JOURNAL_FILE_H_

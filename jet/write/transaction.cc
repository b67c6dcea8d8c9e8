// Copyright 2026 Harrowfen. All rights reserved.

#include "write/transaction.h"

#include <chrono>
#include <map>
#include <random>

#include "core/commit_journal.h"
#include "core/database_rep.h"
#include "core/undo_journal.h"
#include "jet/transaction.h"
#include "write/write_session.h"

namespace jet::write {

namespace {

// Seeded once, on the first call, from the random device mixed with the steady clock; the
// generator is a function-local static, so all transactions in the process draw from one sequence.
// Each journal gets a fresh value, written into its head and passed with each of its page records.
uint64_t NewNonce() {
  static std::mt19937_64 random(
      std::random_device{}() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return random();
}

// Reads the page straight from the file, not from the pager's buffer, so it yields the bytes as
// last written to disk; a short read is an IOError rather than being padded.
Status ReadStored(Database::Rep* rep, uint32_t page, std::string* stored) {
  const uint32_t size = rep->layout.page_size;
  stored->resize(size);
  size_t got = 0;
  // The offset is widened before the multiply: page 1,000,000 at 4096 bytes is 4,096,000,000,
  // which a 32-bit product would wrap.
  JET_RETURN_IF_ERROR(rep->pager->file()->Read(uint64_t{page} * size, size, stored->data(), &got));
  if (got != size) {
    return Status::IOError("Page " + std::to_string(page) + " could not be read in full.");
  }
  return Status::OK();
}

// Writes back the pages a commit journal holds and cuts the file to the length it had
// when the transaction began. With check_identity, a journal whose page 0 differs from
// the file's (a journal beside another copy of the database) is left alone.
Status ApplyJournal(Database::Rep* rep, std::string_view bytes, bool check_identity,
                    bool* applied) {
  *applied = false;
  CommitJournalHead head;
  std::map<uint32_t, std::string> pages;
  const uint32_t size = rep->layout.page_size;
  // A journal that does not decode (voided, torn, or for another page size) is no error: *applied
  // stays false and the caller decides what that means.
  if (!DecodeCommitJournal(bytes, size, &head, &pages)) return Status::OK();
  // When page 0 is among the journaled pages, the file's page 0 may already hold the commit's
  // bytes, so its hash is not compared.
  if (check_identity && !pages.count(0)) {
    std::string page0;
    JET_RETURN_IF_ERROR(ReadStored(rep, 0, &page0));
    if (PageHash(page0) != head.identity) return Status::OK();
  }
  File* file = rep->pager->file();
  // The map orders the pages, so they are written back in ascending page number.
  for (const auto& [page, stored] : pages) {
    JET_RETURN_IF_ERROR(file->Write(uint64_t{page} * size, stored));
  }
  uint64_t length = 0;
  JET_RETURN_IF_ERROR(file->Size(&length));
  const uint64_t former = uint64_t{head.base_count} * size;
  // The file is cut only when it has grown past the recorded length; a head naming fewer than
  // three pages never cuts it.
  if (head.base_count >= 3 && length > former) JET_RETURN_IF_ERROR(file->Truncate(former));
  *applied = true;
  return Status::OK();
}

}  // namespace

Transaction::Transaction(Database::Rep* rep, PageSpace* space) : rep_(rep), space_(space) {}

// journal_end_ at 0 makes the first JournalBuffered write its head at offset 0, over whatever an
// earlier journal left in the file.
void Transaction::Begin() {
  rep_->pager->BeginBuffering();
  active_ = true;
  journal_started_ = false;
  journal_end_ = 0;
  journaled_.clear();
}

void Transaction::Rebase() {
  // Only before anything is buffered or journaled: afterwards the base count and the journaled
  // bytes would no longer match the new base.
  if (active_ && rep_->pager->buffered_pages() == 0 && !journal_started_) rep_->pager->Rebase();
}

bool Transaction::changed() const {
  return active_ && (rep_->pager->buffered_pages() > 0 || journal_started_);
}

bool Transaction::OverLimit() const {
  // With the default 32 MiB and 4096-byte pages, 8192 buffered pages is exactly the limit and
  // still false; the 8193rd makes it true.
  return active_ && rep_->pager->buffered_pages() * size_t{rep_->layout.page_size} > limit_;
}

Status Transaction::JournalBuffered(bool sync) {
  Pager* pager = rep_->pager.get();
  const uint32_t base = pager->base_count();
  buf_.clear();
  std::string stored;
  if (!journal_started_) {
    JET_RETURN_IF_ERROR(ReadStored(rep_, 0, &stored));
    nonce_ = NewNonce();
    AppendCommitJournalHead({rep_->layout.page_size, base, nonce_, PageHash(stored)}, &buf_);
  }
  for (uint32_t page : pager->BufferedNumbers()) {
    // Pages at or above the base are new and had no earlier bytes. A page journaled once keeps
    // that record: after a Spill the file holds the transaction's bytes, and journaling them again
    // would lose the state from before the transaction.
    if (page >= base || journaled_.count(page)) continue;
    JET_RETURN_IF_ERROR(ReadStored(rep_, page, &stored));
    AppendCommitJournalPage(nonce_, page, stored, &buf_);
    journaled_.insert(page);
  }
  // buf_ can only be empty when the head was written earlier and no buffered page needs a record
  // yet.
  if (!buf_.empty()) {
    JET_RETURN_IF_ERROR(space_->journal()->WriteAt(journal_end_, buf_));
    journal_end_ += buf_.size();
    journal_started_ = true;
  }
  if (sync) JET_RETURN_IF_ERROR(space_->journal()->Sync());
  return Status::OK();
}

Status Transaction::WriteBuffered() {
  Pager* pager = rep_->pager.get();
  const std::vector<uint32_t> pages = pager->BufferedNumbers();
  const uint32_t base = pager->base_count();
  // Added pages first: until the changed pages below are written, nothing refers to them.
  for (uint32_t page : pages) {
    if (page >= base) JET_RETURN_IF_ERROR(pager->WriteBuffered(page));
  }
  for (uint32_t page : pages) {
    if (page < base) JET_RETURN_IF_ERROR(pager->WriteBuffered(page));
  }
  return Status::OK();
}

Status Transaction::Spill() {
  if (!active_ || rep_->pager->buffered_pages() == 0) return Status::OK();
  // The journal reaches the disk before any page it covers is written early: the
  // transaction may run on for long after this.
  JET_RETURN_IF_ERROR(JournalBuffered(/*sync=*/true));
  JET_RETURN_IF_ERROR(WriteBuffered());
  // Dropping the written copies frees the memory OverLimit counts; the journal still holds what
  // Undo needs.
  rep_->pager->DropBuffered();
  return Status::OK();
}

Status Transaction::Commit(bool sync) {
  if (!active_) return Status::InvalidArgument("No transaction is open to commit.", 3034);
  Pager* pager = rep_->pager.get();
  // Nothing buffered and nothing spilled: no journal is written and the file is untouched.
  if (pager->buffered_pages() == 0 && !journal_started_) {
    End(pager->page_count());
    return Status::OK();
  }
  Status s = JournalBuffered(sync);
  if (s.ok()) s = WriteBuffered();
  if (s.ok() && sync) s = pager->Sync();
  // The journal is voided only after the pages (and, with sync, the database) are written, so a
  // stop before this point leaves a journal RecoverStopped applies.
  if (s.ok()) s = space_->journal()->Void();
  if (s.ok() && sync) s = space_->journal()->Sync();
  if (!s.ok()) {
    Status undone = Undo();
    // Ending at the base count makes the pager forget any page the transaction added.
    End(pager->base_count());
    return Status(
        s.code(), s.number(),
        "The transaction could not be written and was undone" +
            std::string(undone.ok() ? "" : " (only in part: the next writer finishes it)") + ": " +
            s.message());
  }
  // The count after the commit becomes the base of the next transaction.
  End(pager->page_count());
  return Status::OK();
}

Status Transaction::Rollback() {
  if (!active_) return Status::InvalidArgument("No transaction is open to roll back.", 3034);
  Status s = Undo();
  End(rep_->pager->base_count());
  return s;
}

Status Transaction::Undo() {
  rep_->pager->DropBuffered();
  if (!journal_started_) return Status::OK();  // nothing reached the file
  std::string bytes;
  // The journal is read back from its file, as buf_ holds only the last append; it is this
  // transaction's own journal, so no identity check is needed.
  JET_RETURN_IF_ERROR(ReadWholeFile(rep_->env, UndoJournalPath(rep_->path), &bytes));
  bool applied = false;
  JET_RETURN_IF_ERROR(ApplyJournal(rep_, bytes, /*check_identity=*/false, &applied));
  // journal_started_ was set, so a journal that does not decode here means the written journal
  // cannot be trusted to undo the file.
  if (!applied) return Status::Corruption("The transaction's journal could not be read back.");
  return space_->journal()->Void();
}

void Transaction::End(uint32_t page_count) {
  rep_->pager->EndBuffering(page_count);
  rep_->info.page_count = page_count;
  active_ = false;
  journal_started_ = false;
  journal_end_ = 0;
  journaled_.clear();
  buf_.clear();
  // Releases the buffer, which may have grown to hold many page copies during a spill.
  buf_.shrink_to_fit();
}

Status Transaction::RecoverStopped(Database::Rep* rep, UndoJournalFile* journal, bool* recovered) {
  *recovered = false;
  const std::string path = UndoJournalPath(rep->path);
  if (!rep->env->FileExists(path)) return Status::OK();
  {
    // Most often the file holds a voided journal, perhaps a long one: look at its head first.
    std::unique_ptr<File> file;
    JET_RETURN_IF_ERROR(rep->env->OpenFile(path, FileOptions(), &file));
    std::string head(kCommitJournalHeadSize, '\0');
    size_t got = 0;
    JET_RETURN_IF_ERROR(file->Read(0, head.size(), head.data(), &got));
    CommitJournalHead parsed;
    std::map<uint32_t, std::string> none;
    if (got < head.size() || !DecodeCommitJournal(head, rep->layout.page_size, &parsed, &none)) {
      return Status::OK();
    }
  }
  std::string bytes;
  JET_RETURN_IF_ERROR(ReadWholeFile(rep->env, path, &bytes));
  JET_RETURN_IF_ERROR(ApplyJournal(rep, bytes, /*check_identity=*/true, recovered));
  if (!*recovered) return Status::OK();  // none, void, or an index split's (see IndexMaintenance)
  // The restored pages are synced before the journal is deleted, so the journal disappears only
  // once the file no longer needs it.
  JET_RETURN_IF_ERROR(rep->pager->Sync());
  journal->Release();
  return rep->env->DeleteFile(path);
}

}  // namespace jet::write

namespace jet {

namespace {

Status SessionOf(Database* db, write::WriteSession** session) {
  if (db == nullptr) return Status::InvalidArgument("No database was given.");
  return write::WriteSession::For(RepOf(*db), session);
}

}  // namespace

Status BeginTransaction(Database* db) {
  write::WriteSession* session = nullptr;
  JET_RETURN_IF_ERROR(SessionOf(db, &session));
  return session->Begin();
}

Status CommitTransaction(Database* db, const CommitOptions& options) {
  write::WriteSession* session = nullptr;
  JET_RETURN_IF_ERROR(SessionOf(db, &session));
  return session->Commit(options.sync);
}

Status RollbackTransaction(Database* db) {
  write::WriteSession* session = nullptr;
  JET_RETURN_IF_ERROR(SessionOf(db, &session));
  return session->Rollback();
}

bool InTransaction(Database* db) {
  // Creates no session: with none yet, there is no transaction.
  if (db == nullptr || RepOf(*db)->write_session() == nullptr) return false;
  return RepOf(*db)->write_session()->in_transaction();
}

Status SetTransactionMemoryLimit(Database* db, size_t bytes) {
  write::WriteSession* session = nullptr;
  JET_RETURN_IF_ERROR(SessionOf(db, &session));
  session->set_transaction_memory_limit(bytes);
  return Status::OK();
}

}  // namespace jet

// Copyright 2026 Harrowfen. All rights reserved.

#include "write/write_session.h"

#include <chrono>

#include "write/access_lock.h"
#include "write/index_maintenance.h"

namespace jet::write {

namespace {

// The lock is dropped after this long without a change (microseconds)...
constexpr uint64_t kIdle = 5000;
// ...and let go for a moment after this long held, so a waiting copy gets in.
constexpr uint64_t kMaxHold = 100000;
constexpr int kYield = 2000;

}  // namespace

Status WriteSession::For(Database::Rep* rep, WriteSession** session) {
  JET_RETURN_IF_ERROR(rep->CheckOpen());
  if (rep->read_only || !rep->pager->writable()) {
    return Status::InvalidArgument(
        "The database " + rep->path + " was opened for reading only; open it for writing first.",
        3027);
  }
  if (!rep->write_session()) {
    rep->set_write_session({new WriteSession(rep), [](WriteSession* s) { delete s; }});
  }
  *session = rep->write_session();
  return Status::OK();
}

WriteSession::WriteSession(Database::Rep* rep)
    : rep_(rep), space_(rep), transaction_(rep, &space_) {
  context_.rep = rep;
  context_.space = &space_;
}

WriteSession::~WriteSession() {
  {
    std::lock_guard<std::mutex> l(mu_);
    stop_ = true;
    // Closing with a transaction open discards it.
    if (transaction_.active()) {
      Status undone = transaction_.Rollback();
      (void)undone;  // a journal left behind is applied by the next writer
    }
    // Leave no side file beside the database when nothing is under way. Without the lock
    // another copy may be writing; it removes them when it closes.
    if (space_.note_used() || space_.journal()->used()) {
      const bool locked = held_ || rep_->pager->file()->LockWrites(0).ok();
      if (locked) {
        if (space_.note_used()) space_.RemoveIdleNote();
        space_.journal()->RemoveIfVoid();
      }
      if (locked && !held_) rep_->pager->file()->UnlockWrites();
    }
    if (held_) DropLock();
  }
  wake_.notify_all();
  std::unique_lock<std::mutex> l(mu_);
  wake_.wait(l, [this] { return !lease_running_; });
}

Status WriteSession::TakeLock() {
  File* file = rep_->pager->file();
  JET_RETURN_IF_ERROR(file->LockWrites(wait_ms_));
  // Access may have opened the file since we last looked.
  Status s = CheckAccessLockFile(rep_->env, rep_->path);
  if (s.ok()) s = space_.Refresh();
  // A writer that stopped inside a commit left the file part way between two commits.
  bool recovered = false;
  if (s.ok()) s = Transaction::RecoverStopped(rep_, space_.journal(), &recovered);
  if (s.ok() && recovered) {
    s = space_.Refresh();
    if (s.ok()) s = Forget();
  }
  // One that stopped inside an index split left that split's journal: apply it now, before
  // a commit's journal could take its place.
  if (s.ok()) s = IndexMaintenance::RecoverStoppedChange(&context_, &recovered);
  if (s.ok()) s = space_.RecoverStoppedAllocation();
  if (s.ok()) s = SettleStoppedTables();
  if (!s.ok()) {
    file->UnlockWrites();
    return s;
  }
  held_ = true;
  held_since_ = Now();
  transaction_.Rebase();
  if (!lease_running_) {
    lease_running_ = true;
    rep_->env->StartThread([](void* self) { static_cast<WriteSession*>(self)->LeaseLoop(); }, this);
  }
  wake_.notify_all();
  return Status::OK();
}

Status WriteSession::SettleStoppedTables() {
  std::vector<uint32_t> tables;
  JET_RETURN_IF_ERROR(space_.StoppedTables(&tables));
  if (tables.empty()) return Status::OK();
  for (uint32_t tdef_page : tables) JET_RETURN_IF_ERROR(SettleTable(rep_, this, tdef_page));
  return space_.ClearStoppedTables();
}

void WriteSession::DropLock() {
  space_.ForgetSettledTables();
  rep_->pager->file()->UnlockWrites();
  held_ = false;
}

void WriteSession::LeaseLoop() {
  std::unique_lock<std::mutex> l(mu_);
  while (!stop_) {
    if (!held_ || transaction_.active()) {
      wake_.wait(l, [this] { return stop_ || (held_ && !transaction_.active()); });
      continue;
    }
    const uint64_t due = last_use_ + kIdle;
    const uint64_t now = Now();
    if (now >= due) {
      DropLock();
      continue;
    }
    wake_.wait_for(l, std::chrono::microseconds(due - now));
  }
  lease_running_ = false;
  wake_.notify_all();
}

WriteSession::Guard::Guard(WriteSession* session) : session_(session), lock_(session->mu_) {
  Transaction& transaction = session_->transaction_;
  // Inside a transaction the lock stays from the first change to the end; before that (and
  // between transactions) a long holder lets a waiting copy in, as between single changes,
  // and a lease the thread has not yet ended is let go here, as one held too long is.
  const uint64_t now = session_->Now();
  if (session_->held_ && !transaction.changed() &&
      (now - session_->held_since_ > kMaxHold || now - session_->last_use_ >= kIdle)) {
    session_->DropLock();
    lock_.unlock();
    session_->rep_->env->SleepForMicroseconds(kYield);
    lock_.lock();
  }
  if (!session_->held_) {
    status_ = session_->TakeLock();
    fresh_ = status_.ok();
  }
  // Pages past the memory limit go to the file early, still under the journal.
  if (status_.ok() && transaction.OverLimit()) status_ = transaction.Spill();
}

WriteSession::Guard::~Guard() { session_->last_use_ = session_->Now(); }

Status WriteSession::Begin() {
  std::lock_guard<std::mutex> l(mu_);
  if (transaction_.active()) {
    return Status::InvalidArgument(
        "A transaction is already open on this database; transactions cannot be nested. "
        "Commit or roll back the open one first.",
        3003);
  }
  // Changes written so far are complete: the transaction starts from the file as it is.
  transaction_.Begin();
  return Status::OK();
}

Status WriteSession::Commit(bool sync) {
  Status s;
  {
    std::lock_guard<std::mutex> l(mu_);
    s = transaction_.Commit(sync);
    last_use_ = Now();
    // A failed commit was undone: what writers cached describes pages that are gone.
    if (!s.ok()) {
      Status forgotten = Forget();
      (void)forgotten;
    }
  }
  wake_.notify_all();
  return s;
}

Status WriteSession::Rollback() {
  Status s;
  {
    std::lock_guard<std::mutex> l(mu_);
    s = transaction_.Rollback();
    Status forgotten = Forget();
    if (s.ok()) s = forgotten;
  }
  wake_.notify_all();
  return s;
}

bool WriteSession::in_transaction() {
  std::lock_guard<std::mutex> l(mu_);
  return transaction_.active();
}

void WriteSession::set_transaction_memory_limit(size_t bytes) {
  std::lock_guard<std::mutex> l(mu_);
  transaction_.set_memory_limit(bytes);
}

Status WriteSession::Forget() {
  // Letting the lock go makes every writer's next change start afresh: each compares what
  // it cached with the file and reads again what differs.
  if (held_) DropLock();
  rep_->table_defs.clear();
  return rep_->LoadCatalog();
}

}  // namespace jet::write

// Copyright 2026 Harrowfen. All rights reserved.

#include "write/write_session.h"

#include <time.h>

#include "write/access_lock.h"
#include "write/index_maintenance.h"

namespace jet::write {

namespace {

// The lock is dropped after this long without a change...
constexpr auto kIdle = std::chrono::milliseconds(5);
// ...and let go for a moment after this long held, so a waiting copy gets in.
constexpr auto kMaxHold = std::chrono::milliseconds(100);
constexpr auto kYield = std::chrono::milliseconds(2);

}  // namespace

WriteSession::Clock::time_point WriteSession::Clock::now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

Status WriteSession::For(Database::Rep* rep, WriteSession** session) {
  JET_RETURN_IF_ERROR(rep->CheckOpen());
  if (rep->read_only || !rep->pager->writable()) {
    return Status::InvalidArgument(
        "The database " + rep->path + " was opened for reading only; open it for writing first.",
        3027);
  }
  if (!rep->write_state) rep->write_state = std::make_shared<WriteSession>(rep);
  *session = static_cast<WriteSession*>(rep->write_state.get());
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
  if (lease_.joinable()) lease_.join();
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
  if (!s.ok()) {
    file->UnlockWrites();
    return s;
  }
  held_ = true;
  held_since_ = Clock::now();
  transaction_.Rebase();
  if (!lease_.joinable()) lease_ = std::thread([this] { LeaseLoop(); });
  wake_.notify_all();
  return Status::OK();
}

void WriteSession::DropLock() {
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
    auto due = last_use_ + kIdle;
    if (Clock::now() >= due) {
      DropLock();
      continue;
    }
    wake_.wait_until(l, due);
  }
}

WriteSession::Guard::Guard(WriteSession* session) : session_(session), lock_(session->mu_) {
  Transaction& transaction = session_->transaction_;
  // Inside a transaction the lock stays from the first change to the end; before that (and
  // between transactions) a long holder lets a waiting copy in, as between single changes.
  if (session_->held_ && !transaction.changed() &&
      Clock::now() - session_->held_since_ > kMaxHold) {
    session_->DropLock();
    lock_.unlock();
    std::this_thread::sleep_for(kYield);
    lock_.lock();
  }
  if (!session_->held_) {
    status_ = session_->TakeLock();
    fresh_ = status_.ok();
  }
  // Pages past the memory limit go to the file early, still under the journal.
  if (status_.ok() && transaction.OverLimit()) status_ = transaction.Spill();
}

WriteSession::Guard::~Guard() { session_->last_use_ = Clock::now(); }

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
    last_use_ = Clock::now();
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

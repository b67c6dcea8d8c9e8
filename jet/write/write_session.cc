// Copyright 2026 Harrowfen. All rights reserved.

#include "write/write_session.h"

#include <time.h>

#include "write/access_lock.h"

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

WriteSession::WriteSession(Database::Rep* rep) : rep_(rep), space_(rep) {
  context_.rep = rep;
  context_.space = &space_;
}

WriteSession::~WriteSession() {
  {
    std::lock_guard<std::mutex> l(mu_);
    stop_ = true;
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
  if (s.ok()) s = space_.RecoverStoppedAllocation();
  if (s.ok()) s = SettleStoppedTables();
  if (!s.ok()) {
    file->UnlockWrites();
    return s;
  }
  held_ = true;
  held_since_ = Clock::now();
  if (!lease_.joinable()) lease_ = std::thread([this] { LeaseLoop(); });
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
    if (!held_) {
      wake_.wait(l, [this] { return stop_ || held_; });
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
  if (session_->held_ && Clock::now() - session_->held_since_ > kMaxHold) {
    session_->DropLock();
    lock_.unlock();
    std::this_thread::sleep_for(kYield);
    lock_.lock();
  }
  if (!session_->held_) {
    status_ = session_->TakeLock();
    fresh_ = status_.ok();
  }
}

WriteSession::Guard::~Guard() { session_->last_use_ = Clock::now(); }

}  // namespace jet::write

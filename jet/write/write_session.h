// Copyright 2026 Harrowfen. All rights reserved.
//
// WriteSession: what the writers of one open database share — the page allocator and
// the writers' lock (File::LockWrites), which every copy of this program takes
// around each change.
//
// Taking and dropping that lock costs two system calls, more than storing a row, so
// the session keeps it for a short lease: while inserts keep coming it stays held,
// a background thread drops it once no change has run for a few milliseconds, and a
// writer holding it for long lets it go briefly so another copy waiting for it gets
// its turn (never inside a transaction). Whenever the lock is taken afresh, writers must assume
// another program changed the file (Guard::fresh()).
//
// Thread safety: one Guard at a time per session (the engine serialises access per
// database); the lease thread only ever drops a lock no Guard is using.

#ifndef TABLOQUILL_JET_WRITE_WRITE_SESSION_H_
#define TABLOQUILL_JET_WRITE_WRITE_SESSION_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/database_rep.h"
#include "write/page_space.h"
#include "write/transaction.h"
#include "write/write_context.h"

namespace jet::write {

class WriteSession {
 public:
  // The session of rep, created on first use and kept until the database closes.
  static Status For(Database::Rep* rep, WriteSession** session);

  explicit WriteSession(Database::Rep* rep);
  ~WriteSession();

  WriteSession(const WriteSession&) = delete;
  WriteSession& operator=(const WriteSession&) = delete;

  PageSpace* space() { return &space_; }
  WriteContext* context() { return &context_; }
  // How long a writer waits for another copy's change to finish.
  void set_wait_ms(int ms) { wait_ms_ = ms; }

  // Write transactions (see write/transaction.h). From the first change after Begin to
  // Commit or Rollback the writers' lock stays held: no lease ends and no waiting copy is
  // let in. Nested transactions are refused.
  Status Begin();
  Status Commit(bool sync);
  Status Rollback();
  bool in_transaction();
  void set_transaction_memory_limit(size_t bytes);

  // Holds the lock (taking it when needed) for one change.
  class Guard {
   public:
    explicit Guard(WriteSession* session);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    const Status& status() const { return status_; }
    // True when the lock was not held before: others may have written.
    bool fresh() const { return fresh_; }

   private:
    WriteSession* session_;
    std::unique_lock<std::mutex> lock_;
    Status status_;
    bool fresh_ = false;
  };

 private:
  // A coarse monotonic clock: reading it costs a few nanoseconds, and the lease only
  // needs milliseconds.
  struct Clock {
    using rep = std::chrono::nanoseconds::rep;
    using period = std::chrono::nanoseconds::period;
    using duration = std::chrono::nanoseconds;
    static constexpr bool is_steady = true;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now();
  };
  Status TakeLock();  // REQUIRES: mu_ held
  void DropLock();    // REQUIRES: mu_ held
  // After a rollback: cached tables and pages may describe what was undone.
  Status Forget();  // REQUIRES: mu_ held
  void LeaseLoop();

  Database::Rep* rep_;
  PageSpace space_;
  WriteContext context_;
  Transaction transaction_;
  int wait_ms_ = 30000;

  std::mutex mu_;
  std::condition_variable wake_;
  bool held_ = false;
  bool stop_ = false;
  Clock::time_point last_use_;
  Clock::time_point held_since_;
  std::thread lease_;
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_WRITE_SESSION_H_

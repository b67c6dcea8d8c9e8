// Copyright 2026 Harrowfen. All rights reserved.
//
// WriteSession: what the writers of one open database share — the page allocator and
// the writers' lock (File::LockWrites), which every copy of this program takes
// around each change.
//
// Taking and dropping that lock costs two system calls, more than storing a row, so
// the session keeps it for a short lease: while inserts keep coming it stays held,
// a background thread drops it once no change has run for a few milliseconds, and a
// writer holding it for long (or past its lease) lets it go briefly so another copy
// waiting for it gets its turn (never inside a transaction). Whenever the lock is taken
// afresh, writers must assume another program changed the file (Guard::fresh()), and the
// session first puts right what a writer that stopped left: a page allocation under way and
// every table with a row its counters do not count yet (see AllocationNote), whatever table
// the new writer came for. The lease's clock, its thread and the pause are the database's
// Env's.
//
// Thread safety: one Guard at a time per session (the engine serialises access per
// database); the lease thread only ever drops a lock no Guard is using.

#ifndef TABLOQUILL_JET_WRITE_WRITE_SESSION_H_
#define TABLOQUILL_JET_WRITE_WRITE_SESSION_H_

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/database_rep.h"
#include "write/page_space.h"
#include "write/transaction.h"
#include "write/write_context.h"

namespace jet::write {

class WriteSession;

// Makes the counters of the table whose definition is at tdef_page match its rows, as the
// next insert into it would (table_writer.cc). Nothing to do for a table whose counters are
// right, or for a page that is no table of this file. REQUIRES: the writers' lock.
Status SettleTable(Database::Rep* rep, WriteSession* session, uint32_t tdef_page);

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
  Status TakeLock();  // REQUIRES: mu_ held
  // Settles every table a stopped writer (another program's or this one's) left with rows
  // its counters do not count. REQUIRES: the writers' lock, mu_ held.
  Status SettleStoppedTables();
  void DropLock();  // REQUIRES: mu_ held
  // After a rollback: cached tables and pages may describe what was undone.
  Status Forget();  // REQUIRES: mu_ held
  void LeaseLoop();
  uint64_t Now() const { return rep_->env->NowMicros(); }

  Database::Rep* rep_;
  PageSpace space_;
  WriteContext context_;
  Transaction transaction_;
  int wait_ms_ = 30000;

  std::mutex mu_;
  std::condition_variable wake_;
  bool held_ = false;
  bool stop_ = false;
  bool lease_running_ = false;  // the lease thread has started and not yet ended
  uint64_t last_use_ = 0;       // Env::NowMicros() at the end of the last change
  uint64_t held_since_ = 0;     // ... when the lock was taken
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_WRITE_SESSION_H_

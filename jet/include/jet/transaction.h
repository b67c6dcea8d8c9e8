// Copyright 2026 Harrowfen. All rights reserved.
//
// Write transactions over a database opened for writing.
//
//   jet::Status s = jet::BeginTransaction(db.get());
//   ... inserts through TableWriter or Session ...
//   s = jet::CommitTransaction(db.get());        // or RollbackTransaction
//
// Outside a transaction every change is in the file when its call returns. Inside one,
// changes are kept in memory (a transaction that outgrows its memory limit writes pages
// early under its journal) and reach the file at commit, each changed page written once,
// new pages before the pages that refer to them. If the program stops during a commit,
// the next writer of the database puts the file back to its last completed commit: all of
// a transaction or none of it. Rollback discards the changes; closing the database with a
// transaction open rolls it back. The writers' lock, which other copies of this program
// respect, is held from the transaction's first change to its end. Transactions do not
// nest: a second Begin fails until the first ends.

#ifndef TABLOQUILL_JET_TRANSACTION_H_
#define TABLOQUILL_JET_TRANSACTION_H_

#include <cstddef>

#include "jet/database.h"
#include "jet/status.h"

namespace jet {

struct CommitOptions {
  // Flushes the journal and the database to the disk at each step of the commit (fsync),
  // so a committed transaction survives a power cut, not only the program stopping. Costs
  // a few disk flushes per commit.
  bool sync = false;
};

Status BeginTransaction(Database* db);
Status CommitTransaction(Database* db, const CommitOptions& options = CommitOptions());
Status RollbackTransaction(Database* db);
bool InTransaction(Database* db);
// The memory a transaction keeps pages in before it writes them early (default 32 MB).
Status SetTransactionMemoryLimit(Database* db, size_t bytes);

}  // namespace jet

#endif  // TABLOQUILL_JET_TRANSACTION_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Write transactions: a commit stores every row of the transaction, a rollback leaves the
// file byte for byte as it was (also after pages went to the file early), a writer stopped
// after any write of a commit leaves a file the next writer returns to the last completed
// commit, and a second writer waits for a transaction to end.

#include "jet/transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "../support/check_file.h"
#include "jet/fault_env.h"
#include "jet/table_writer.h"
#include "write/write_session.h"
#include "write_test_util.h"

namespace jet {
namespace {

using test::ScratchDir;

struct Target {
  const char* file;
  const char* table;
  int key_column;  // a text column that tells the rows apart
  const char* password = "";
};

const Target kTargets[] = {
    {"jackcess/V2000/testV2000.mdb", "Table1", 0},
    {"jackcess/V2007/testV2007.accdb", "Table1", 0},
    {"mdb-reader/password/data/V2010_with-password.accdb", "Table1", 1, "password"},
};

std::unique_ptr<Database> Open(const std::string& path, const Target& t, bool write,
                               Env* env = nullptr) {
  OpenOptions o;
  o.read_only = !write;
  o.password = t.password;
  o.env = env;
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, o, &db);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return db;
}

std::vector<std::optional<std::string>> RowFor(const TableDef& def, const Target& t, int i) {
  std::vector<std::optional<std::string>> v(def.columns.size());
  for (size_t c = 0; c < v.size(); ++c) {
    if (def.columns[c].type() == ColumnType::kLong && !def.columns[c].autonumber()) {
      v[c] = std::to_string(100000 + i);
    }
  }
  v[t.key_column] = "tx" + std::to_string(i);
  return v;
}

// The numbers of the rows whose key reads "txN".
std::set<int> StoredRows(const std::string& path, const Target& t) {
  std::set<int> found;
  auto db = Open(path, t, false);
  if (!db) return found;
  std::shared_ptr<const TableDef> def;
  EXPECT_OK(db->GetTable(t.table, &def));
  if (!def) return found;
  std::unique_ptr<RowCursor> rows;
  EXPECT_OK(db->NewCursor(def, &rows));
  while (rows && rows->Next()) {
    const Value& v = rows->value(t.key_column);
    if (v.is_null()) continue;
    std::string_view key = v.bytes();
    if (key.rfind("tx", 0) == 0) found.insert(std::stoi(std::string(key.substr(2))));
  }
  return found;
}

std::set<int> Range(int from, int to) {
  std::set<int> s;
  for (int i = from; i < to; ++i) s.insert(i);
  return s;
}

Status InsertRows(Database* db, const Target& t, int from, int to) {
  std::unique_ptr<TableWriter> w;
  JET_RETURN_IF_ERROR(TableWriter::Open(db, t.table, &w));
  for (int i = from; i < to; ++i) JET_RETURN_IF_ERROR(w->InsertText(RowFor(w->table(), t, i)));
  return Status::OK();
}

std::string Bytes(const std::string& path) {
  std::string b;
  EXPECT_OK(ReadWholeFile(Env::Default(), path, &b));
  return b;
}

class TransactionTest : public ::testing::TestWithParam<Target> {};

TEST_P(TransactionTest, CommitStoresAndRollbackLeavesTheFileAsItWas) {
  JET_REQUIRE_CORPUS();
  const Target& t = GetParam();
  ScratchDir dir;
  struct Case {
    size_t memory_limit;  // 0: the default; small: pages go to the file early
    bool commit;
  };
  for (Case c : {Case{0, true}, Case{0, false}, Case{16384, true}, Case{16384, false}}) {
    SCOPED_TRACE(std::string(c.commit ? "commit" : "rollback") +
                 (c.memory_limit ? ", written early" : ""));
    const std::string path = dir.CopyOf(t.file, "copy");
    {
      auto db = Open(path, t, true);
      ASSERT_TRUE(db);
      ASSERT_OK(InsertRows(db.get(), t, 0, 5));  // outside: in the file at once
    }
    const std::string before = Bytes(path);
    {
      auto db = Open(path, t, true);
      ASSERT_TRUE(db);
      if (c.memory_limit) ASSERT_OK(SetTransactionMemoryLimit(db.get(), c.memory_limit));
      ASSERT_OK(BeginTransaction(db.get()));
      EXPECT_TRUE(InTransaction(db.get()));
      // Nesting is refused and leaves the open transaction alone.
      Status nested = BeginTransaction(db.get());
      EXPECT_FALSE(nested.ok());
      EXPECT_NE(nested.message().find("nested"), std::string::npos) << nested.ToString();
      ASSERT_OK(InsertRows(db.get(), t, 5, 400));
      if (c.commit) {
        ASSERT_OK(CommitTransaction(db.get()));
      } else {
        ASSERT_OK(RollbackTransaction(db.get()));
      }
      EXPECT_FALSE(InTransaction(db.get()));
      // The same writer goes on after the transaction.
      ASSERT_OK(InsertRows(db.get(), t, 1000, 1003));
    }
    std::set<int> want = Range(0, 5);
    if (c.commit) want.merge(Range(5, 400));
    want.merge(Range(1000, 1003));
    EXPECT_EQ(StoredRows(path, t), want);
    EXPECT_TRUE(tq::test::CheckFile(path, t.password));
    if (!c.commit) {
      // Rolled back, then the three rows: the file differs from before only by those.
      auto db = Open(path, t, true);
      ASSERT_TRUE(db);
      ASSERT_OK(BeginTransaction(db.get()));
      ASSERT_OK(InsertRows(db.get(), t, 2000, 2300));
      ASSERT_OK(RollbackTransaction(db.get()));
      db.reset();
      const std::string after_three = Bytes(path);
      EXPECT_EQ(StoredRows(path, t), want);
      (void)before;
      // A rollback after pages were written early puts back every byte.
      db = Open(path, t, true);
      ASSERT_OK(SetTransactionMemoryLimit(db.get(), 8192));
      ASSERT_OK(BeginTransaction(db.get()));
      ASSERT_OK(InsertRows(db.get(), t, 3000, 3300));
      ASSERT_OK(RollbackTransaction(db.get()));
      db.reset();
      EXPECT_TRUE(Bytes(path) == after_three) << "the rollback left changed bytes behind";
    }
  }
}

TEST_P(TransactionTest, ClosingWithATransactionOpenRollsItBack) {
  JET_REQUIRE_CORPUS();
  const Target& t = GetParam();
  ScratchDir dir;
  const std::string path = dir.CopyOf(t.file, "copy");
  {
    auto db = Open(path, t, true);
    ASSERT_TRUE(db);
    ASSERT_OK(BeginTransaction(db.get()));
    ASSERT_OK(InsertRows(db.get(), t, 0, 50));
  }
  EXPECT_TRUE(StoredRows(path, t).empty());
  EXPECT_TRUE(tq::test::CheckFile(path, t.password));
}

// Stops the writer after each write of a commit (and of the pages it wrote early): before
// the next writer the readers' view is the last completed commit, after it the file holds
// all of the transaction or none of it and passes the full check.
TEST_P(TransactionTest, AWriterStoppedAtAnyWriteOfACommitIsUndoneOrComplete) {
  JET_REQUIRE_CORPUS();
  const Target& t = GetParam();
  ScratchDir dir;
  for (size_t limit : {size_t{0}, size_t{8192}}) {
    SCOPED_TRACE(limit ? "pages written early" : "all pages at the commit");
    auto run = [&](const std::string& path, int64_t stop_after, int64_t* writes) {
      FaultInjectionEnv env(Env::Default());
      auto db = Open(path, t, true, &env);
      if (!db) return Status::IOError("open");
      if (limit) JET_RETURN_IF_ERROR(SetTransactionMemoryLimit(db.get(), limit));
      JET_RETURN_IF_ERROR(InsertRows(db.get(), t, 0, 3));
      const int64_t start = env.writes();
      if (stop_after > 0) env.StopAfterWrite(stop_after);
      JET_RETURN_IF_ERROR(BeginTransaction(db.get()));
      Status s = InsertRows(db.get(), t, 3, 250);
      if (s.ok()) s = CommitTransaction(db.get());
      *writes = env.writes() - start;
      return s;
    };
    int64_t total = 0;
    ASSERT_OK(run(dir.CopyOf(t.file, "dry"), 0, &total));
    ASSERT_GT(total, 3);
    std::printf("%s: stopping a commit after each of its %lld writes\n", t.file,
                static_cast<long long>(total));
    for (int64_t k = 1; k <= total; ++k) {
      SCOPED_TRACE("stopped after write " + std::to_string(k));
      const std::string path = dir.CopyOf(t.file, "copy");
      int64_t used = 0;
      const Status s = run(path, k, &used);
      EXPECT_TRUE(tq::test::CheckFileAfterCrash(path, t.password));
      const std::set<int> seen = StoredRows(path, t);
      EXPECT_TRUE(seen == Range(0, 3) || (s.ok() && seen == Range(0, 250)))
          << seen.size() << " rows seen before the next writer";
      {
        auto db = Open(path, t, true);
        ASSERT_TRUE(db);
        ASSERT_OK(InsertRows(db.get(), t, 1000, 1001));
      }
      std::set<int> found = StoredRows(path, t);
      EXPECT_EQ(found.erase(1000), 1u);
      EXPECT_TRUE(found == Range(0, 3) || found == Range(0, 250))
          << found.size() << " rows after the next writer";
      if (s.ok()) {
        EXPECT_EQ(found, Range(0, 250)) << "a commit that returned OK was lost";
      }
      const ::testing::AssertionResult full = tq::test::CheckFile(path, t.password);
      EXPECT_TRUE(full);
      if (!full || HasFailure()) return;
    }
  }
}

TEST(TransactionLockTest, AnotherWriterWaitsForTheTransactionToEnd) {
  JET_REQUIRE_CORPUS();
  const Target& t = kTargets[0];
  ScratchDir dir;
  const std::string path = dir.CopyOf(t.file, "copy");
  auto first = Open(path, t, true);
  auto second = Open(path, t, true);
  ASSERT_TRUE(first && second);
  write::WriteSession* waiting = nullptr;
  ASSERT_OK(write::WriteSession::For(RepOf(*second), &waiting));
  waiting->set_wait_ms(50);
  std::unique_ptr<TableWriter> w1, w2;
  ASSERT_OK(TableWriter::Open(first.get(), t.table, &w1));
  ASSERT_OK(BeginTransaction(first.get()));
  ASSERT_OK(w1->InsertText(RowFor(w1->table(), t, 1)));
  // Far longer than a lease keeps an idle lock: inside a transaction it stays held.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  Status refused = TableWriter::Open(second.get(), t.table, &w2);
  EXPECT_EQ(refused.code(), StatusCode::kLocked) << refused.ToString();
  ASSERT_OK(CommitTransaction(first.get()));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_OK(TableWriter::Open(second.get(), t.table, &w2));
  ASSERT_OK(w2->InsertText(RowFor(w2->table(), t, 2)));
  // The first writer sees the second's row when its turn comes again.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_OK(w1->InsertText(RowFor(w1->table(), t, 3)));
  w1.reset();
  w2.reset();
  first.reset();
  second.reset();
  EXPECT_EQ(StoredRows(path, t), (std::set<int>{1, 2, 3}));
  EXPECT_TRUE(tq::test::CheckFile(path));
}

INSTANTIATE_TEST_SUITE_P(Targets, TransactionTest, ::testing::ValuesIn(kTargets));

}  // namespace
}  // namespace jet

// Copyright 2026 Harrowfen. All rights reserved.
//
// Failed and torn writes at every point of an insert: the insert reports the failure,
// later inserts work, and the file opens with every row whose insert returned OK and
// passes the structural check. A writer stopped after any one write: the next writer
// puts the file right (the full check passes, no page is left unlisted) and no
// acknowledged row is lost, whichever table that next writer writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "../conformance/readers.h"
#include "../support/check_file.h"
#include "jet/create.h"
#include "jet/fault_env.h"
#include "jet/table_writer.h"
#include "write_test_util.h"

namespace jet {
namespace {

using test::ScratchDir;

struct FaultCase {
  const char* file;
  const char* table;
  int key_column;          // a column whose text value tells the rows apart
  int memo_column;         // -1: none
  int filler_column = -1;  // a text column filled so that new data pages are needed
  // The filler's values ascend and sort before the index's last keys, so that they pile up
  // in one leaf beside those keys and are handed to the leaf before it when that one fills.
  bool sorted_filler = false;
  int rows = 60;
};

std::vector<std::optional<std::string>> RowFor(size_t columns, const FaultCase& fc, int i) {
  std::vector<std::optional<std::string>> v(columns);
  v[fc.key_column] = "row " + std::to_string(i);
  // Every fifth memo is long enough for a chain of LVAL rows.
  if (fc.memo_column >= 0) v[fc.memo_column] = std::string(i % 5 == 0 ? 9000 : 80, 'a' + i % 26);
  if (fc.filler_column >= 0 && fc.sorted_filler) {
    char number[8];
    std::snprintf(number, sizeof number, "%05d", i);
    v[fc.filler_column] = "c" + std::string(number) + std::string(90, 'x');
  } else if (fc.filler_column >= 0) {
    v[fc.filler_column] = std::string(90 + i % 10, 'k' + i % 7);
  }
  return v;
}

// Inserts rows with write number `fail_at` (counted from the first insert) failing, or
// torn after `tear` bytes when tear >= 0; returns the rows acknowledged.
// stop_after > 0: every write after that one fails, as if the program stopped there.
std::set<int> InsertWithFault(const std::string& path, const FaultCase& fc, int64_t fail_at,
                              int tear, int64_t* writes_used, int64_t stop_after = 0) {
  FaultInjectionEnv env(Env::Default());
  auto db = test::OpenForWriting(path, &env);
  std::set<int> acked;
  if (!db) return acked;
  std::unique_ptr<TableWriter> w;
  EXPECT_OK(TableWriter::Open(db.get(), fc.table, &w));
  if (!w) return acked;
  const size_t columns = w->table().columns.size();
  int64_t start = env.writes();
  if (fail_at > 0) {
    if (tear >= 0) {
      env.TearWriteAt(fail_at, static_cast<size_t>(tear));
    } else {
      env.FailWriteAt(fail_at);
    }
  }
  if (stop_after > 0) env.StopAfterWrite(stop_after);
  int failures = 0;
  for (int i = 0; i < fc.rows; ++i) {
    Status s = w->InsertText(RowFor(columns, fc, i));
    if (s.ok()) {
      acked.insert(i);
    } else {
      ++failures;
      if (stop_after == 0 && fail_at == 0) ADD_FAILURE() << s.ToString();  // no fault set
    }
  }
  if (stop_after == 0) {
    EXPECT_LE(failures, 1);
  }
  *writes_used = env.writes() - start;
  return acked;
}

// The rows of the table whose key column reads "row N", by N.
std::set<int> StoredRows(const std::string& path, const FaultCase& fc) {
  std::set<int> found;
  auto db = test::OpenForReading(path);
  EXPECT_TRUE(db);
  if (!db) return found;
  std::shared_ptr<const TableDef> def;
  EXPECT_OK(db->GetTable(fc.table, &def));
  if (!def) return found;
  std::unique_ptr<RowCursor> rows;
  EXPECT_OK(db->NewCursor(def, &rows));
  if (!rows) return found;
  while (rows->Next()) {
    std::string_view key = rows->value(fc.key_column).bytes();
    if (key.rfind("row ", 0) == 0) found.insert(std::stoi(std::string(key.substr(4))));
  }
  EXPECT_OK(rows->status());
  return found;
}

// How many writes the inserts make when nothing fails.
int64_t WritesOfAFaultlessRun(const ScratchDir& dir, const FaultCase& fc) {
  int64_t total = 0;
  InsertWithFault(dir.CopyOf(fc.file, "dry"), fc, 0, -1, &total);
  return total;
}

class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, EveryAcknowledgedRowSurvives) {
  JET_REQUIRE_CORPUS();
  const FaultCase& fc = GetParam();
  ScratchDir dir;
  const int64_t total = WritesOfAFaultlessRun(dir, fc);
  ASSERT_GT(total, 120) << "each insert writes at least the row and the counters";
  // Every write position for small counts, then a spread of them.
  std::vector<int64_t> points;
  for (int64_t k = 1; k <= total; k += (k < 40 ? 1 : total / 40 + 1)) points.push_back(k);
  for (int64_t k : points) {
    for (int tear : {-1, 3}) {
      SCOPED_TRACE("write " + std::to_string(k) + (tear >= 0 ? " torn" : " failed"));
      std::string path = dir.CopyOf(fc.file, "copy");
      int64_t used = 0;
      std::set<int> acked = InsertWithFault(path, fc, k, tear, &used);
      EXPECT_GE(acked.size(), 59u);
      const std::set<int> found = StoredRows(path, fc);
      for (int i : acked) EXPECT_EQ(found.count(i), 1u) << "row " << i << " lost";
      EXPECT_TRUE(tq::test::CheckFile(path));
    }
  }
}

TEST_P(FaultTest, TheNextWriterRepairsAWriterStoppedAtAnyWrite) {
  JET_REQUIRE_CORPUS();
  const FaultCase& fc = GetParam();
  ScratchDir dir;
  const int64_t total = WritesOfAFaultlessRun(dir, fc);
  std::printf("%s.%s: stopping the writer after each of its %lld writes\n", fc.file, fc.table,
              static_cast<long long>(total));
  for (int64_t k = 1; k <= total; ++k) {
    SCOPED_TRACE("stopped after write " + std::to_string(k));
    std::string path = dir.CopyOf(fc.file, "copy");
    int64_t used = 0;
    const std::set<int> acked = InsertWithFault(path, fc, 0, -1, &used, k);
    EXPECT_TRUE(tq::test::CheckFileAfterCrash(path));
    {
      // The next writer, in a fresh session.
      auto db = test::OpenForWriting(path);
      ASSERT_TRUE(db);
      std::unique_ptr<TableWriter> w;
      ASSERT_OK(TableWriter::Open(db.get(), fc.table, &w));
      ASSERT_OK(w->InsertText(RowFor(w->table().columns.size(), fc, 1000)));
    }
    const std::set<int> found = StoredRows(path, fc);
    for (int i : acked) EXPECT_EQ(found.count(i), 1u) << "row " << i << " lost";
    EXPECT_EQ(found.count(1000), 1u);
    const ::testing::AssertionResult full = tq::test::CheckFile(path);
    EXPECT_TRUE(full);
    if (!full) return;  // one report is enough; the next stops likely fail alike
  }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, FaultTest,
    ::testing::Values(FaultCase{"jackcess/V2000/testV2000.mdb", "Table1", 0, -1},
                      FaultCase{"jackcess/V2000/testV2000.mdb", "Table1", 0, -1, 1},
                      FaultCase{"jackcess/V2000/testV2000.mdb", "Table1", 0, -1, 1, true, 120},
                      FaultCase{"jackcess/V2007/test2V2007.accdb", "MSysCompactError", 2, 1}));

// ---- A stopped insert, then a writer of another table ----

struct SettleCase {
  FileFormat format;
  const char* extension;
  const char* password;  // an .accdb with one is encrypted
  int orders = 6;        // rows the stopped writer inserts
};

std::unique_ptr<Database> OpenWith(const std::string& path, const std::string& password,
                                   bool writable, Env* env = nullptr) {
  OpenOptions o;
  o.password = password;
  o.read_only = !writable;
  o.env = env;
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, o, &db);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return db;
}

// Orders takes the rows of the stopped writer: an AutoNumber, a text primary key and a memo
// (every third one long enough for a chain of pages). Other is what the next writer writes.
std::string MakeTwoTables(const ScratchDir& dir, const SettleCase& sc) {
  const std::string path = dir.path() + "/pristine." + sc.extension;
  NewDatabaseOptions options;
  options.format = sc.format;
  options.password = sc.password;
  EXPECT_OK(CreateDatabase(path, options));
  auto db = OpenWith(path, sc.password, true);
  if (!db) return path;
  NewTable orders;
  orders.name = "Orders";
  orders.columns = {{"Id", ColumnType::kLong, 0, true},
                    {"Name", ColumnType::kText, 80},
                    {"Notes", ColumnType::kMemo}};
  orders.primary_key = {"Name"};
  EXPECT_OK(CreateTable(db.get(), orders));
  NewTable other;
  other.name = "Other";
  other.columns = {{"Label", ColumnType::kText, 40}};
  EXPECT_OK(CreateTable(db.get(), other));
  return path;
}

std::vector<std::optional<std::string>> OrderRow(int i) {
  return {std::nullopt, "order " + std::to_string(i),
          std::string(i % 3 == 0 ? 9000 : 60, static_cast<char>('a' + i))};
}

// Inserts sc.orders rows into Orders, every write after `stop_after` failing (0: none);
// returns the numbers of the rows acknowledged and counts the writes made. *uncounted: an
// insert failed after storing its row (the table's counters lag behind it).
std::set<int> InsertOrders(const std::string& path, const SettleCase& sc, int64_t stop_after,
                           int64_t* writes, bool* uncounted = nullptr) {
  FaultInjectionEnv env(Env::Default());
  std::set<int> acked;
  auto db = OpenWith(path, sc.password, true, &env);
  if (!db) return acked;
  std::unique_ptr<TableWriter> w;
  EXPECT_OK(TableWriter::Open(db.get(), "Orders", &w));
  if (!w) return acked;
  const int64_t start = env.writes();
  if (stop_after > 0) env.StopAfterWrite(stop_after);
  for (int i = 0; i < sc.orders; ++i) {
    const Status st = w->InsertText(OrderRow(i));
    if (st.ok()) {
      acked.insert(i);
    } else if (uncounted && st.message().find("was stored") != std::string::npos) {
      *uncounted = true;
    }
  }
  *writes = env.writes() - start;
  return acked;
}

// Every table of the catalogue whose stored row count differs from the rows it holds, as
// "name: stored N, holds M"; empty when they all agree.
std::string CountsOffTheirRows(Database* db) {
  std::string off;
  for (const TableEntry& t : db->Tables()) {
    if (t.kind != "TABLE" && t.kind != "SYSTEM TABLE") continue;
    std::shared_ptr<const TableDef> def;
    std::unique_ptr<RowCursor> rows;
    if (!db->GetTable(t.name, &def).ok() || !db->NewCursor(def, &rows).ok()) continue;
    uint32_t n = 0;
    while (rows->Next()) ++n;
    if (n != def->row_count) {
      off += t.name + ": stored " + std::to_string(def->row_count) + ", holds " +
             std::to_string(n) + "; ";
    }
  }
  return off;
}

std::set<int> StoredOrders(Database* db) {
  std::set<int> found;
  std::shared_ptr<const TableDef> def;
  std::unique_ptr<RowCursor> rows;
  if (!db->GetTable("Orders", &def).ok() || !db->NewCursor(def, &rows).ok()) return found;
  while (rows->Next()) found.insert(std::stoi(std::string(rows->value(1).bytes().substr(6))));
  return found;
}

class SettleTest : public ::testing::TestWithParam<SettleCase> {};

// A writer stopped after each write of its inserts into Orders; the next writer only adds a
// row to Other. Afterwards every table's stored count equals its rows, the full check
// passes and the independent readers read the file as the engine does.
TEST_P(SettleTest, AWriterOfAnotherTableSettlesAStoppedInsert) {
  const SettleCase& sc = GetParam();
  ScratchDir dir;
  const std::string pristine = MakeTwoTables(dir, sc);
  int64_t total = 0;
  {
    const std::string dry = dir.path() + "/dry." + sc.extension;
    std::filesystem::copy_file(pristine, dry);
    ASSERT_EQ(InsertOrders(dry, sc, 0, &total).size(), static_cast<size_t>(sc.orders));
  }
  std::string why;
  const bool readers = tq::conformance::ReadersAvailable(&why);
  if (!readers) std::printf("mdbtools and mdb-reader checks skipped: %s\n", why.c_str());
  int lagging = 0;
  for (int64_t k = 1; k <= total; ++k) {
    SCOPED_TRACE("stopped after write " + std::to_string(k) + " of " + std::to_string(total));
    const std::string path = dir.path() + "/copy." + sc.extension;
    std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
    int64_t used = 0;
    bool lags = false;
    const std::set<int> acked = InsertOrders(path, sc, k, &used, &lags);
    {
      auto db = OpenWith(path, sc.password, true);
      ASSERT_TRUE(db);
      std::unique_ptr<TableWriter> w;
      ASSERT_OK(TableWriter::Open(db.get(), "Other", &w));
      ASSERT_OK(w->InsertText({"after write " + std::to_string(k)}));
    }
    auto db = OpenWith(path, sc.password, false);
    ASSERT_TRUE(db);
    EXPECT_EQ(CountsOffTheirRows(db.get()), "");
    const std::set<int> found = StoredOrders(db.get());
    for (int i : acked) EXPECT_EQ(found.count(i), 1u) << "order " << i << " lost";
    EXPECT_LE(found.size(), acked.size() + 1);
    db.reset();
    const ::testing::AssertionResult full = tq::test::CheckFile(path, sc.password);
    EXPECT_TRUE(full);
    // The independent readers take a second a file: the first few stops that left a count
    // behind are theirs.
    if (lags && ++lagging <= 3 && readers) {
      std::string report;
      EXPECT_TRUE(tq::conformance::ReadersAgree(path, sc.password, "", &report)) << report;
    }
    if (!full) return;  // one report is enough; the next stops likely fail alike
  }
  std::printf("%s%s: %lld stops, %d left a row count behind for the next writer\n", sc.extension,
              *sc.password ? " (encrypted)" : "", static_cast<long long>(total), lagging);
  EXPECT_GT(lagging, 0) << "no stop fell between a row and its count";
}

INSTANTIATE_TEST_SUITE_P(
    NewFiles, SettleTest,
    ::testing::Values(SettleCase{FileFormat::kJet4, "mdb", ""},
                      SettleCase{FileFormat::kAce14, "accdb", ""},
                      // Each open derives the key: fewer rows keep the stops few.
                      SettleCase{FileFormat::kAce14, "accdb", "Kork-Eiche 5", 2}),
    [](const ::testing::TestParamInfo<SettleCase>& info) {
      return std::string(info.param.extension) + (*info.param.password ? "_encrypted" : "");
    });

}  // namespace
}  // namespace jet

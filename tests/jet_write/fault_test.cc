// Copyright 2026 Harrowfen. All rights reserved.
//
// Failed and torn writes at every point of an insert: the insert reports the failure,
// later inserts work, and the file opens with every row whose insert returned OK and
// passes the structural check. A writer stopped after any one write: the next writer
// puts the file right (the full check passes, no page is left unlisted) and no
// acknowledged row is lost.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "../support/check_file.h"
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

}  // namespace
}  // namespace jet

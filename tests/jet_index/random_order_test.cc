// Copyright 2026 Harrowfen. All rights reserved.
//
// 100,000 rows in random key order through the table writer into a copy of an Access-made
// table with a text primary key and a text index that ignores Nulls, in each sort order:
// pages split on every level of both indexes, and afterwards every index lists exactly the
// table's rows in key order, and mdbtools and mdb-reader read them all. Labelled slow.

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "../jet_write/write_test_util.h"
#include "index_walk.h"
#include "insert_rows_util.h"

namespace jet {
namespace {

using test::Cell;
using test::FileCase;
using test::OpenForWriting;
using test::ScratchDir;

class RandomOrderTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(RandomOrderTest, HundredThousandRowsKeepBothIndexesRight) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const char* table = "TableIgnoreNulls1";
  const std::string path = dir.CopyOf(GetParam().file);
  std::vector<int> order(100000);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(17));
  std::vector<test::TextRow> rows;
  rows.reserve(order.size());
  for (int i : order) {
    std::optional<std::string> data;
    if (i % 5 != 0) data = "v" + std::to_string((i * 2654435761u) % 1000);  // values repeat
    rows.push_back({"k" + std::to_string(i), data});
  }
  std::vector<std::vector<Cell>> cells;
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> writer;
    ASSERT_OK(TableWriter::Open(db.get(), table, &writer));
    test::InsertAll(writer.get(), rows, &cells);
    if (HasFatalFailure()) return;
  }
  testing::IndexCheckSummary summary;
  EXPECT_EQ(testing::CheckTableIndexes(path, table, "", &summary), "");
  EXPECT_EQ(summary.rows, 100000u + 10u);  // and the ten rows Access wrote
  EXPECT_GE(summary.max_depth, 3u);
  test::ExpectFileHolds(path, dir.path(), GetParam().file, table, cells);
}

INSTANTIATE_TEST_SUITE_P(SortOrders, RandomOrderTest, ::testing::ValuesIn(test::kSortOrderFiles),
                         test::SortOrderName);

}  // namespace
}  // namespace jet

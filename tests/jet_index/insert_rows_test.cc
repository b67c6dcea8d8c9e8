// Copyright 2026 Harrowfen. All rights reserved.
//
// Rows added through the table writer to copies of Access-made tables with a text primary
// key and a second text index, in both sort orders, .mdb and .accdb: afterwards every
// index lists exactly the table's rows in key order, duplicates were refused with the
// file untouched, no side file is left, the structural check holds and mdbtools and
// mdb-reader read every row.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>

#include "../conformance/readers.h"
#include "../jet_write/write_test_util.h"
#include "check_file.h"
#include "core/undo_journal.h"
#include "index_walk.h"
#include "insert_rows_util.h"
#include "jet/table_writer.h"
#include "write/allocation_note.h"

namespace jet {
namespace {

using test::Cell;
using test::ExpectFileHolds;
using test::FileBytes;
using test::FileCase;
using test::InsertAll;
using test::kSortOrderFiles;
using test::OpenForWriting;
using test::ScratchDir;

class InsertRowsTest : public ::testing::TestWithParam<FileCase> {};

// A unique text index beside the text primary key: non-Latin text, accents that make
// keys differ, Nulls (which a unique index may hold many times), and refused duplicates.
TEST_P(InsertRowsTest, UniqueTextIndexesStayRightAndDuplicatesAreRefused) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const char* table = "TableUnique1_temp";
  const std::string path = dir.CopyOf(GetParam().file);
  static const char* kTexts[] = {"Gruss aus Köln", "Ωμέγα και άλφα", "Привет, мир",
                                 "cafe",           "café",           "O'Brien-Smith"};
  std::vector<std::pair<std::string, std::optional<std::string>>> rows;
  std::mt19937 rng(3);
  std::vector<int> order(3000);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  for (int i : order) {
    std::optional<std::string> data;
    if (i % 9 != 4) data = std::string(kTexts[i % 6]) + " " + std::to_string(i);
    rows.push_back({"key " + std::to_string(i * 7919 % 1000003), data});
  }
  std::vector<std::vector<Cell>> cells;
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> writer;
    ASSERT_OK(TableWriter::Open(db.get(), table, &writer));
    InsertAll(writer.get(), rows, &cells);
    if (HasFatalFailure()) return;
    // The splits' journal stays beside the file while the writer is open, but every
    // finished change voided it, so nobody would apply it.
    const std::string journal = UndoJournalPath(path);
    if (std::filesystem::exists(journal)) {
      JournalPages pages;
      EXPECT_FALSE(DecodeUndoJournal(FileBytes(journal), db->info().page_size, &pages));
    }
  }
  // A closed writer leaves no side file.
  EXPECT_FALSE(std::filesystem::exists(UndoJournalPath(path)));
  EXPECT_FALSE(std::filesystem::exists(write::AllocationNotePath(path)));

  // Refused rows leave the file exactly as it was.
  const std::string before = FileBytes(path);
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> writer;
    ASSERT_OK(TableWriter::Open(db.get(), table, &writer));
    const TableDef& def = writer->table();
    const std::size_t row_at = def.FindColumn("row") - def.columns.data();
    const std::size_t data_at = def.FindColumn("data") - def.columns.data();
    struct Refused {
      std::optional<std::string> row, data;
      StatusCode code;
    };
    const Refused refused[] = {
        {"KEY 7919", "fresh", StatusCode::kConstraint},           // primary key, other case
        {"key 7919   ", "fresh", StatusCode::kConstraint},        // trailing spaces
        {"row0", "fresh", StatusCode::kConstraint},               // a row Access wrote
        {"brand new", "ПРИВЕТ, МИР 2", StatusCode::kConstraint},  // unique data, other case
        {std::nullopt, "fresh", StatusCode::kConstraint},         // primary key missing
        // A circled katakana: the weight Access gives it is not known.
        {"brand new", "\u32D0 circled", StatusCode::kInvalidArgument},
    };
    for (const Refused& r : refused) {
      std::vector<std::optional<std::string>> texts(def.columns.size());
      texts[row_at] = r.row;
      texts[data_at] = r.data;
      Status s = writer->InsertText(texts);
      EXPECT_EQ(s.code(), r.code) << s.ToString();
    }
  }
  EXPECT_EQ(FileBytes(path), before);
  ExpectFileHolds(path, dir.path(), GetParam().file, table, cells);
}

// A table that refers to two others through relationships enforcing integrity: rows that
// refer to existing rows (or to nothing, with Null) go in; a dangling reference is refused.
TEST(InsertRowsRelationshipTest, ReferencingTableTakesRowsThatReferToExistingRows) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const std::string path = dir.CopyOf("jackcess/V2000/indexTestV2000.mdb");
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> writer;
    ASSERT_OK(TableWriter::Open(db.get(), "Table1", &writer));  // id, otherfk1, otherfk2, ...
    for (int i = 0; i < 300; ++i) {
      std::optional<std::string> fk1 = std::to_string(i % 3);  // Table2 ids 0..2
      if (i % 10 == 7) fk1.reset();
      ASSERT_OK(writer->InsertText({std::to_string(100 + i), fk1, std::to_string(10 + i % 4),
                                    "child " + std::to_string(i), "0"}));
    }
  }
  const std::string before = FileBytes(path);
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> writer;
    ASSERT_OK(TableWriter::Open(db.get(), "Table1", &writer));
    Status s = writer->InsertText({"900", "3", "10", "dangling", "0"});
    EXPECT_EQ(s.code(), StatusCode::kConstraint) << s.ToString();
    EXPECT_NE(s.message().find("Table2"), std::string::npos) << s.ToString();
  }
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(testing::CheckTableIndexes(path, "Table1"), "");
  EXPECT_TRUE(tq::test::CheckFile(path));
  std::string report;
  if (!tq::conformance::ReadersAvailable(&report)) GTEST_SKIP() << report;
  EXPECT_TRUE(tq::conformance::ReadersAgree(path, "", "", &report)) << report;
}

INSTANTIATE_TEST_SUITE_P(SortOrders, InsertRowsTest, ::testing::ValuesIn(kSortOrderFiles),
                         test::SortOrderName);

}  // namespace
}  // namespace jet

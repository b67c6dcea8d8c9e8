// Copyright 2026 Harrowfen. All rights reserved.
//
// Inserting rows into copies of Access-made tables: every row reads back the same
// through our engine, mdbtools and mdb-reader, across new data pages, long values of
// every storage kind and non-Latin text.

#include "jet/table_writer.h"

#include <gtest/gtest.h>

#include "round_trip.h"
#include "write_test_util.h"

namespace jet {
namespace {

using test::Cell;
using test::OpenForWriting;
using test::ScratchDir;

// One corpus file, relative to the corpus directory, one table in it, and the number of rows to
// insert.
struct TableCase {
  const char* file;
  const char* table;
  int rows;
};

// Keeps the basename and replaces every non-alphanumeric character with '_'. For example,
// "jackcess/V2000/queryTestV2000.mdb" with "Table1" becomes "queryTestV2000_mdb_Table1".
std::string CaseName(const ::testing::TestParamInfo<TableCase>& info) {
  std::string f = info.param.file;
  f = f.substr(f.find_last_of('/') + 1);
  std::string name = f + "_" + info.param.table;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class RoundTripTest : public ::testing::TestWithParam<TableCase> {};

// Inserts into a scratch copy inside a scope. Leaving the scope destroys the writer and the
// database before any reader opens the file.
TEST_P(RoundTripTest, RowsReadBackEverywhere) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const TableCase& tc = GetParam();
  std::string path = dir.CopyOf(tc.file);
  std::vector<std::vector<Cell>> rows;
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> writer;
    ASSERT_OK(TableWriter::Open(db.get(), tc.table, &writer));
    const TableDef& def = writer->table();
    // MakeRow expects row i to get first + i, one past the largest AutoNumber already used.
    int64_t first = static_cast<int64_t>(def.last_autonumber) + 1;
    // Primary-key columns cannot be Null; indexed text gets a short text of its own, so unique
    // indexes take every row whatever the column's size.
    std::vector<bool> key(def.columns.size()), indexed(def.columns.size());
    // Each logical index points at a real index whose columns are matched by column number. A
    // column can be marked by several indexes.
    for (const IndexDef& index : def.indexes) {
      for (const IndexColumn& ic : def.real_indexes[index.real_index].columns) {
        for (size_t k = 0; k < def.columns.size(); ++k) {
          if (def.columns[k].number != ic.column_number) continue;
          indexed[k] = true;
          if (def.IsPrimaryKey(index)) key[k] = true;
        }
      }
    }
    for (int i = 0; i < tc.rows; ++i) {
      rows.push_back(test::MakeRow(def, i, first));
      for (size_t k = 0; k < key.size(); ++k) {
        Cell& cell = rows.back()[k];
        // A key cell with no text takes row i + 1's value instead. For example, row 3, nulled
        // because 3 % 7 == 3, takes row 4's value.
        if (key[k] && !cell.text) cell = test::MakeRow(def, i + 1, first)[k];
        if (indexed[k] && def.columns[k].type() == ColumnType::kText && cell.text) {
          // Unique per row, so no two rows clash in a unique index.
          std::string t = "key " + std::to_string(i);
          cell = {t, t};
        }
      }
      std::vector<std::optional<std::string>> texts;
      for (const Cell& c : rows.back()) texts.push_back(c.text);
      // Texts go in column order, one per column, with nullopt for Null.
      ASSERT_OK(writer->InsertText(texts));
    }
  }
  // Built only after the writer is closed, from the same cells that were inserted.
  nlohmann::json expected = test::ExpectedWithRows(tc.file, tc.table, rows);
  test::ExpectReadBackAlike(path, tc.table, expected, dir.path());
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, RoundTripTest,
    ::testing::Values(TableCase{"jackcess/V2000/queryTestV2000.mdb", "Table1", 400},
                      TableCase{"jackcess/V2010/overflowTestV2010.accdb", "Table1", 300},
                      TableCase{"jackcess/V2000/testPromotionV2000.mdb", "jobDB1", 300},
                      TableCase{"jackcess/V2000/fixedNumericTestV2000.mdb", "test", 40},
                      TableCase{"jackcess/V2007/fixedNumericTestV2007.accdb", "test", 40},
                      TableCase{"jackcess/V2007/test2V2007.accdb", "MSysCompactError", 60},
                      TableCase{"mdb-reader/data/V2016/withdeletedcol.accdb", "Table1", 50},
                      TableCase{"mdb-reader/data/V2016/withinsertedcol.accdb", "Table1", 50},
                      TableCase{"jackcess/V2000/testV2000.mdb", "Table1", 300},
                      TableCase{"jackcess/V2007/testV2007.accdb", "Table1", 300},
                      TableCase{"jackcess/V2010/testV2010.accdb", "Table1", 300},
                      TableCase{"jackcess/V2010/test2V2010.accdb", "MSP_PROJECTS", 40}),
    CaseName);

}  // namespace
}  // namespace jet

namespace jet {
namespace {

// Counts rows by reading them all. Returns -1 if the table is missing, the cursor fails, or the
// read ends in an error.
int RowsIn(Database* db, const std::string& table) {
  std::shared_ptr<const TableDef> def;
  if (!db->GetTable(table, &def).ok()) return -1;
  std::unique_ptr<RowCursor> rows;
  if (!db->NewCursor(def, &rows).ok()) return -1;
  int n = 0;
  while (rows->Next()) ++n;
  return rows->status().ok() ? n : -1;
}

// A value that cannot be converted refuses the whole row, naming value and column;
// the rows before and after it are stored.
TEST(TableWriterTest, RefusedValueStoresNothing) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  std::string path = dir.CopyOf("jackcess/V2000/testPromotionV2000.mdb");
  auto db = OpenForWriting(path);
  ASSERT_TRUE(db);
  std::unique_ptr<TableWriter> w;
  ASSERT_OK(TableWriter::Open(db.get(), "JOBDB1", &w));  // names match case-insensitively
  // Only the first column is set; the other nine are Null.
  std::vector<std::optional<std::string>> good(10, std::nullopt);
  good[0] = "1";
  ASSERT_OK(w->InsertText(good));
  std::vector<std::optional<std::string>> bad = good;
  bad[2] = "twelve";  // PhaseNumber, a Double
  Status s = w->InsertText(bad);
  EXPECT_EQ(s.code(), StatusCode::kInvalidArgument);
  EXPECT_NE(s.message().find("'twelve'"), std::string::npos) << s.message();
  EXPECT_NE(s.message().find("'PhaseNumber'"), std::string::npos) << s.message();
  bad = good;
  bad[3] = std::string(256, 'x');  // JobName holds 255 characters
  s = w->InsertText(bad);
  EXPECT_EQ(s.number(), 3163) << s.ToString();
  // Refused because it has fewer values than the table has columns.
  EXPECT_EQ(w->InsertText({"1", "2"}).code(), StatusCode::kInvalidArgument);  // too few values
  ASSERT_OK(w->InsertText(good));
  // Only the two good rows are stored, and the table is named here in its own case.
  EXPECT_EQ(RowsIn(db.get(), "jobDB1"), 2);
  std::shared_ptr<const TableDef> def;
  ASSERT_OK(db->GetTable("jobDB1", &def));
  EXPECT_EQ(def->row_count, 2u);
}

TEST(TableWriterTest, ReadOnlyAndOldFormatsAreRefused) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  std::string path = dir.CopyOf("jackcess/V2000/queryTestV2000.mdb");
  auto ro = test::OpenForReading(path);
  ASSERT_TRUE(ro);
  std::unique_ptr<TableWriter> w;
  Status s = TableWriter::Open(ro.get(), "Table1", &w);
  // A read-only open is refused as soon as a writer is opened, with 3027.
  EXPECT_EQ(s.number(), 3027) << s.ToString();
  ro.reset();
  std::string jet3 = dir.CopyOf("jackcess/V1997/testV1997.mdb");
  auto old = OpenForWriting(jet3);
  ASSERT_TRUE(old);
  // A Jet 3 file opens for writing, but the writer refuses it.
  EXPECT_TRUE(TableWriter::Open(old.get(), "Table1", &w).IsNotSupported());
  auto db = OpenForWriting(path);
  EXPECT_TRUE(TableWriter::Open(db.get(), "NoSuchTable", &w).IsNotFound());
}

}  // namespace
}  // namespace jet

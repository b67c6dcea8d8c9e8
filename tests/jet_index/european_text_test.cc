// Copyright 2026 Harrowfen. All rights reserved.
//
// Names from European languages, where letters that sort as two (ß, æ, œ, ĳ, þ) come before
// accents, apostrophes and hyphens, go into text primary keys and table names of new and
// Access-made .mdb and .accdb files in both General sort orders. Afterwards the indexes list
// every row in key order, the structural check compares every key (nothing left unchecked)
// and mdbtools and mdb-reader read every row.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../conformance/readers.h"
#include "../jet_write/write_test_util.h"
#include "index_walk.h"
#include "insert_rows_util.h"
#include "jet/check.h"
#include "jet/create.h"
#include "jet/database.h"
#include "jet/table_writer.h"

namespace jet {
namespace {

using test::Cell;
using test::OpenForWriting;
using test::ScratchDir;

// The language is in the comment. Most lines put a letter that sorts as two before accents,
// apostrophes or hyphens.
const char* const kNames[] = {
    "Weißbräu Köstritz",          // German: ß before an umlaut
    "Grüße aus Köln",             // German: umlaut, then ß, then umlaut
    "Jürgen Klöpp",               // German: ü is "ue" in the General order
    "Straße-Nord",                // German: ß before a hyphen
    "Ærøskøbing",                 // Danish: Æ before ø
    "Kærlighed og Øl",            // Danish
    "Þórshöfn",                   // Icelandic: Þ before ó
    "Åsa Öberg",                  // Swedish
    "Cœur-d'Alène",               // French: œ before a hyphen, an apostrophe and è
    "Œuvres complètes",           // French
    "L'Haÿ-les-Roses",            // French
    "Ĳsselmeer",                  // Dutch: the ĳ ligature
    "Ölçüm Değeri",               // Turkish
    "Göğüş İnce",                 // Turkish: dotted capital I
    "Şişli Çarşı",                // Turkish: dotless i
    "Nguyễn Thị Minh Khai",       // Vietnamese: stacked accents
    "Đà Nẵng",                    // Vietnamese
    "Łódź Śródmieście",           // Polish
    "Zażółć gęślą jaźń",          // Polish
    "Příliš žluťoučký kůň",       // Czech
    "Smørrebrød & Æblekage",      // Danish
    "Soft\u00ADhyphen Straße",    // soft hyphen, then ß
    "Großhändler Süßwaren GmbH",  // German: two ß among umlauts
};

// Texts whose key equals one above: Access would refuse them in a unique index too.
const char* const kSameKey[] = {
    "Strasse-Nord",        // ß sorts as "ss", before the hyphen: the same positions
    "WEISSBRÄU KÖSTRITZ",  // and case is not in the key
};

const char* const kTableNames[] = {"Ünïcödé 2021", "Müller & Söhne", "Ærø Café-Œuvre"};

// What `jetdb check` says about the whole file: no fault and every key compared.
void ExpectCheckComparesEverything(const std::string& path) {
  CheckReport report;
  ASSERT_TRUE(CheckFile(path, {}, &report).ok()) << path;
  EXPECT_TRUE(report.ok()) << path << ": page " << report.fault_page << ": " << report.fault;
  for (const auto& note : report.unchecked) ADD_FAILURE() << path << " not fully checked: " << note;
}

void ExpectReadersAgree(const std::string& path) {
  std::string report;
  if (!tq::conformance::ReadersAvailable(&report)) GTEST_SKIP() << report;
  tq::conformance::ReaderCheck check;
  check.jetdb = tq::conformance::BuiltJetdbPath();  // our own dump against mdb-reader too
  EXPECT_EQ(tq::conformance::CheckWithReaders(path, check, &report),
            tq::conformance::ReaderVerdict::kAgree)
      << report;
}

// Inserts one row per name into the text primary key "row" (and the name with a number into
// "data"), then the texts whose key is already taken, which must be refused.
void InsertNames(Database* db, const std::string& table, std::vector<std::vector<Cell>>* cells) {
  std::unique_ptr<TableWriter> writer;
  ASSERT_TRUE(TableWriter::Open(db, table, &writer).ok()) << table;
  std::vector<test::TextRow> rows;
  for (const char* name : kNames) {
    rows.push_back({name, std::string(name) + " " + std::to_string(rows.size())});
  }
  test::InsertAll(writer.get(), rows, cells);
  const TableDef& def = writer->table();
  for (const char* same : kSameKey) {
    std::vector<std::optional<std::string>> texts(def.columns.size());
    texts[def.FindColumn("row") - def.columns.data()] = same;
    texts[def.FindColumn("data") - def.columns.data()] = "unused";
    EXPECT_EQ(writer->InsertText(texts).code(), StatusCode::kConstraint) << same;
  }
}

// Every name must read back from the engine as stored.
void ExpectNamesReadBack(const std::string& path, const std::string& table) {
  std::unique_ptr<Database> db;
  ASSERT_TRUE(Database::Open(path, OpenOptions{}, &db).ok());
  std::shared_ptr<const TableDef> def;
  ASSERT_TRUE(db->GetTable(table, &def).ok()) << table;
  std::unique_ptr<RowCursor> cursor;
  ASSERT_TRUE(db->NewCursor(def, &cursor).ok());
  const std::size_t row_at = def->FindColumn("row") - def->columns.data();
  std::set<std::string> read;
  while (cursor->Next()) read.insert(std::string(cursor->value(row_at).bytes()));
  ASSERT_TRUE(cursor->status().ok()) << cursor->status().ToString();
  EXPECT_EQ(read, std::set<std::string>(std::begin(kNames), std::end(kNames)));
}

class NewDatabaseTextTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NewDatabaseTextTest, NamesGoIntoTextKeysAndTableNames) {
  ScratchDir dir;
  const std::string path = dir.path() + "/" + GetParam();
  NewDatabaseOptions options;
  ASSERT_TRUE(FormatForPath(path, &options.format).ok());
  ASSERT_TRUE(CreateDatabase(path, options).ok());
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    for (const char* table : kTableNames) {
      NewTable design{
          table, {{"row", ColumnType::kText, 60}, {"data", ColumnType::kText, 80}}, {"row"}};
      Status s = CreateTable(db.get(), design);
      ASSERT_TRUE(s.ok()) << table << ": " << s.ToString();
      std::vector<std::vector<Cell>> cells;
      InsertNames(db.get(), table, &cells);
      if (HasFatalFailure()) return;
    }
  }
  for (const char* table : kTableNames) {
    EXPECT_EQ(testing::CheckTableIndexes(path, table), "") << table;
    ExpectNamesReadBack(path, table);
  }
  ExpectCheckComparesEverything(path);
  ExpectReadersAgree(path);
}

INSTANTIATE_TEST_SUITE_P(Formats, NewDatabaseTextTest,
                         ::testing::Values("names.mdb", "names.accdb"), [](const auto& info) {
                           return std::string(info.param).ends_with(".mdb") ? "mdb_GeneralLegacy"
                                                                            : "accdb_General";
                         });

class AccessMadeTextTest : public ::testing::TestWithParam<test::FileCase> {};

// Rows into a copy of an Access-made table whose primary key and a second unique index are
// text, then new tables beside the ones Access made (the catalogue's name index).
TEST_P(AccessMadeTextTest, NamesGoIntoTextKeysAndTableNames) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const char* table = "TableUnique1_temp";
  const std::string path = dir.CopyOf(GetParam().file);
  std::vector<std::vector<Cell>> cells;
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    InsertNames(db.get(), table, &cells);
    if (HasFatalFailure()) return;
  }
  test::ExpectFileHolds(path, dir.path(), GetParam().file, table, cells);
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    for (const char* name : kTableNames) {
      Status s = CreateTable(db.get(), {name, {{"Name", ColumnType::kText, 60}}, {"Name"}});
      ASSERT_TRUE(s.ok()) << name << ": " << s.ToString();
    }
  }
  ExpectCheckComparesEverything(path);
  ExpectReadersAgree(path);
}

INSTANTIATE_TEST_SUITE_P(SortOrders, AccessMadeTextTest, ::testing::ValuesIn(test::kSortOrderFiles),
                         test::SortOrderName);

}  // namespace
}  // namespace jet

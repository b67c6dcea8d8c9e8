// Copyright 2026 Harrowfen. All rights reserved.
//
// Index maintenance on copies of Access-made databases. The strongest check needs no row
// writer: empty an index, add the table's own rows back one by one in random order, and
// the index must list exactly the entries Access wrote, byte for byte.

#include "write/index_maintenance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "../jet_write/write_test_util.h"
#include "core/database_rep.h"
#include "core/undo_journal.h"
#include "index_walk.h"
#include "keys/index_tree.h"
#include "write/page_space.h"

namespace jet::write {
namespace {

using test::OpenForReading;
using test::OpenForWriting;
using test::ScratchDir;

// A row whose values own their bytes (a cursor's values point into its buffers).
struct OwnedRow {
  RowRef where;
  std::deque<std::string> bytes;
  std::vector<Value> values;
};

// Held by pointer: the values point into `bytes`, which must not be copied.
std::vector<std::unique_ptr<OwnedRow>> ScanRows(Database* db,
                                                const std::shared_ptr<const TableDef>& table) {
  std::vector<std::unique_ptr<OwnedRow>> rows;
  std::unique_ptr<RowCursor> cursor;
  EXPECT_OK(db->NewCursor(table, &cursor));
  while (cursor->Next()) {
    auto owned = std::make_unique<OwnedRow>();
    OwnedRow& row = *owned;
    row.where = cursor->position();
    for (const Value& v : cursor->values()) {
      switch (v.kind()) {
        case ValueKind::kBinary:
        case ValueKind::kText:
        case ValueKind::kGuid:
        case ValueKind::kUnsupported:
          row.bytes.emplace_back(v.bytes());
          row.values.push_back(Value::Bytes(v.kind(), row.bytes.back()));
          break;
        default:
          row.values.push_back(v);
      }
    }
    rows.push_back(std::move(owned));
  }
  EXPECT_OK(cursor->status());
  return rows;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

testing::PageReader ReaderOf(Database* db) {
  return [db](uint32_t page, std::vector<uint8_t>* bytes) {
    bytes->resize(db->info().page_size);
    return RepOf(*db)->pager->ReadPage(page, reinterpret_cast<char*>(bytes->data()));
  };
}

struct TableCase {
  const char* file;
  const char* table;
};

class RebuildIndexTest : public ::testing::TestWithParam<TableCase> {};

// Every index of the table emptied and refilled from the table's rows in random order.
TEST_P(RebuildIndexTest, RefilledIndexesEqualWhatAccessWrote) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const std::string path = dir.CopyOf(GetParam().file);
  std::vector<std::vector<keys::IndexEntry>> access_entries;
  std::vector<uint32_t> stored_counts;
  std::size_t row_count = 0;
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::shared_ptr<const TableDef> table;
    ASSERT_OK(db->GetTable(GetParam().table, &table));
    ASSERT_FALSE(table->real_indexes.empty());
    auto rows = ScanRows(db.get(), table);
    row_count = rows.size();
    PageSpace space(RepOf(*db));
    ASSERT_OK(space.Refresh());
    for (const RealIndexDef& index : table->real_indexes) {
      testing::TreeWalk walk;
      ASSERT_EQ(
          testing::WalkIndexTree(ReaderOf(db.get()), index.root_page, table->tdef_page, &walk), "");
      access_entries.push_back(walk.entries);
      stored_counts.push_back(index.unique_count);
      std::vector<uint8_t> empty = keys::EmptyIndexPage(table->tdef_page);
      ASSERT_OK(space.WritePage(index.root_page, reinterpret_cast<const char*>(empty.data())));
    }
    WriteContext context{RepOf(*db), &space};
    std::unique_ptr<IndexMaintenance> indexes;
    ASSERT_OK(IndexMaintenance::ForTable(&context, *table, &indexes));
    std::shuffle(rows.begin(), rows.end(), std::mt19937(5));
    for (const auto& row : rows) {
      ASSERT_OK(indexes->Prepare(row->values));
      ASSERT_OK(indexes->Apply(row->where));
    }
    for (std::size_t i = 0; i < stored_counts.size(); ++i) {
      EXPECT_EQ(indexes->unique_counts()[i] - stored_counts[i],
                keys::CountDistinctKeys(access_entries[i]))
          << "index " << i;
    }
  }
  auto db = OpenForReading(path);
  ASSERT_TRUE(db);
  std::shared_ptr<const TableDef> table;
  ASSERT_OK(db->GetTable(GetParam().table, &table));
  for (std::size_t i = 0; i < table->real_indexes.size(); ++i) {
    testing::TreeWalk walk;
    ASSERT_EQ(testing::WalkIndexTree(ReaderOf(db.get()), table->real_indexes[i].root_page,
                                     table->tdef_page, &walk),
              "");
    EXPECT_EQ(walk.entries, access_entries[i]) << "index " << i;
  }
  testing::IndexCheckSummary summary;
  EXPECT_EQ(testing::CheckTableIndexes(path, GetParam().table, "", &summary), "");
  EXPECT_EQ(summary.rows, row_count);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, RebuildIndexTest,
    ::testing::Values(
        // General legacy text keys in .mdb and .accdb, General in Access 2010 files.
        TableCase{"jackcess/V2000/testIndexPropertiesV2000.mdb", "TableUnique1_temp"},
        TableCase{"jackcess/V2000/testIndexPropertiesV2000.mdb", "TableUnique2_temp"},
        TableCase{"jackcess/V2000/testIndexPropertiesV2000.mdb", "TableIgnoreNulls1"},
        TableCase{"jackcess/V2000/testIndexPropertiesV2000.mdb", "TableIgnoreNulls2"},
        TableCase{"jackcess/V2007/testIndexPropertiesV2007.accdb", "TableUnique2_temp"},
        TableCase{"jackcess/V2007/testIndexPropertiesV2007.accdb", "TableIgnoreNulls1"},
        TableCase{"jackcess/V2010/testIndexPropertiesV2010.accdb", "TableUnique1_temp"},
        TableCase{"jackcess/V2010/testIndexPropertiesV2010.accdb", "TableUnique2_temp"},
        TableCase{"jackcess/V2010/testIndexPropertiesV2010.accdb", "TableIgnoreNulls1"},
        TableCase{"jackcess/V2010/testIndexPropertiesV2010.accdb", "TableIgnoreNulls2"},
        // Multi-level trees: Access's node pages replaced by ours.
        TableCase{"jackcess/V2000/compIndexTestV2000.mdb", "Table1"},
        TableCase{"jackcess/V2010/compIndexTestV2010.accdb", "Table1"},
        // The referenced side of a relationship.
        TableCase{"jackcess/V2000/indexTestV2000.mdb", "Table2"}),
    [](const auto& info) {
      std::string name =
          std::filesystem::path(info.param.file).stem().string() + "_" + info.param.table;
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Duplicates in unique indexes and primary keys, and Nulls in a primary key, are refused by
// Prepare, which writes nothing.
TEST(IndexMaintenanceTest, DuplicatesAndMissingKeyValuesAreRefusedWithTheFileUnchanged) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  for (const char* file : {"jackcess/V2000/testIndexPropertiesV2000.mdb",
                           "jackcess/V2010/testIndexPropertiesV2010.accdb"}) {
    SCOPED_TRACE(file);
    const std::string path = dir.CopyOf(file);
    const std::string before = FileBytes(path);
    {
      auto db = OpenForWriting(path);
      ASSERT_TRUE(db);
      std::shared_ptr<const TableDef> table;
      ASSERT_OK(db->GetTable("TableUnique1_temp", &table));  // row: PK, data: unique
      PageSpace space(RepOf(*db));
      ASSERT_OK(space.Refresh());
      WriteContext context{RepOf(*db), &space};
      std::unique_ptr<IndexMaintenance> indexes;
      ASSERT_OK(IndexMaintenance::ForTable(&context, *table, &indexes));
      const std::size_t row = table->FindColumn("row") - table->columns.data();
      const std::size_t data = table->FindColumn("data") - table->columns.data();
      auto values = [&](const char* r, const char* d) {
        std::vector<Value> v(table->columns.size());
        if (r) v[row] = Value::Bytes(ValueKind::kText, r);
        if (d) v[data] = Value::Bytes(ValueKind::kText, d);
        return v;
      };
      struct Case {
        const char* row;
        const char* data;
        StatusCode code;
      };
      const Case cases[] = {
          {"row3", "new", StatusCode::kConstraint},     // primary key taken
          {"ROW3  ", "new", StatusCode::kConstraint},   // same key: case and trailing spaces
          {"row99", "STUFF", StatusCode::kConstraint},  // unique text, other case
          {nullptr, "new", StatusCode::kConstraint},    // primary key Null
          {"row99", nullptr, StatusCode::kOk},          // unique index: Nulls repeat
          {"row99", "new", StatusCode::kOk},            // nothing taken
          {"row\u00e9", "new", StatusCode::kOk},        // accent makes it another key
      };
      for (const Case& c : cases) {
        Status s = indexes->Prepare(values(c.row, c.data));
        EXPECT_EQ(s.code(), c.code) << (c.row ? c.row : "null") << " / "
                                    << (c.data ? c.data : "null") << ": " << s.ToString();
        if (!s.ok()) {
          EXPECT_NE(s.message().find("TableUnique1_temp"), std::string::npos);
        }
      }
      // Apply needs a Prepare that succeeded.
      EXPECT_FALSE(indexes->Prepare(values("row1", "x")).ok());
      EXPECT_FALSE(indexes->Apply(RowRef{200, 0}).ok());
    }
    EXPECT_EQ(FileBytes(path), before);
  }
}

// Rows of a table that refers to others through relationships enforcing integrity must
// refer to rows that exist; Null refers to nothing and is allowed.
TEST(IndexMaintenanceTest, ReferencesMustMatchARowOfTheReferencedTable) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const std::string path = dir.CopyOf("jackcess/V2000/indexTestV2000.mdb");
  auto db = OpenForWriting(path);
  ASSERT_TRUE(db);
  PageSpace space(RepOf(*db));
  ASSERT_OK(space.Refresh());
  WriteContext context{RepOf(*db), &space};
  std::shared_ptr<const TableDef> child;
  ASSERT_OK(db->GetTable("Table1", &child));  // otherfk1 -> Table2.id, otherfk2 -> Table3.id
  std::unique_ptr<IndexMaintenance> indexes;
  ASSERT_OK(IndexMaintenance::ForTable(&context, *child, &indexes));
  auto at = [&](const char* name) { return child->FindColumn(name) - child->columns.data(); };
  struct Case {
    int64_t id;
    std::optional<int64_t> fk1, fk2;
    StatusCode code;
  };
  const Case cases[] = {
      {50, 2, 12, StatusCode::kOk},
      {51, 3, 12, StatusCode::kConstraint},  // Table2 has ids 0 to 2
      {52, 0, 14, StatusCode::kConstraint},  // Table3 has ids 10 to 13
      {53, std::nullopt, 10, StatusCode::kOk},
      {54, std::nullopt, std::nullopt, StatusCode::kOk},
      {1, 1, 11, StatusCode::kConstraint},  // the primary key is taken
  };
  for (const Case& c : cases) {
    std::vector<Value> row(child->columns.size());
    row[at("id")] = Value::Integer(ValueKind::kLong, c.id);
    if (c.fk1) row[at("otherfk1")] = Value::Integer(ValueKind::kLong, *c.fk1);
    if (c.fk2) row[at("otherfk2")] = Value::Integer(ValueKind::kLong, *c.fk2);
    Status s = indexes->Prepare(row);
    EXPECT_EQ(s.code(), c.code) << c.id << ": " << s.ToString();
    if (c.code == StatusCode::kConstraint && c.id != 1) {
      EXPECT_NE(s.message().find(c.fk1 == 3 ? "Table2" : "Table3"), std::string::npos)
          << s.ToString();
    }
  }
}

// Tables whose keys cannot be written exactly are refused before anything is touched.
TEST(IndexMaintenanceTest, TablesWithUnwritableIndexesAreRefused) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const std::string path = dir.CopyOf("jackcess/V2000/indexTestV2000.mdb");
  auto db = OpenForWriting(path);
  ASSERT_TRUE(db);
  PageSpace space(RepOf(*db));
  ASSERT_OK(space.Refresh());
  WriteContext context{RepOf(*db), &space};
  std::unique_ptr<IndexMaintenance> indexes;

  std::shared_ptr<const TableDef> parent;
  ASSERT_OK(db->GetTable("Table2", &parent));
  ASSERT_OK(IndexMaintenance::ForTable(&context, *parent, &indexes));

  struct Case {
    uint8_t type;
    uint16_t lcid;
    uint8_t version;
    const char* says;
  };
  const Case cases[] = {
      {0x0A, 1053, 0, "Swedish"},    // a locale sort order
      {0x0A, 1033, 7, "version 7"},  // an unknown version of General
      {0x01, 0, 0, "Yes/No"},        // key layout unconfirmed
      {0x0B, 0, 0, "OLE"},           // not indexable
  };
  for (const Case& c : cases) {
    TableDef changed = *parent;
    ColumnDef* data = nullptr;
    for (auto& col : changed.columns) {
      if (col.name == "data") data = &col;
    }
    ASSERT_NE(data, nullptr);
    data->type_code = c.type;
    data->sort_lcid = c.lcid;
    data->sort_version = c.version;
    changed.real_indexes[0].columns = {IndexColumn{data->number, true}};
    Status s = IndexMaintenance::ForTable(&context, changed, &indexes);
    EXPECT_TRUE(s.IsNotSupported()) << c.says << ": " << s.ToString();
    EXPECT_NE(s.message().find(c.says), std::string::npos) << s.ToString();
  }
}

// A writer stopped half way through a split leaves an undo journal: read-only opens see the
// pages as they were, the next writer puts them back; a journal that does not match the
// file (left beside another copy) is never applied. Writers store each journal over the
// last one, so a journal may be followed by the rest of an earlier, longer one.
TEST(UndoJournalTest, StoppedChangeIsReadAsBeforeAndUndoneByTheNextWriter) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const char* table_name = "TableIgnoreNulls1";
  const std::string path = dir.CopyOf("jackcess/V2010/testIndexPropertiesV2010.accdb");
  const std::string journal = UndoJournalPath(path);
  const std::string original = FileBytes(path);
  uint32_t root = 0, size = 0;
  {
    auto db = OpenForReading(path);
    ASSERT_TRUE(db);
    std::shared_ptr<const TableDef> table;
    ASSERT_OK(db->GetTable(table_name, &table));
    root = table->real_indexes[0].root_page;
    size = db->info().page_size;
  }
  const std::string before = original.substr(uint64_t{root} * size, size);
  std::string torn = before;
  torn[0x1E0] ^= 0x55;  // an entry rewritten half way

  // A journal whose page holds neither its bytes before nor after: ignored, and dropped.
  struct Case {
    bool matching;
    bool earlier_tail;  // the end of an earlier, longer journal follows
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    const bool matching = c.matching;
    SCOPED_TRACE(std::string(matching ? "matching journal" : "journal of another copy") +
                 (c.earlier_tail ? " over an earlier one" : ""));
    std::string file = original;
    file.replace(uint64_t{root} * size, size, torn);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    JournalPages pages;
    pages[root].stored = before;
    pages[root].before_hash = PageHash(before);
    pages[root].after_hash = matching ? PageHash(torn) : PageHash("something else");
    std::string stored = EncodeUndoJournal(size, pages);
    if (c.earlier_tail) {
      JournalPages longer = pages;
      longer[root + 1].stored = before;
      const std::string earlier = EncodeUndoJournal(size, longer);
      stored += earlier.substr(stored.size());
    }
    std::ofstream(journal, std::ios::binary | std::ios::trunc) << stored;

    // Readers: the page as it was when the journal matches, else as it is (and broken).
    EXPECT_EQ(testing::CheckTableIndexes(path, table_name) == "", matching);
    // The next writer.
    {
      auto db = OpenForWriting(path);
      ASSERT_TRUE(db);
      std::shared_ptr<const TableDef> table;
      ASSERT_OK(db->GetTable(table_name, &table));
      PageSpace space(RepOf(*db));
      ASSERT_OK(space.Refresh());
      WriteContext context{RepOf(*db), &space};
      std::unique_ptr<IndexMaintenance> indexes;
      ASSERT_OK(IndexMaintenance::ForTable(&context, *table, &indexes));
    }
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(FileBytes(path) == original, matching);
  }
}

}  // namespace
}  // namespace jet::write

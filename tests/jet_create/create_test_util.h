// Copyright 2026 Harrowfen. All rights reserved.
//
// Helpers for the tests of new tables and new databases: temporary folders, the corpus,
// and a check that every index of a table lists exactly its rows under the right keys.

#ifndef TABLOQUILL_TESTS_JET_CREATE_CREATE_TEST_UTIL_H_
#define TABLOQUILL_TESTS_JET_CREATE_CREATE_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/database_rep.h"
#include "jet/database.h"
#include "keys/column_key.h"
#include "keys/index_page.h"
#include "keys/index_tree.h"
#include "keys/sort_order.h"
#include "keys/text_key.h"

namespace jet::test {

inline std::filesystem::path SharedPath() {
  const char* env = std::getenv("TQ_SHARED_DIR");
  return env && *env ? env : "../shared";
}

inline std::filesystem::path Corpus() { return SharedPath() / "corpus"; }

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder under the system temporary folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tq_create_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Copies a corpus file here (writable) and returns its new path.
  std::string CopyIn(const std::filesystem::path& from) const {
    auto to = path_ / from.filename();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return to.string();
  }

 private:
  std::filesystem::path path_;
};

// The key of one row in one real index, for the column types tests create.
inline bool RowKey(const TableDef& def, const RealIndexDef& index, const std::vector<Value>& row,
                   const DatabaseInfo& info, std::vector<uint8_t>* key) {
  key->clear();
  for (const IndexColumn& ic : index.columns) {
    const ColumnDef* c = def.FindColumnByNumber(ic.column_number);
    if (c == nullptr) return false;
    const Value& v = row[c - def.columns.data()];
    if (c->type() == ColumnType::kBoolean) {
      keys::AppendBooleanKey(v.as_bool(), ic.ascending, key);
      continue;
    }
    if (v.is_null()) {
      keys::AppendNullKey(ic.ascending, key);
      continue;
    }
    switch (c->type()) {
      case ColumnType::kByte:
        keys::AppendByteKey(static_cast<uint8_t>(v.as_int()), ic.ascending, key);
        break;
      case ColumnType::kInt:
        keys::AppendIntegerKey(static_cast<int16_t>(v.as_int()), ic.ascending, key);
        break;
      case ColumnType::kLong:
        keys::AppendLongKey(static_cast<int32_t>(v.as_int()), ic.ascending, key);
        break;
      case ColumnType::kBigInt:
        keys::AppendInt64Key(v.as_int(), ic.ascending, key);
        break;
      case ColumnType::kDouble:
      case ColumnType::kDateTime:
        keys::AppendDoubleKey(v.as_double(), ic.ascending, key);
        break;
      case ColumnType::kBinary: {
        std::string_view b = v.bytes();
        keys::AppendBinaryKey(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(b.data()), b.size()),
            ic.ascending, key);
        break;
      }
      case ColumnType::kText: {
        keys::SortOrder order = keys::EffectiveSortOrder({c->sort_lcid, c->sort_version},
                                                         {info.sort_lcid, info.sort_version});
        auto collation = keys::CollationForWriting(order, false);
        std::u16string text;
        if (!collation || !keys::Utf8ToUtf16(v.bytes(), &text)) return false;
        if (!keys::AppendTextKey(text, *collation, ic.ascending, key).ok()) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// Walks every index of `def` from its root (leaf chain, node entries, owner fields) and
// checks that the leaves hold exactly one entry per row with the row's key and that unique
// indexes have no duplicate keys. With `exact_counts`, the stored row count and unique
// entry counts must match too (Access itself lets them drift in its system tables).
inline void ExpectIndexesMatchRows(Database* db, const TableDef& def, bool exact_counts = true) {
  std::unique_ptr<RowCursor> cursor;
  ASSERT_TRUE(db->NewCursor(std::make_shared<TableDef>(def), &cursor).ok());
  std::vector<std::vector<Value>> rows;
  std::vector<RowRef> where;
  std::vector<std::vector<std::string>> keep;  // text values outlive the cursor
  while (cursor->Next()) {
    std::vector<Value> values = cursor->values();
    std::vector<std::string> own;
    own.reserve(values.size());
    for (Value& v : values) {
      if (v.kind() == ValueKind::kText || v.kind() == ValueKind::kBinary) {
        own.emplace_back(v.bytes());
        v = Value::Bytes(v.kind(), own.back());
      }
    }
    keep.push_back(std::move(own));
    rows.push_back(values);
    where.push_back(cursor->position());
  }
  ASSERT_TRUE(cursor->status().ok()) << cursor->status().ToString();
  if (exact_counts) {
    EXPECT_EQ(def.row_count, rows.size()) << def.name << ": stored row count";
  }

  Pager* pager = RepOf(*db)->pager.get();
  const uint32_t ps = pager->page_size();
  for (const RealIndexDef& index : def.real_indexes) {
    const std::string label = def.name + " index " + std::to_string(index.number);
    std::vector<keys::IndexEntry> expected;
    for (size_t r = 0; r < rows.size(); ++r) {
      keys::IndexEntry e;
      ASSERT_TRUE(RowKey(def, index, rows[r], db->info(), &e.key)) << label;
      e.data_page = where[r].page;
      e.data_row = where[r].row;
      expected.push_back(e);
    }
    keys::SortIndexEntries(&expected);

    // Down the leftmost path to the first leaf, then along the leaf chain.
    std::vector<uint8_t> buf(ps);
    auto load = [&](uint32_t page, keys::IndexPage* out) {
      if (!pager->ReadPage(page, reinterpret_cast<char*>(buf.data())).ok()) return false;
      return keys::ParseIndexPage(buf, out).ok();
    };
    keys::IndexPage page;
    uint32_t n = index.root_page;
    for (int depth = 0;; ++depth) {
      ASSERT_LT(depth, 10) << label;
      ASSERT_TRUE(load(n, &page)) << label << ": page " << n;
      EXPECT_EQ(page.tdef_page, def.tdef_page) << label;
      if (page.leaf) break;
      auto children = keys::ChildPages(page);
      ASSERT_FALSE(children.empty()) << label;
      n = children.front();
    }
    std::vector<keys::IndexEntry> found;
    std::set<uint32_t> seen;
    uint32_t prev = 0;
    while (n != 0 && seen.insert(n).second) {
      ASSERT_TRUE(load(n, &page)) << label << ": leaf " << n;
      ASSERT_TRUE(page.leaf) << label;
      EXPECT_EQ(page.prev_page, prev) << label;
      found.insert(found.end(), page.entries.begin(), page.entries.end());
      prev = n;
      n = page.next_page;
    }
    ASSERT_EQ(found.size(), expected.size()) << label;
    for (size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].key, expected[k].key) << label << " entry " << k;
      EXPECT_EQ(found[k].data_page, expected[k].data_page) << label << " entry " << k;
      EXPECT_EQ(found[k].data_row, expected[k].data_row) << label << " entry " << k;
    }
    const uint32_t distinct = keys::CountDistinctKeys(expected);
    if (index.flags & kIndexUnique) {
      EXPECT_EQ(distinct, expected.size()) << label;
    }
    if (exact_counts) {
      EXPECT_EQ(index.unique_count, distinct) << label << ": unique entry count";
    }
  }
}

// The catalogue tables' indexes: MSysObjects (page 2) and MSysACEs.
inline void ExpectCatalogIndexesRight(Database* db, bool exact_counts = true) {
  std::shared_ptr<const TableDef> objects, aces;
  ASSERT_TRUE(db->GetTableAt(2, "MSysObjects", &objects).ok());
  ExpectIndexesMatchRows(db, *objects, exact_counts);
  ASSERT_TRUE(db->GetTable("MSysACEs", &aces).ok());
  ExpectIndexesMatchRows(db, *aces, exact_counts);
}

// Stored and actual row counts of a table, and its stored unique entry counts.
struct Counts {
  uint32_t stored = 0;
  uint32_t rows = 0;
  std::vector<uint32_t> unique;
};

inline Counts CountsOf(Database* db, const std::string& table) {
  Counts c;
  std::shared_ptr<const TableDef> def;
  EXPECT_TRUE(db->GetTable(table, &def).ok()) << table;
  if (!def) return c;
  c.stored = def->row_count;
  for (const RealIndexDef& r : def->real_indexes) c.unique.push_back(r.unique_count);
  std::unique_ptr<RowCursor> rows;
  EXPECT_TRUE(db->NewCursor(def, &rows).ok());
  while (rows && rows->Next()) ++c.rows;
  return c;
}

}  // namespace jet::test

#endif  // TABLOQUILL_TESTS_JET_CREATE_CREATE_TEST_UTIL_H_

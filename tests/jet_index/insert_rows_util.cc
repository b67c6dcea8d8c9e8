// Copyright 2026 Harrowfen. All rights reserved.

#include "insert_rows_util.h"

#include <fstream>
#include <map>
#include <sstream>

#include "../conformance/readers.h"
#include "../jet_write/write_test_util.h"
#include "check_file.h"
#include "index_walk.h"

namespace jet::test {

namespace {

// The expected dump with the table's rows in the order they are stored (the writer fills
// room on earlier pages first), after checking that exactly the expected rows are there.
nlohmann::json InStoredOrder(const std::string& path, const char* table, nlohmann::json expected) {
  nlohmann::json* t = nullptr;
  // If several tables share the name, the last one wins.
  for (auto& candidate : expected["tables"]) {
    if (candidate["name"] == table) t = &candidate;
  }
  if (t == nullptr) {
    ADD_FAILURE() << "no table " << table << " in the expected dump";
    return expected;
  }
  // If there is no "row" column, the first column is used as the key.
  std::size_t key_at = 0;
  for (std::size_t i = 0; i < (*t)["columns"].size(); ++i) {
    if ((*t)["columns"][i]["name"] == "row") key_at = i;
  }
  std::map<std::string, nlohmann::json> by_key;
  for (const auto& row : (*t)["rows"]) by_key[row[key_at].get<std::string>()] = row;
  // Rows whose keys repeat would collapse into one map slot, which would hide them from the check
  // below.
  EXPECT_EQ(by_key.size(), (*t)["rows"].size()) << "keys repeat in the expected rows";
  auto db = OpenForReading(path);
  if (!db) return expected;
  std::shared_ptr<const TableDef> def;
  EXPECT_OK(db->GetTable(table, &def));
  const std::size_t row_at = def->FindColumn("row") - def->columns.data();
  std::unique_ptr<RowCursor> cursor;
  EXPECT_OK(db->NewCursor(def, &cursor));
  nlohmann::json stored = nlohmann::json::array();
  while (cursor->Next()) {
    // Each stored row is matched to the expected row with the same "row" text.
    auto it = by_key.find(std::string(cursor->value(row_at).bytes()));
    if (it == by_key.end()) {
      ADD_FAILURE() << "a stored row has the unexpected key " << cursor->value(row_at).bytes();
      continue;
    }
    stored.push_back(std::move(it->second));
    // Erasing the match means a second stored row with the same key is reported as unexpected, and
    // any rows left over afterwards were never stored.
    by_key.erase(it);
  }
  EXPECT_OK(cursor->status());
  // The message is streamed only when the expectation fails, which is when `by_key` is non-empty,
  // so `begin()` always points at an element here.
  EXPECT_TRUE(by_key.empty()) << by_key.size() << " rows are missing, e.g. "
                              << by_key.begin()->first;
  (*t)["rows"] = std::move(stored);
  return expected;
}

}  // namespace

std::string FileBytes(const std::string& path) {
  // The file is read in binary mode, so comparing two snapshots detects any change to any byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void InsertAll(TableWriter* writer, const std::vector<TextRow>& rows,
               std::vector<std::vector<Cell>>* cells) {
  const TableDef& def = writer->table();
  const std::size_t row_at = def.FindColumn("row") - def.columns.data();
  const std::size_t data_at = def.FindColumn("data") - def.columns.data();
  for (const auto& [row, data] : rows) {
    // Every column other than "row" and "data" stays Null.
    std::vector<std::optional<std::string>> texts(def.columns.size());
    texts[row_at] = row;
    texts[data_at] = data;
    Status s = writer->InsertText(texts);
    // On failure ASSERT_TRUE returns from this function only, so the caller must check
    // HasFatalFailure before going on.
    ASSERT_TRUE(s.ok()) << row << ": " << s.ToString();
    std::vector<Cell> c(def.columns.size());
    c[row_at] = {row, row};
    // A Null data value is recorded as a JSON null in the expected cell.
    c[data_at] = {data, data ? nlohmann::json(*data) : nlohmann::json()};
    cells->push_back(std::move(c));
  }
}

void ExpectFileHolds(const std::string& path, const std::string& dir, const char* corpus_file,
                     const char* table, const std::vector<std::vector<Cell>>& cells) {
  testing::IndexCheckSummary summary;
  EXPECT_EQ(testing::CheckTableIndexes(path, table, "", &summary), "");
  EXPECT_TRUE(tq::test::CheckFile(path));
  // The expected rows are reordered to match the stored order before the dump is compared with
  // them.
  nlohmann::json expected = InStoredOrder(path, table, ExpectedWithRows(corpus_file, table, cells));
  EXPECT_EQ(CompareOwnDump(path, table, expected), "");
  const std::string expect_path = dir + "/expected.json";
  // The independent readers read the expected rows from this file in `dir`.
  std::ofstream(expect_path) << expected.dump();
  std::string report;
  // Only the reader comparison is skipped when the readers are missing; the checks above have
  // already run.
  if (!tq::conformance::ReadersAvailable(&report)) GTEST_SKIP() << report;
  EXPECT_TRUE(tq::conformance::ReadersAgree(path, "", expect_path, &report)) << report;
}

}  // namespace jet::test

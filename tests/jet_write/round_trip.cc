// Copyright 2026 Harrowfen. All rights reserved.

#include "round_trip.h"

#include <fstream>

#include "../conformance/readers.h"
#include "../jet/test_util.h"
#include "../support/check_file.h"
#include "dump.h"

namespace jet::test {

using nlohmann::json;

namespace {

// The first n characters (code points) of s.
std::string Prefix(const std::string& s, size_t n) {
  // Walks UTF-8 lead bytes: below 0x80 is one byte, below 0xE0 two, below 0xF0 three, otherwise
  // four, so the cut never splits a character. For "Grüße" with n = 3 it steps 1, 1, 2 and returns
  // the first 4 bytes, "Grü". If the last sequence runs past the end, substr clamps i to the
  // string's size.
  size_t i = 0, chars = 0;
  while (i < s.size() && chars < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++chars;
  }
  return s.substr(0, i);
}

// Grows until the byte size, not the character count, reaches 100 * 1024. Each line carries two-
// and three-byte characters, so the memo mixes scripts over every page it spans.
std::string BigMemo() {
  std::string s;
  int k = 0;
  while (s.size() < 100 * 1024) s += "Zeile " + std::to_string(k++) + ": Grüße, Ωμέγα, 日本語. ";
  return s;
}

}  // namespace

// Each cell pairs the text handed to InsertText with the value the dump must show, following the
// column order of def. Only the listed types get values; any other type inserts nothing and
// expects null.
std::vector<Cell> MakeRow(const TableDef& def, int i, int64_t first_autonumber) {
  static const char* kTexts[] = {"plain ascii",      "Grüße aus Köln", "Ωμέγα και άλφα",
                                 "日本語のテキスト", "Привет, мир",    "mixed Ω and a"};
  std::vector<Cell> row;
  for (const ColumnDef& c : def.columns) {
    Cell cell;
    // Every seventh row, starting at row 3, is nulled after the switch (see the override at the
    // end of the loop). Booleans and AutoNumbers are exempt; the code never makes a null for them.
    bool null = (i % 7 == 3) && c.type() != ColumnType::kBoolean && !c.autonumber();
    switch (c.type()) {
      case ColumnType::kText: {
        std::string t = std::string(kTexts[i % 6]) + " #" + std::to_string(i);
        // Cut to half the column's length in characters: a column of length 20 keeps "plain ascii
        // #0" as "plain asci".
        t = Prefix(t, c.length / 2);
        cell = {t, t};
        break;
      }
      case ColumnType::kMemo: {
        // Row 5 gets the 100 KB memo, row 6 gets 9000 'x' plus a two-byte Ω, and row 8 gets 300
        // bytes; other rows get a short memo.
        std::string t = i == 5   ? BigMemo()
                        : i == 6 ? std::string(9000, 'x') + "Ω"
                        : i == 8 ? std::string(300, 'm')
                                 : std::string(kTexts[i % 6]) + " memo " + std::to_string(i);
        cell = {t, t};
        break;
      }
      case ColumnType::kBoolean:
        // Odd rows insert "Yes" and even rows "false", so both spellings are parsed; both expect a
        // JSON boolean.
        cell = {i % 2 ? "Yes" : "false", i % 2 == 1};
        break;
      case ColumnType::kByte:
        cell = {std::to_string(i % 256), i % 256};
        break;
      case ColumnType::kInt:
        cell = {std::to_string(i * 3 - 100), i * 3 - 100};
        break;
      case ColumnType::kLong:
        if (c.autonumber()) {
          // No text is given, so the engine assigns the number. The expectation holds only if rows
          // are inserted in order i = 0, 1, 2 with nothing else in between.
          cell = {std::nullopt, first_autonumber + i};
        } else {
          cell = {std::to_string(i * 1000 - 7), i * 1000 - 7};
        }
        break;
      case ColumnType::kBigInt:
        // Expected as a string, e.g. i = 4 gives "-90000000004"; CompareOwnDump accepts our dump's
        // integer for it.
        cell = {"-9000000000" + std::to_string(i), "-9000000000" + std::to_string(i)};
        break;
      case ColumnType::kMoney:
        // 10 + i % 90 always yields two digits: i = 47 inserts "$1,234.57" and expects
        // "1234.5700".
        cell = {"$1,234." + std::to_string(10 + i % 90),
                "1234." + std::to_string(10 + i % 90) + "00"};
        break;
      case ColumnType::kFloat:
        cell = {std::to_string(i) + ".5", i + 0.5};
        break;
      case ColumnType::kDouble:
        cell = {std::to_string(i) + ".25", i + 0.25};
        break;
      case ColumnType::kDateTime:
        if (i % 2) {
          // i = 3 inserts "3/4/2024 1:45 PM" and expects "2024-03-04T13:45:00.000Z"; days below 10
          // get the leading zero.
          cell = {"3/" + std::to_string(1 + i % 28) + "/2024 1:45 PM",
                  "2024-03-" + std::string(1 + i % 28 < 10 ? "0" : "") +
                      std::to_string(1 + i % 28) + "T13:45:00.000Z"};
        } else {
          cell = {"1999-12-31 23:59:58", "1999-12-31T23:59:58.000Z"};
        }
        break;
      case ColumnType::kGuid:
        cell = {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"};
        break;
      case ColumnType::kNumeric: {
        std::string v = std::to_string(i % 9);
        std::string shown = v;
        // Scale 2 and i = 7 insert "7" and expect "7.00".
        if (c.scale > 0) shown += "." + std::string(c.scale, '0');
        cell = {v, shown};
        break;
      }
      case ColumnType::kBinary:
      case ColumnType::kOle:
        // Text is stored as its UTF-16 bytes. Greek letters have no zero byte, which
        // mdbtools would take for the end of the value.
        cell = {i % 2 ? "Ωλ" : "λΩλ", i % 2 ? "a903bb03" : "bb03a903bb03"};
        break;
      default:
        cell = {std::nullopt, nullptr};
        break;
    }
    // Applied after the switch, so it overrides whatever value the switch chose.
    if (null) cell = {std::nullopt, nullptr};
    row.push_back(std::move(cell));
  }
  return row;
}

json ExpectedWithRows(const std::string& corpus_file, const std::string& table,
                      const std::vector<std::vector<Cell>>& rows) {
  // Names are compared exactly, and every table with that name gets the rows. If no table matches,
  // the corpus dump comes back unchanged.
  json dump = json::parse(Slurp(CorpusDir() + "/" + corpus_file + ".expected.json"));
  for (json& t : dump["tables"]) {
    if (t["name"] != table) continue;
    for (const auto& r : rows) {
      json values = json::array();
      for (const Cell& c : r) values.push_back(c.expect);
      t["rows"].push_back(values);
    }
    // Both counters grow by the number of rows appended, so 400 new rows add 400 to each.
    t["rowCount"] = t["rowCount"].get<int64_t>() + static_cast<int64_t>(rows.size());
    t["rowsRead"] = t["rowsRead"].get<int64_t>() + static_cast<int64_t>(rows.size());
  }
  return dump;
}

std::string CompareOwnDump(const std::string& path, const std::string& table,
                           const json& expected) {
  std::string out;
  jetdb::DumpOptions options;
  Status s = jetdb::DumpDatabase(path, options, &out);
  if (!s.ok()) return "our dump failed: " + s.ToString();
  // A table matches by exact name; when a name repeats, the last match wins.
  json got = json::parse(out);
  const json* want = nullptr;
  const json* have = nullptr;
  for (const json& t : expected["tables"]) {
    if (t["name"] == table) want = &t;
  }
  for (const json& t : got["tables"]) {
    if (t["name"] == table) have = &t;
  }
  if (!want || !have) return "table " + table + " missing from a dump";
  if ((*want)["rowCount"] != (*have)["rowCount"]) {
    return "rowCount " + (*have)["rowCount"].dump() + " instead of " + (*want)["rowCount"].dump();
  }
  const json& wr = (*want)["rows"];
  const json& hr = (*have)["rows"];
  if (wr.size() != hr.size()) {
    return std::to_string(hr.size()) + " rows instead of " + std::to_string(wr.size());
  }
  for (size_t i = 0; i < wr.size(); ++i) {
    for (size_t k = 0; k < wr[i].size(); ++k) {
      // Our dump prints Large Numbers as JSON numbers, the corpus dumps as strings.
      const bool same_number = wr[i][k].is_string() && hr[i][k].is_number_integer() &&
                               wr[i][k].get<std::string>() == hr[i][k].dump();
      if (wr[i][k] != hr[i][k] && !same_number) {
        std::string a = hr[i][k].dump(), b = wr[i][k].dump();
        // Capped at 80 characters so that a 100 KB memo difference stays readable.
        if (a.size() > 80) a = a.substr(0, 80) + "...";
        if (b.size() > 80) b = b.substr(0, 80) + "...";
        return "row " + std::to_string(i) + " column " + std::to_string(k) + ": " + a +
               " instead of " + b;
      }
    }
  }
  return "";
}

void ExpectReadBackAlike(const std::string& path, const std::string& table,
                         const nlohmann::json& expected, const std::string& folder) {
  // Our own dump and the structural check run before the readers' check, so both still count on
  // machines where the readers' check is skipped.
  EXPECT_EQ(CompareOwnDump(path, table, expected), "");
  EXPECT_TRUE(tq::test::CheckFile(path));
  const std::string expect_path = folder + "/expected.json";
  // Written before the skip so that the file is in place for ReadersAgree.
  std::ofstream(expect_path) << expected.dump();
  std::string report;
  if (!tq::conformance::ReadersAvailable(&report)) GTEST_SKIP() << report;
  EXPECT_TRUE(tq::conformance::ReadersAgree(path, "", expect_path, &report)) << report;
}

}  // namespace jet::test

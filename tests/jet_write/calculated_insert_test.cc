// Copyright 2026 Harrowfen. All rights reserved.
//
// Inserting into an Access-made table with calculated columns (Access 2010): the engine
// computes each from its stored expression, in dependency order, converts it to the result
// type and stores it in Access's wrapper. Rows are checked against the values Access
// computes for the same expressions; the file must pass the structural check, and the
// independent readers must read it as they read Access's own rows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "../conformance/readers.h"
#include "../support/check_file.h"
#include "dump.h"
#include "jet/session.h"
#include "round_trip.h"
#include "write_test_util.h"

namespace jet {
namespace {

using nlohmann::json;

const char kCalcFile[] = "jackcess/V2010/calcFieldTestV2010.accdb";

class CalculatedInsertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path from = std::filesystem::path(test::CorpusNextDir()) / kCalcFile;
    if (!std::filesystem::exists(from)) GTEST_SKIP() << from << " is absent";
    path_ = scratch_.path() + "/calc.accdb";
    std::filesystem::copy_file(from, path_);
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string out;
    ASSERT_TRUE(jetdb::DumpDatabase(path_, {}, &out).ok());
    before_ = json::parse(out);
  }

  std::unique_ptr<Session> Open() {
    OpenOptions o;
    o.read_only = false;
    std::unique_ptr<Session> s;
    EXPECT_TRUE(Session::Open(path_, o, &s).ok());
    return s;
  }

  test::ScratchDir scratch_;
  std::string path_;
  json before_;
};

// Columns: ID, FirstName, LastName, LastFirst = [LastName] & ", " & [FirstName], City,
// LastFirstLen = Len([LastFirst]), Salary (Currency), MonthlySalary = [Salary]/12 (Currency),
// IsRich = [Salary]>100000, AllNames = [LastName] & ", " & [FirstName] & "=" & [LastFirst]
// (Long Text), WeeklySalary = [Salary]/52 (Decimal), SalaryTest = [Salary] (Currency),
// BoolTest = True, Popularity (Decimal), DecimalTest = [Popularity] (Decimal),
// FloatTest = [Salary]*0.13/[DecimalTest] (Single),
// BigNumTest = ([Salary]*[MonthlySalary]/[DecimalTest])*34.12342134 (Decimal).
TEST_F(CalculatedInsertTest, RowsCarryTheValuesAccessComputes) {
  struct Case {
    const char* insert;
    json expect;  // the whole row as the dump shows it
  } cases[] = {
      {"INSERT INTO Table1 VALUES(5, 'Clark', 'Kent', 'Smallville', '52000', '12.5')",
       json::array({5, "Clark", "Kent", "Kent, Clark", "Smallville", 11, "52000.0000", "4333.3333",
                    false, "Kent, Clark=Kent, Clark", "1000", "52000.0000", true, "12.500000",
                    "12.500000", 540.8, "615131537.29061890752"})},
      // Null flows through arithmetic; & treats it as an empty text. Popularity, left out,
      // takes its default value (0).
      {"INSERT INTO Table1 (ID, FirstName) VALUES(6, 'Ann')",
       json::array({6, "Ann", nullptr, ", Ann", nullptr, 5, nullptr, nullptr, nullptr,
                    ", Ann=, Ann", nullptr, nullptr, true, "0.000000", "0.000000", nullptr,
                    nullptr})},
      // Rounding to the result types: Currency to four places, the Decimal of a Double
      // to its fifteen digits, Single from the Decimal quotient.
      {"INSERT INTO Table1 (ID, LastName, Salary, Popularity) "
       "VALUES(7, 'Ünal', '-123456.789', '-0.5')",
       json::array({7, nullptr, "Ünal", "Ünal, ", nullptr, 6, "-123456.7890", "-10288.0658", false,
                    "Ünal, =Ünal, ", "-2374.16901923077", "-123456.7890", true, "-0.500000",
                    "-0.500000", 32098.766, "-86682469351.199322793716"})},
  };
  json expected = before_;
  json* table = nullptr;
  for (json& t : expected["tables"]) {
    if (t["name"] == "Table1") table = &t;
  }
  ASSERT_NE(table, nullptr);
  {
    auto session = Open();
    ASSERT_TRUE(session);
    for (const Case& c : cases) {
      Status s = session->Execute(c.insert);
      ASSERT_TRUE(s.ok()) << c.insert << ": " << s.ToString();
      (*table)["rows"].push_back(c.expect);
    }
  }
  // The Access-made table counted one row fewer than it holds; the first insert puts the
  // count right, as after an insert that stopped before its counters.
  (*table)["rowCount"] = (*table)["rows"].size();
  (*table)["rowsRead"] = (*table)["rows"].size();
  EXPECT_EQ(test::CompareOwnDump(path_, "Table1", expected), "");
  EXPECT_TRUE(tq::test::CheckFile(path_));

  // The readers decode no calculated column, not even Access's own: apart from those
  // columns they must read every row, ours included, as expected.
  std::string expect_path = scratch_.path() + "/expected.json";
  std::ofstream(expect_path) << expected.dump();
  std::string why;
  if (!tq::conformance::ReadersAvailable(&why)) GTEST_SKIP() << why;
  std::string report;
  tq::conformance::ReaderCheck check;
  check.expected_dump = expect_path;
  check.max_differences = 1000;
  tq::conformance::CheckWithReaders(path_, check, &report);
  const std::set<std::string> calculated = {
      "LastFirst",  "LastFirstLen", "MonthlySalary", "IsRich",    "AllNames",  "WeeklySalary",
      "SalaryTest", "BoolTest",     "DecimalTest",   "FloatTest", "BigNumTest"};
  std::regex column_diff(
      "DIFF table \"Table1\"(?: row \\d+)? ?\\.?column(?:\\[\\d+\\])? \"([^\"]+)\"");
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("DIFF table") == std::string::npos) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, column_diff)) << line;
    EXPECT_TRUE(calculated.count(m[1])) << line;
  }
}

TEST_F(CalculatedInsertTest, StatementsGiveStoredColumnsOnly) {
  auto session = Open();
  ASSERT_TRUE(session);
  struct Case {
    const char* insert;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"INSERT INTO Table1 (ID, LastFirst) VALUES(8, 'x')", "is calculated"},
      {"INSERT INTO Table1 VALUES(8, 'a', 'b', 'c', '1', '2', 'extra')", "7 values for 6 columns"},
      // FloatTest divides by the Decimal column: zero is refused, naming the column.
      {"INSERT INTO Table1 (ID, Salary, Popularity) VALUES(8, '1', '0')",
       "'FloatTest' of table 'Table1'"},
      {"INSERT INTO Table1 VALUES(8, 'a', 'b', 'c', '1', '2')", nullptr},
  };
  for (const Case& c : cases) {
    Status s = session->Execute(c.insert);
    if (!c.message) {
      EXPECT_TRUE(s.ok()) << c.insert << ": " << s.ToString();
      continue;
    }
    EXPECT_FALSE(s.ok()) << c.insert;
    EXPECT_NE(s.message().find(c.message), std::string::npos) << c.insert << ": " << s.message();
  }
  ResultSet rows;
  ASSERT_TRUE(session->Execute("SELECT ID, FloatTest FROM Table1", &rows).ok());
  ASSERT_EQ(rows.rows.size(), 5u);  // the refused rows left nothing behind
  EXPECT_EQ(rows.rows[4][0].text, "8");
  EXPECT_EQ(rows.rows[4][1].text, "0.065");  // 1 * 0.13 / 2
}

}  // namespace
}  // namespace jet

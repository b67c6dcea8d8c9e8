// Copyright 2026 Harrowfen. All rights reserved.
//
// `jetdb sql`: rows as one JSON array a line, the first failure stops the run.

#include "sql_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "jet/create.h"
#include "test_util.h"

namespace jetdb {
namespace {

std::string Drain(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text.push_back(static_cast<char>(c));
  return text;
}

TEST(SqlCommandTest, RowsAreJsonArrays) {
  using jet::ValueKind;
  auto cell = [](ValueKind kind, std::string text, double number = 0) {
    return jet::ResultCell{kind, std::move(text), number};
  };
  EXPECT_EQ(RowAsJson({cell(ValueKind::kNull, ""), cell(ValueKind::kBoolean, "true", 1),
                       cell(ValueKind::kLong, "-7", -7), cell(ValueKind::kDouble, "0.1", 0.1),
                       cell(ValueKind::kMoney, "3.5000", 3.5),
                       cell(ValueKind::kText, "say \"hi\"\\\n\xc3\xa9")}),
            "[null,true,-7,0.1,\"3.5000\",\"say \\\"hi\\\"\\\\\\u000a\xc3\xa9\"]");
  EXPECT_EQ(RowAsJson({}), "[]");
}

TEST(SqlCommandTest, SelectPrintsEveryRowAndAFailureStopsTheRest) {
  JET_REQUIRE_CORPUS();
  const std::string file = jet::test::CorpusDir() + "/jackcess/V2000/testV2000.mdb";
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunSqlCommand({file, "SELECT * FROM Table1"}, out, err), 0) << Drain(err);
  EXPECT_EQ(Drain(out),
            "[\"abcdefg\",\"hijklmnop\",2,222,333333333,444.555,\"1974-09-21 00:00:00\","
            "\"3.5000\",true]\n"
            "[\"a\",\"b\",0,0,0,0,\"1981-12-12 00:00:00\",\"0.0000\",false]\n");

  std::FILE* out2 = std::tmpfile();
  std::FILE* err2 = std::tmpfile();
  EXPECT_EQ(RunSqlCommand({file, "SELECT * FROM Missing", "SELECT * FROM Table1"}, out2, err2), 1);
  EXPECT_EQ(Drain(out2), "");
  EXPECT_NE(Drain(err2).find("statement 1"), std::string::npos);
  for (std::FILE* f : {out, err, out2, err2}) std::fclose(f);
}

// With --transaction the statements are stored together, or none of them when one fails.
TEST(SqlCommandTest, ATransactionStoresAllOrNone) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("jetdb_sql_tx_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "t.accdb").string();
  std::FILE* sink = std::tmpfile();
  ASSERT_TRUE(jet::CreateDatabase(file,
                                  [] {
                                    jet::NewDatabaseOptions o;
                                    o.format = jet::FileFormat::kAce14;
                                    return o;
                                  }())
                  .ok());
  EXPECT_EQ(RunSqlCommand({"--transaction", file, "CREATE TABLE T (K VARCHAR PRIMARY KEY)",
                           "INSERT INTO T VALUES ('a')", "INSERT INTO T VALUES ('a')"},
                          sink, sink),
            1);
  // The failure undid the table too.
  EXPECT_EQ(RunSqlCommand({file, "SELECT * FROM T"}, sink, sink), 1);
  EXPECT_EQ(RunSqlCommand({"--transaction", file, "CREATE TABLE T (K VARCHAR PRIMARY KEY)",
                           "INSERT INTO T VALUES ('a')", "INSERT INTO T VALUES ('b')"},
                          sink, sink),
            0);
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunSqlCommand({file, "SELECT * FROM T"}, out, sink), 0);
  EXPECT_EQ(Drain(out), "[\"a\"]\n[\"b\"]\n");
  for (std::FILE* f : {sink, out}) std::fclose(f);
  std::filesystem::remove_all(dir);
}

TEST(SqlCommandTest, UsageAndOpenErrors) {
  std::FILE* sink = std::tmpfile();
  EXPECT_EQ(RunSqlCommand({}, sink, sink), 2);
  EXPECT_EQ(RunSqlCommand({"only-a-file.mdb"}, sink, sink), 2);
  EXPECT_EQ(RunSqlCommand({"--colour", "x.mdb", "SELECT * FROM T"}, sink, sink), 2);
  EXPECT_EQ(RunSqlCommand({"/nonexistent/x.mdb", "SELECT * FROM T"}, sink, sink), 1);
  std::fclose(sink);
}

}  // namespace
}  // namespace jetdb

// Copyright 2026 Harrowfen. All rights reserved.
//
// Date/Time Extended (Access 2019): values written from text with up to seven fractional
// digits, years 1 to 9999, into an Access-made table whose extended column has an ascending
// and a descending index; the structural check compares every index key with the rows.

#include <gtest/gtest.h>

#include <filesystem>

#include "../support/check_file.h"
#include "jet/session.h"
#include "write_test_util.h"

namespace jet {
namespace {

TEST(ExtDateInsertTest, ValuesKeysAndRangeAsAccessKeepsThem) {
  const std::filesystem::path from =
      std::filesystem::path(test::CorpusNextDir()) / "jackcess/V2019/extDateTestV2019.accdb";
  if (!std::filesystem::exists(from)) GTEST_SKIP() << from << " is absent";
  test::ScratchDir scratch;
  const std::string path = scratch.path() + "/ext.accdb";
  std::filesystem::copy_file(from, path);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  OpenOptions options;
  options.read_only = false;
  std::unique_ptr<Session> session;
  ASSERT_TRUE(Session::Open(path, options, &session).ok());
  struct Case {
    const char* text;
    const char* shown;  // as SELECT returns it; nullptr: refused
  } cases[] = {
      {"2021-06-14 22:45:12.3456789", "2021-06-14 22:45:12.3456789"},
      {"0001-01-01", "0001-01-01 00:00:00"},
      {"9999-12-31 23:59:59.9999999", "9999-12-31 23:59:59.9999999"},
      {"6/14/1765 1:45 PM", "1765-06-14 13:45:00"},
      {"0050-02-28 00:00:00.5", "0050-02-28 00:00:00.5000000"},
      {"10000-01-01", nullptr},
      {"2021-02-29", nullptr},
  };
  int id = 100;
  std::vector<std::string> stored;
  for (const Case& c : cases) {
    Status s = session->Execute("INSERT INTO Table1 (ID, Field1, DateExt) VALUES(" +
                                std::to_string(id) + ", 'x', '" + c.text + "')");
    if (c.shown == nullptr) {
      EXPECT_FALSE(s.ok()) << c.text;
      continue;
    }
    ASSERT_TRUE(s.ok()) << c.text << ": " << s.ToString();
    stored.push_back(c.shown);
    ++id;
  }
  // A plain Date/Time column still stops at the year 100.
  EXPECT_FALSE(
      session->Execute("INSERT INTO Table1 (ID, DateNormal) VALUES(200, '0050-01-01')").ok());
  ResultSet rows;
  ASSERT_TRUE(session->Execute("SELECT ID, DateExt FROM Table1", &rows).ok());
  std::vector<std::string> got;
  for (const auto& r : rows.rows) {
    if (std::stoi(r[0].text) >= 100) got.push_back(r[1].text);
  }
  EXPECT_EQ(got, stored);
  session.reset();
  EXPECT_TRUE(tq::test::CheckFile(path));
}

}  // namespace
}  // namespace jet

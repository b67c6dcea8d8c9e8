// Copyright 2026 Harrowfen. All rights reserved.
//
// An AutoNumber counter behind the largest number stored (Access-made files have them;
// Access's compact puts them right): the next number continues after the largest, as a
// compact would leave it, instead of every insert being refused as a duplicate key.

#include <gtest/gtest.h>

#include <fstream>

#include "../support/check_file.h"
#include "jet/session.h"
#include "jet/create.h"
#include "write_test_util.h"

namespace jet {
namespace {

TEST(AutonumberCatchUpTest, NextNumberFollowsTheLargestStored) {
  test::ScratchDir scratch;
  for (const char* name : {"behind.mdb", "behind.accdb"}) {
    const std::string path = scratch.path() + "/" + name;
    NewDatabaseOptions options;
    ASSERT_TRUE(FormatForPath(path, &options.format).ok());
    ASSERT_TRUE(CreateDatabase(path, options).ok());
    uint32_t tdef_page = 0;
    {
      OpenOptions o;
      o.read_only = false;
      std::unique_ptr<Session> s;
      ASSERT_TRUE(Session::Open(path, o, &s).ok());
      ASSERT_TRUE(s->Execute("CREATE TABLE T (ID COUNTER PRIMARY KEY, Name VARCHAR(20))").ok());
      for (const char* sql :
           {"INSERT INTO T (Name) VALUES('a')", "INSERT INTO T (Name) VALUES('b')",
            "INSERT INTO T (ID, Name) VALUES(40, 'c')"}) {
        ASSERT_TRUE(s->Execute(sql).ok()) << sql;
      }
      std::shared_ptr<const TableDef> def;
      ASSERT_TRUE(s->database().GetTable("T", &def).ok());
      tdef_page = def->tdef_page;
    }
    // Put the counter back to 1, as a file where it fell behind holds it.
    {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(tdef_page) * 4096 + 20);
      const char one[4] = {1, 0, 0, 0};
      f.write(one, 4);
    }
    OpenOptions o;
    o.read_only = false;
    std::unique_ptr<Session> s;
    ASSERT_TRUE(Session::Open(path, o, &s).ok());
    for (int i = 0; i < 2; ++i) {
      Status st = s->Execute("INSERT INTO T (Name) VALUES('next')");
      ASSERT_TRUE(st.ok()) << name << ": " << st.ToString();
    }
    ResultSet rows;
    ASSERT_TRUE(s->Execute("SELECT ID FROM T", &rows).ok());
    std::vector<std::string> ids;
    for (const auto& r : rows.rows) ids.push_back(r[0].text);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "40", "41", "42"})) << name;
    s.reset();
    EXPECT_TRUE(tq::test::CheckFile(path)) << name;
  }
}

}  // namespace
}  // namespace jet

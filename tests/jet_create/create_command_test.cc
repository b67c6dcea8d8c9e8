// Copyright 2026 Harrowfen. All rights reserved.

#include "create_command.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "create_test_util.h"
#include "jet/database.h"

namespace {

using jet::test::TempDir;

// Runs `jetdb create` with args; returns the exit code and what went to the error stream.
int RunCreate(const std::vector<std::string>& args, std::string* err) {
  // The command writes its errors to a stdio stream, so a temporary file collects them; the rewind
  // is needed because the stream's position is at the end of what was written when the command
  // returns.
  std::FILE* f = std::tmpfile();
  const int code = jetdb::RunCreateCommand(args, f);
  std::rewind(f);
  err->clear();
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) err->append(buf, n);
  std::fclose(f);
  return code;
}

TEST(CreateCommand, MakesTheFormatOfTheExtensionAndRefusesTheRest) {
  TempDir dir;
  std::string err;
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;  // part of the error text
  };
  const std::string mdb = dir.File("a.mdb"), accdb = dir.File("b.accdb"),
                    locked = dir.File("c.mdb");
  // The cases run in order in one shared directory: the fourth repeats the first path, so its
  // "already exists" error depends on the first case having made the file. An empty expected text
  // always matches, because find("") returns 0.
  const Case cases[] = {
      {{mdb}, 0, ""},
      {{accdb}, 0, ""},
      {{"--password", "pw", locked}, 0, ""},
      {{mdb}, 1, "already exists"},
      {{dir.File("d.txt")}, 1, ".mdb or .accdb"},
      {{}, 1, "usage"},
      {{"--verbose", dir.File("e.mdb")}, 1, "usage"},
      {{dir.File("f.mdb"), dir.File("g.mdb")}, 1, "usage"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunCreate(c.args, &err), c.code) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // One pointer is reused for each Open; each successful Open replaces the database held before.
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(mdb, {}, &db).ok());
  EXPECT_EQ(db->info().format, jet::FileFormat::kJet4);
  ASSERT_TRUE(jet::Database::Open(accdb, {}, &db).ok());
  EXPECT_EQ(db->info().format, jet::FileFormat::kAce14);
  jet::OpenOptions with;
  with.password = "pw";
  ASSERT_TRUE(jet::Database::Open(locked, with, &db).ok());
  EXPECT_TRUE(db->info().has_password);
  // The run refused for "--verbose" must leave no e.mdb behind, so this test requires a usage
  // error to be caught before any file is made.
  EXPECT_FALSE(std::filesystem::exists(dir.File("e.mdb")));
}

}  // namespace

// Copyright 2026 Harrowfen. All rights reserved.
//
// The size limit: no change takes a database past the largest file Access opens. A writer
// that reaches it refuses the row (and a new table) with the size-limit error, keeps every
// row stored before it, and leaves a file that passes the full check and reads alike in the
// independent readers. The limit is lowered through OpenOptions so that a file fills in a
// moment; bench/jet/size_limit_bench makes a file of the real size.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../conformance/readers.h"
#include "../support/check_file.h"
#include "core/pager.h"
#include "jet/create.h"
#include "jet/table_writer.h"
#include "write_test_util.h"

namespace jet {
namespace {

TEST(SizeLimitTest, TheLimitIsWhatAccessOpens) {
  // 2 GB of 4 KB pages; Access 97's 1 GB of 2 KB pages.
  for (FileFormat f : {FileFormat::kJet3, FileFormat::kJet4, FileFormat::kAce12, FileFormat::kAce14,
                       FileFormat::kAce16, FileFormat::kAce17}) {
    EXPECT_EQ(MaxPageCount(f), 524288u) << FileFormatName(f);
  }
  const Status full = DatabaseFull("The row was not stored in table 'T'", 524288, 4096);
  EXPECT_EQ(full.number(), kErrDatabaseFull);
  EXPECT_EQ(full.message(),
            "The row was not stored in table 'T': the database file would grow past 2 GB "
            "(524,288 pages of 4 KB), the largest file Access opens. Everything stored before "
            "it is kept.");
  EXPECT_NE(DatabaseFull("x", 524288, 2048).message().find("past 1 GB (524,288 pages of 2 KB)"),
            std::string::npos);
}

struct LimitCase {
  FileFormat format;
  const char* extension;
  const char* password;  // an .accdb with one is encrypted
};

std::unique_ptr<Database> OpenWith(const std::string& path, const LimitCase& lc, bool writable,
                                   uint32_t page_limit = 0) {
  OpenOptions o;
  o.password = lc.password;
  o.read_only = !writable;
  o.page_limit = page_limit;
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, o, &db);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return db;
}

uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

std::vector<std::optional<std::string>> ItemRow(int i) {
  // Every fifth memo takes a chain of pages of its own.
  return {std::nullopt, "item " + std::to_string(i) + std::string(40, 'x'),
          std::string(i % 5 == 0 ? 7000 : 30, static_cast<char>('a' + i % 26))};
}

class SizeLimitFillTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SizeLimitFillTest, AFullDatabaseRefusesRowsAndStaysSound) {
  const LimitCase& lc = GetParam();
  test::ScratchDir dir;
  const std::string path = dir.path() + "/full." + lc.extension;
  NewDatabaseOptions options;
  options.format = lc.format;
  options.password = lc.password;
  ASSERT_OK(CreateDatabase(path, options));
  {
    auto db = OpenWith(path, lc, true);
    ASSERT_TRUE(db);
    NewTable items;
    items.name = "Items";
    items.columns = {{"Id", ColumnType::kLong, 0, true},
                     {"Name", ColumnType::kText, 100},
                     {"Notes", ColumnType::kMemo}};
    items.primary_key = {"Name"};
    ASSERT_OK(CreateTable(db.get(), items));
  }
  const uint32_t page_size = lc.format == FileFormat::kJet3 ? 2048 : 4096;
  const uint32_t limit = static_cast<uint32_t>(FileSize(path) / page_size) + 400;

  std::set<int> acked;
  Status refused;
  {
    auto db = OpenWith(path, lc, true, limit);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> w;
    ASSERT_OK(TableWriter::Open(db.get(), "Items", &w));
    int last = 0;
    for (; last < 100000; ++last) {
      Status s = w->InsertText(ItemRow(last));
      if (!s.ok()) {
        refused = s;
        break;
      }
      acked.insert(last);
    }
    ASSERT_FALSE(refused.ok()) << "the database never filled";
    EXPECT_EQ(refused.number(), kErrDatabaseFull) << refused.ToString();
    EXPECT_NE(refused.message().find("table 'Items'"), std::string::npos) << refused.ToString();
    EXPECT_NE(refused.message().find(std::to_string(limit) + " pages"), std::string::npos)
        << refused.ToString();
    EXPECT_LE(FileSize(path), uint64_t{limit} * page_size);
    EXPECT_GT(acked.size(), 100u);

    // Refusals write nothing: the row again, and a new table, are refused alike.
    const uint64_t size = FileSize(path);
    EXPECT_EQ(w->InsertText(ItemRow(last)).number(), kErrDatabaseFull);
    NewTable more;
    more.name = "More";
    more.columns = {{"A", ColumnType::kText, 10}};
    Status created = CreateTable(db.get(), more);
    EXPECT_EQ(created.number(), kErrDatabaseFull) << created.ToString();
    EXPECT_NE(created.message().find("table 'More' was not created"), std::string::npos);
    EXPECT_EQ(FileSize(path), size);
  }

  // Every row stored before the refusal, counted, and nothing else.
  {
    auto db = OpenWith(path, lc, false);
    ASSERT_TRUE(db);
    std::shared_ptr<const TableDef> def;
    ASSERT_OK(db->GetTable("Items", &def));
    EXPECT_EQ(def->row_count, acked.size());
    std::unique_ptr<RowCursor> rows;
    ASSERT_OK(db->NewCursor(def, &rows));
    std::set<int> found;
    while (rows->Next()) found.insert(std::stoi(std::string(rows->value(1).bytes().substr(5))));
    EXPECT_EQ(found, acked);
    EXPECT_EQ(db->UserTableNames(), std::vector<std::string>{"Items"});
  }
  EXPECT_TRUE(tq::test::CheckFile(path, lc.password));
  std::string report;
  if (tq::conformance::ReadersAvailable(&report)) {
    EXPECT_TRUE(tq::conformance::ReadersAgree(path, lc.password, "", &report)) << report;
  }

  // Under the format's own limit the same file takes more rows.
  {
    auto db = OpenWith(path, lc, true);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> w;
    ASSERT_OK(TableWriter::Open(db.get(), "Items", &w));
    ASSERT_OK(w->InsertText(ItemRow(100000)));
  }
  EXPECT_TRUE(tq::test::CheckFile(path, lc.password));
}

INSTANTIATE_TEST_SUITE_P(NewFiles, SizeLimitFillTest,
                         ::testing::Values(LimitCase{FileFormat::kJet4, "mdb", ""},
                                           LimitCase{FileFormat::kAce14, "accdb", ""},
                                           LimitCase{FileFormat::kAce14, "accdb", "Kork-Eiche 5"}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                           return std::string(info.param.extension) +
                                  (*info.param.password ? "_encrypted" : "");
                         });

}  // namespace
}  // namespace jet

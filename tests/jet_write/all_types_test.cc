// Copyright 2026 Harrowfen. All rights reserved.
//
// Every column type a table can have, in new .mdb and .accdb files and in an Access
// 2019 file (Large Number): rows inserted as text read back identically through our
// engine, mdbtools and mdb-reader, and the file passes the structural check.

#include <gtest/gtest.h>

#include <filesystem>

#include "dump.h"
#include "jet/create.h"
#include "jet/table_writer.h"
#include "round_trip.h"
#include "write_test_util.h"

namespace jet {
namespace {

using nlohmann::json;
using test::Cell;

struct FileCase {
  const char* name;
  FileFormat format;            // for a new file
  const char* corpus_template;  // or a copy of this corpus file
};

std::string CaseName(const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; }

class AllTypesTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(AllTypesTest, EveryTypeReadsBackEverywhere) {
  const FileCase& fc = GetParam();
  test::ScratchDir dir;
  std::string path;
  if (fc.corpus_template) {
    if (!test::HaveCorpus()) GTEST_SKIP() << "no corpus";
    path = dir.CopyOf(fc.corpus_template);
  } else {
    path = dir.path() + (fc.format == FileFormat::kJet4 ? "/new.mdb" : "/new.accdb");
    NewDatabaseOptions options;
    options.format = fc.format;
    ASSERT_OK(CreateDatabase(path, options));
  }
  NewTable design;
  design.name = "AllTypes";
  design.columns = {{"Id", ColumnType::kLong, 0, true}, {"Name", ColumnType::kText, 60},
                    {"Notes", ColumnType::kMemo},       {"Flag", ColumnType::kBoolean},
                    {"Small", ColumnType::kByte},       {"Medium", ColumnType::kInt},
                    {"Count", ColumnType::kLong},       {"Price", ColumnType::kMoney},
                    {"Ratio", ColumnType::kFloat},      {"Measure", ColumnType::kDouble},
                    {"Stamp", ColumnType::kDateTime},   {"Raw", ColumnType::kBinary, 20},
                    {"Blob", ColumnType::kOle},         {"Uid", ColumnType::kGuid}};
  NewColumn dec{"Amount", ColumnType::kNumeric};
  dec.precision = 12;
  dec.scale = 3;
  design.columns.push_back(dec);
  if (static_cast<uint8_t>(fc.format) >= static_cast<uint8_t>(FileFormat::kAce16)) {
    design.columns.push_back({"Big", ColumnType::kBigInt});
  }
  design.primary_key = {"Id"};

  const int kRows = 150;
  std::vector<std::vector<Cell>> rows;
  {
    auto db = test::OpenForWriting(path);
    ASSERT_TRUE(db);
    ASSERT_OK(CreateTable(db.get(), design));
    std::unique_ptr<TableWriter> w;
    ASSERT_OK(TableWriter::Open(db.get(), "AllTypes", &w));
    for (int i = 0; i < kRows; ++i) {
      rows.push_back(test::MakeRow(w->table(), i, 1));
      std::vector<std::optional<std::string>> texts;
      for (const Cell& c : rows.back()) texts.push_back(c.text);
      ASSERT_OK(w->InsertText(texts));
      EXPECT_EQ(w->last_autonumber(), i + 1);
    }
  }
  // The expected dump: our engine's view of the structure, with the rows we meant.
  std::string ours;
  ASSERT_OK(jetdb::DumpDatabase(path, jetdb::DumpOptions(), &ours));
  json expected = json::parse(ours);
  for (json& t : expected["tables"]) {
    if (t["name"] != "AllTypes") continue;
    EXPECT_EQ(t["rowCount"], kRows);
    json want = json::array();
    for (const auto& r : rows) {
      json values = json::array();
      for (const Cell& c : r) values.push_back(c.expect);
      want.push_back(values);
    }
    t["rows"] = want;
  }
  test::ExpectReadBackAlike(path, "AllTypes", expected, dir.path());
}

INSTANTIATE_TEST_SUITE_P(Files, AllTypesTest,
                         ::testing::Values(FileCase{"NewMdb", FileFormat::kJet4, nullptr},
                                           FileCase{"NewAccdb", FileFormat::kAce14, nullptr},
                                           FileCase{"Access2019", FileFormat::kAce17,
                                                    "jackcess/empty-templates/empty2019.accdb"}),
                         CaseName);

}  // namespace
}  // namespace jet

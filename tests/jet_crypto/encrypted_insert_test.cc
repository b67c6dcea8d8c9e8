// Copyright 2026 Harrowfen. All rights reserved.
//
// Rows appended through the table writer to copies of the encrypted corpus files:
// enough rows to take new data pages and split index pages, all under the file's
// cipher. The file must then open with its password, pass the structural check, hold
// every row in our engine and read the same in mdb-reader.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../conformance/readers.h"
#include "../jet_write/write_test_util.h"
#include "check_file.h"
#include "jet/table_writer.h"

namespace jet {
namespace {

using test::ScratchDir;

struct EncryptedFile {
  const char* file;
  const char* password;
  bool mdb_reader_reads;  // mdb-reader cannot open one RC4 CryptoAPI header variant
};

const EncryptedFile kFiles[] = {
    {"jackcess-encrypt/db-enc.mdb", "", true},
    {"jackcess-encrypt/db2007-oldenc.accdb", "Test123", false},
    {"mdb-reader/encryption/data/office-agile-4.2.accdb", "password", true},
    {"mdb-reader/password/data/V2010_with-password.accdb", "password", true},
};

constexpr int kRows = 600;

// Values for one row of a table whose columns are AutoNumbers, Longs and Text.
std::vector<std::optional<std::string>> RowFor(const TableDef& def, int n) {
  std::vector<std::optional<std::string>> row;
  for (const ColumnDef& c : def.columns) {
    if (c.autonumber()) {
      row.push_back(std::nullopt);
    } else if (c.type() == ColumnType::kLong) {
      row.push_back(std::to_string(100000 + n));
    } else {
      row.push_back("encrypted row " + std::to_string(n) + " \xC3\xA9t\xC3\xA9");
    }
  }
  return row;
}

uint64_t CountRows(Database* db, const std::string& table) {
  std::shared_ptr<const TableDef> def;
  std::unique_ptr<RowCursor> cursor;
  if (!db->GetTable(table, &def).ok() || !db->NewCursor(def, &cursor).ok()) return 0;
  uint64_t n = 0;
  while (cursor->Next()) ++n;
  return cursor->status().ok() ? n : 0;
}

class EncryptedInsertTest : public ::testing::TestWithParam<EncryptedFile> {};

TEST_P(EncryptedInsertTest, AppendedRowsReadBackWithThePassword) {
  JET_REQUIRE_CORPUS();
  const EncryptedFile& f = GetParam();
  ScratchDir dir;
  const std::string path = dir.CopyOf(f.file);
  OpenOptions o;
  o.read_only = false;
  o.password = f.password;
  uint64_t before = 0;
  {
    std::unique_ptr<Database> db;
    ASSERT_OK(Database::Open(path, o, &db));
    ASSERT_NE(db->info().encryption, Encryption::kNone);
    before = CountRows(db.get(), "Table1");
    ASSERT_GT(before, 0u);
    std::unique_ptr<TableWriter> writer;
    ASSERT_OK(TableWriter::Open(db.get(), "Table1", &writer));
    for (int n = 0; n < kRows; ++n) {
      ASSERT_OK(writer->InsertText(RowFor(writer->table(), n)));
    }
    writer.reset();
    ASSERT_OK(db->Close());
  }
  // Nothing we wrote is readable in the clear.
  const std::string raw = test::Slurp(path);
  EXPECT_EQ(raw.find("encrypted row 1"), std::string::npos);
  EXPECT_EQ(raw.find(std::string("e\0n\0c\0r\0y\0p\0t\0", 14)), std::string::npos);

  o.read_only = true;
  std::unique_ptr<Database> db;
  ASSERT_OK(Database::Open(path, o, &db));
  EXPECT_EQ(CountRows(db.get(), "Table1"), before + kRows);
  db.reset();
  EXPECT_TRUE(tq::test::CheckFile(path, f.password));

  std::string why;
  if (!tq::conformance::ReadersAvailable(&why)) GTEST_SKIP() << why;
  if (!f.mdb_reader_reads) return;
  tq::conformance::ReaderCheck check;
  check.password = f.password;
  check.jetdb = tq::conformance::BuiltJetdbPath();
  std::string report;
  EXPECT_EQ(tq::conformance::CheckWithReaders(path, check, &report),
            tq::conformance::ReaderVerdict::kAgree)
      << report;
}

INSTANTIATE_TEST_SUITE_P(Corpus, EncryptedInsertTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<EncryptedFile>& info) {
                           std::string name = info.param.file;
                           name = name.substr(name.rfind('/') + 1);
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace jet

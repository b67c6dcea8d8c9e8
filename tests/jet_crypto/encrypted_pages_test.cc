// Copyright 2026 Harrowfen. All rights reserved.
//
// Writing into encrypted databases (copies of the corpus files): pages written back
// through the pager come out byte for byte as Access stored them, new pages are
// encrypted with their own page's key, and the file still opens with its password and
// reads as before, in our engine and in mdb-reader.

#include <gtest/gtest.h>

#include "../conformance/readers.h"
#include "../jet_write/write_test_util.h"
#include "core/database_rep.h"
#include "crypto/open_codec.h"
#include "write/data_page.h"
#include "write/page_space.h"

namespace jet::write {
namespace {

using test::ScratchDir;

struct EncryptedFile {
  const char* file;
  const char* password;
  Encryption encryption;
  bool mdb_reader_reads;  // mdb-reader cannot open one RC4 CryptoAPI header variant
};

const EncryptedFile kFiles[] = {
    {"jackcess-encrypt/db-enc.mdb", "", Encryption::kJetRc4, true},
    {"jackcess-encrypt/db2007-oldenc.accdb", "Test123", Encryption::kRc4CryptoApi, false},
    {"mdb-reader/encryption/data/office-agile-4.2.accdb", "password", Encryption::kRc4CryptoApi,
     true},
    {"mdb-reader/password/data/V2010_with-password.accdb", "password", Encryption::kAgile, true},
};

class EncryptedPagesTest : public ::testing::TestWithParam<EncryptedFile> {
 protected:
  std::unique_ptr<Database> Open(const std::string& path, bool writable) {
    OpenOptions o;
    o.read_only = !writable;
    o.password = GetParam().password;
    std::unique_ptr<Database> db;
    Status s = Database::Open(path, o, &db);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return db;
  }
};

TEST_P(EncryptedPagesTest, RewrittenPagesKeepTheirStoredBytes) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const std::string path = dir.CopyOf(GetParam().file);
  const std::string before = test::Slurp(path);
  {
    auto db = Open(path, true);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->info().encryption, GetParam().encryption);
    Pager* pager = RepOf(*db)->pager.get();
    std::string page(pager->page_size(), '\0');
    for (uint32_t no = 0; no < pager->page_count(); ++no) {
      ASSERT_OK(pager->ReadPage(no, page.data()));
      ASSERT_OK(pager->WritePage(no, page.data()));
    }
    ASSERT_OK(db->Close());
  }
  EXPECT_TRUE(test::Slurp(path) == before) << "a page came back in other bytes";
}

TEST_P(EncryptedPagesTest, NewPagesAreEncryptedWithTheirOwnKey) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  const std::string path = dir.CopyOf(GetParam().file);
  std::vector<std::pair<uint32_t, std::string>> added;
  {
    auto db = Open(path, true);
    ASSERT_TRUE(db);
    Database::Rep* rep = RepOf(*db);
    PageSpace space(rep);
    ASSERT_OK(space.Refresh());
    // Three empty data pages owned by MSysObjects, through the global map: appended ones
    // and any the map has free, whose map bits change by partial writes.
    for (int k = 0; k < 3; ++k) {
      std::string content(rep->layout.page_size, '\0');
      InitDataPage(rep->layout, 2, content.data());
      uint32_t page = 0;
      ASSERT_OK(space.AllocatePage(RowRef{}, content.data(), &page));
      added.emplace_back(page, content);
    }
    ASSERT_OK(db->Close());
  }

  const std::string raw = test::Slurp(path);
  std::unique_ptr<crypto::PageCodec> codec;
  ASSERT_OK(crypto::OpenCodec(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(),
                              std::string_view(GetParam().password), &codec));
  const size_t ps = added[0].second.size();
  for (const auto& [page, content] : added) {
    std::string stored = raw.substr(static_cast<size_t>(page) * ps, ps);
    EXPECT_NE(stored, content) << "page " << page << " was written in the clear";
    ASSERT_OK(codec->Decode(page, stored.data(), stored.size()));
    EXPECT_EQ(stored, content) << "page " << page << " is not under its own key";
  }

  // Still opens with the password and reads as the expected dump says.
  auto db = Open(path, false);
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->UserTableNames().empty());
  db.reset();
  std::string why;
  if (!tq::conformance::ReadersAvailable(&why)) GTEST_SKIP() << why;
  if (!GetParam().mdb_reader_reads) return;
  tq::conformance::ReaderCheck check;
  check.password = GetParam().password;
  check.expected_dump = test::CorpusDir() + "/" + GetParam().file + ".expected.json";
  check.jetdb = tq::conformance::BuiltJetdbPath();
  std::string report;
  EXPECT_EQ(tq::conformance::CheckWithReaders(path, check, &report),
            tq::conformance::ReaderVerdict::kAgree)
      << report;
}

INSTANTIATE_TEST_SUITE_P(Corpus, EncryptedPagesTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<EncryptedFile>& info) {
                           std::string name = info.param.file;
                           name = name.substr(name.rfind('/') + 1);
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace jet::write

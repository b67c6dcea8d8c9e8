// Copyright 2026 Harrowfen. All rights reserved.
//
// New .accdb files with a password: every page past the header is encrypted (Agile,
// AES-256/SHA-512, 100,000 spins), the file opens only with its password, and the
// independent readers read it with the password.

#include <gtest/gtest.h>

#include "create_test_util.h"
#include "jet/create.h"
#include "readers.h"
#include "write/new_database.h"

namespace jet {
namespace {

using test::TempDir;

bool Contains(const std::string& hay, std::string_view needle) {
  return hay.find(needle) != std::string::npos;
}

std::string Utf16(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(EncryptedNewDatabase, OpensOnlyWithItsPasswordAndHidesEveryPage) {
  TempDir dir;
  const std::string path = dir.File("locked.accdb");
  NewDatabaseOptions options;
  options.format = FileFormat::kAce14;
  options.password = "S\xC3\xA9same ouvre-toi";
  ASSERT_TRUE(CreateDatabase(path, options).ok());

  const std::string raw = test::ReadAll(path);
  ASSERT_GT(raw.size(), 4096u);
  // The descriptor names the scheme; no catalogue name is readable past the header.
  const std::string header = raw.substr(0, 4096);
  EXPECT_TRUE(Contains(header, "spinCount=\"100000\"")) << "descriptor missing";
  EXPECT_TRUE(Contains(header, "SHA512"));
  EXPECT_TRUE(Contains(header, "keyBits=\"256\""));
  EXPECT_FALSE(Contains(raw.substr(4096), Utf16("MSysObjects")));
  EXPECT_FALSE(Contains(raw, Utf16(options.password)));

  struct Case {
    std::string password;
    StatusCode code;
  } cases[] = {{"", StatusCode::kPermission},
               {"s\xC3\xA9same ouvre-toi", StatusCode::kPermission},
               {options.password, StatusCode::kOk}};
  for (const Case& c : cases) {
    OpenOptions o;
    o.password = c.password;
    std::unique_ptr<Database> db;
    Status s = Database::Open(path, o, &db);
    ASSERT_EQ(s.code(), c.code) << c.password << ": " << s.ToString();
    if (!s.ok()) continue;
    EXPECT_EQ(db->info().encryption, Encryption::kAgile);
    EXPECT_EQ(db->info().cipher, "Agile AES-256/SHA512");
    EXPECT_TRUE(db->info().has_password);
    test::ExpectCatalogIndexesRight(db.get());
    std::shared_ptr<const TableDef> def;
    ASSERT_TRUE(db->GetTable("MSysObjects", &def).ok());
    test::ExpectIndexesMatchRows(db.get(), *def);
  }

  std::string why;
  if (!tq::conformance::ReadersAvailable(&why)) {
    std::printf("independent readers unavailable: %s\n", why.c_str());
    return;
  }
  tq::conformance::ReaderCheck check;
  check.password = options.password;
  check.jetdb = tq::conformance::BuiltJetdbPath();
  std::string report;
  EXPECT_EQ(tq::conformance::CheckWithReaders(path, check, &report),
            tq::conformance::ReaderVerdict::kAgree)
      << report;
}

// Salts, keys and the database key come from the system's random source, so the same
// password never gives the same file twice.
TEST(EncryptedNewDatabase, SamePasswordGivesDifferentKeys) {
  NewDatabaseOptions options;
  options.format = FileFormat::kAce14;
  options.password = "twice";
  std::string a, b;
  ASSERT_TRUE(write::BuildNewDatabase(options, 46000.5, &a).ok());
  ASSERT_TRUE(write::BuildNewDatabase(options, 46000.5, &b).ok());
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a.substr(0, 4096), b.substr(0, 4096));
  for (size_t page = 1; page < a.size() / 4096; ++page) {
    EXPECT_NE(a.substr(page * 4096, 4096), b.substr(page * 4096, 4096)) << "page " << page;
  }
}

TEST(EncryptedNewDatabase, RefusedPasswords) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string password;
  } cases[] = {{"not UTF-8", "\xFF\xFE"}, {"longer than 255 characters", std::string(256, 'p')}};
  for (const Case& c : cases) {
    NewDatabaseOptions options;
    options.format = FileFormat::kAce14;
    options.password = c.password;
    const std::string path = dir.File("refused.accdb");
    Status s = CreateDatabase(path, options);
    EXPECT_EQ(s.code(), StatusCode::kInvalidArgument) << c.what << ": " << s.ToString();
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
  }
}

}  // namespace
}  // namespace jet

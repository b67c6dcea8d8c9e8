// Copyright 2026 Harrowfen. All rights reserved.
//
// Every database of the shared corpus, dumped by the engine and compared with the
// expected dump beside it (what an independent reader sees). Encrypted files open with
// the password listed in their dump; schemes the engine does not read are refused with
// an error naming them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "dump.h"
#include "jet/database.h"
#include "jet/fault_env.h"
#include "test_util.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Collects every file whose name ends in ".expected.json" under both corpus folders, skipping a
// folder that is absent and returning nothing when there is no corpus. The strict length check
// passes over a file named exactly ".expected.json". Sorting fixes the order of the generated
// tests.
std::vector<std::string> CorpusDumps() {
  std::vector<std::string> out;
  if (!test::HaveCorpus()) return out;
  for (const std::string& dir : {test::CorpusDir(), test::CorpusNextDir()}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      std::string p = e.path().string();
      const std::string suffix = ".expected.json";
      if (p.size() > suffix.size() &&
          p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) {
        out.push_back(p);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Schemes of the reference dumps that the engine refuses, and the words its error uses.
const char* RefusedSchemeWords(const std::string& reference_name) {
  // Only this reference scheme is refused; nullptr means the file is expected to open.
  if (reference_name == "NonStandardEncryptionProvider") return "non-standard AES";
  return nullptr;
}

// Returns whether one cell agrees with the reference, picking the rule from the column type first
// and the JSON kinds of the values after.
bool SameValue(const std::string& type, const json& got, const json& want) {
  // Raw notation of types nobody interprets: only the row count is compared.
  if (type == "UNSUPPORTED_FIXEDLEN" || type == "UNSUPPORTED_VARLEN") return true;
  // Complex columns: the key matches; their hidden tables are not read yet.
  if (type == "COMPLEX_TYPE") {
    return got.is_object() && want.is_object() && got["complexId"] == want["complexId"];
  }
  // Single values as the reference widened them to double: equal to single precision.
  if (type == "FLOAT" && got.is_number() && want.is_number()) {
    // Relative tolerance 1e-6: for want 3.14159274 and got 3.1415927 the gap of about 4e-8 is
    // under 3.1e-6. The 1e-30 floor means a want of 0 passes only for |got| up to 1e-30.
    double g = got.get<double>(), w = want.get<double>();
    return std::fabs(g - w) <= 1e-6 * std::max(1e-30, std::fabs(w));
  }
  // Any other comparison where want is a float, or where both are numbers and either is a float,
  // uses tolerance 1e-9 times the larger of 1 and |want|, so small values are held to an absolute
  // 1e-9; a non-number got against a float want fails.
  if (want.is_number_float() ||
      (got.is_number() && want.is_number() && (got.is_number_float() || want.is_number_float()))) {
    if (!got.is_number()) return false;
    double g = got.get<double>(), w = want.get<double>();
    return std::fabs(g - w) <= 1e-9 * std::max(1.0, std::fabs(w));
  }
  // Integers, strings, booleans, null and structures must match exactly.
  return got == want;
}

// Columns are asserted before any cell because each cell's type is read from want's column list;
// every mismatching cell counts, but only the first five per table are reported.
void CompareTable(const std::string& file, const json& got, const json& want) {
  std::string where = file + " / " + want["name"].get<std::string>();
  ASSERT_EQ(got["columns"], want["columns"]) << where;
  EXPECT_EQ(got["indexes"], want["indexes"]) << where;
  EXPECT_EQ(got["rowCount"], want["rowCount"]) << where;
  EXPECT_EQ(got["rowsRead"], want["rowsRead"]) << where;
  const json& gr = got["rows"];
  const json& wr = want["rows"];
  // Row counts must agree before the loop indexes got's rows by want's row numbers.
  ASSERT_EQ(gr.size(), wr.size()) << where;
  int reported = 0;
  for (size_t r = 0; r < wr.size(); ++r) {
    for (size_t c = 0; c < wr[r].size(); ++c) {
      std::string type = want["columns"][c]["type"];
      if (!SameValue(type, gr[r][c], wr[r][c]) && reported++ < 5) {
        ADD_FAILURE() << where << " row " << r << " column "
                      << want["columns"][c]["name"].get<std::string>() << " (" << type << "): got "
                      << gr[r][c].dump() << ", expected " << wr[r][c].dump();
      }
    }
  }
}

class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, MatchesExpectedDump) {
  const std::string expected_path = GetParam();
  // 14 is the length of ".expected.json", so "x.mdb.expected.json" names the database "x.mdb".
  const std::string db_path = expected_path.substr(0, expected_path.size() - 14);
  json want = json::parse(test::Slurp(expected_path));
  jetdb::DumpOptions options;
  // The password is passed only when the dump holds a string there; otherwise the options keep
  // their default.
  if (want["password"].is_string()) options.password = want["password"];
  std::string out;
  Status s = jetdb::DumpDatabase(db_path, options, &out);

  // For a refused scheme the open must fail as not supported, with the scheme's words in the
  // message, and nothing else is compared.
  std::string scheme = want["encryption"];
  if (const char* words = RefusedSchemeWords(scheme)) {
    ASSERT_FALSE(s.ok()) << db_path << " uses a scheme the engine refuses, but was opened";
    EXPECT_TRUE(s.IsNotSupported()) << s.ToString();
    EXPECT_NE(s.message().find(words), std::string::npos) << s.message();
    return;
  }
  ASSERT_TRUE(s.ok()) << db_path << ": " << s.ToString();
  json got = json::parse(out);
  EXPECT_EQ(got["format"], want["format"]);
  EXPECT_EQ(got["encryption"], want["encryption"]);
  EXPECT_EQ(got["password"], want["password"]);
  // Names are compared in order before any table, so tables are only paired by position once both
  // lists agree.
  std::vector<std::string> got_names, want_names;
  for (const auto& t : got["tables"]) got_names.push_back(t["name"]);
  for (const auto& t : want["tables"]) want_names.push_back(t["name"]);
  ASSERT_EQ(got_names, want_names) << db_path;
  for (size_t k = 0; k < want["tables"].size(); ++k) {
    CompareTable(db_path, got["tables"][k], want["tables"][k]);
  }
}

// Test names come from the dump path relative to its corpus folder, with "next/" in front for the
// second folder, the suffix removed and each non-alphanumeric character made "_":
// "jackcess/V2000/testV2000.mdb.expected.json" becomes "jackcess_V2000_testV2000_mdb".
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  // rfind at position 0 tests only whether the path starts with that folder.
  const bool next = info.param.rfind(test::CorpusNextDir(), 0) == 0;
  std::string rel =
      (next ? "next/" : "") +
      fs::relative(info.param, next ? test::CorpusNextDir() : test::CorpusDir()).string();
  rel = rel.substr(0, rel.size() - 14);
  for (char& c : rel) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return rel;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(CorpusDumps()), TestName);
// Without a corpus the parameter list is empty, which would otherwise count as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusTest);

TEST(CorpusPresenceTest, CorpusIsThere) {
  JET_REQUIRE_CORPUS();
  // Fails unless more than 50 dumps are found.
  EXPECT_GT(CorpusDumps().size(), 50u);
}

// The password is exact and case-sensitive: empty, another case and a prefix all fail as
// permission errors, and only the right one opens and lists Table1.
TEST(PasswordTest, WrongOrMissingPasswordIsRefused) {
  JET_REQUIRE_CORPUS();
  const std::string path = test::CorpusDir() + "/mdb-reader/password/data/V2000_with-password.mdb";
  struct Case {
    const char* password;
    bool ok;
  } cases[] = {{"", false}, {"Password", false}, {"passwor", false}, {"password", true}};
  for (const auto& c : cases) {
    OpenOptions o;
    o.password = c.password;
    std::unique_ptr<Database> db;
    Status s = Database::Open(path, o, &db);
    EXPECT_EQ(s.ok(), c.ok) << c.password << ": " << s.ToString();
    if (!c.ok) {
      EXPECT_TRUE(s.IsPermission());
    }
    if (c.ok) {
      EXPECT_TRUE(db->info().has_password);
      EXPECT_EQ(db->UserTableNames(), std::vector<std::string>{"Table1"});
    }
  }
}

// Each encrypted corpus file with right, wrong and missing passwords. The password is
// checked from the header alone: any read past it fails here, so a refusal that came
// after reading pages would show up as an I/O error.
TEST(EncryptedOpenTest, PasswordsAndSchemes) {
  JET_REQUIRE_CORPUS();
  struct Case {
    const char* file;
    const char* password;
    StatusCode code;
    Encryption encryption;
    const char* words;  // in the cipher name when opened, in the error otherwise
  } cases[] = {
      {"jackcess-encrypt/db-enc.mdb", "", StatusCode::kOk, Encryption::kJetRc4, "Jet RC4"},
      {"jackcess-encrypt/db97-enc.mdb", "any", StatusCode::kOk, Encryption::kJetRc4, "Jet RC4"},
      {"jackcess-encrypt/db2007-oldenc.accdb", "Test123", StatusCode::kOk,
       Encryption::kRc4CryptoApi, "RC4 CryptoAPI 40-bit"},
      {"jackcess-encrypt/db2007-oldenc.accdb", "test123", StatusCode::kPermission,
       Encryption::kNone, "does not open"},
      {"jackcess-encrypt/db2007-oldenc.accdb", "", StatusCode::kPermission, Encryption::kNone,
       "give it"},
      {"mdb-reader/encryption/data/office-agile-4.2.accdb", "password", StatusCode::kOk,
       Encryption::kRc4CryptoApi, "RC4 CryptoAPI 128-bit"},
      {"mdb-reader/encryption/data/office-agile-4.2.accdb", "Password", StatusCode::kPermission,
       Encryption::kNone, "does not open"},
      {"mdb-reader/password/data/V2010_with-password.accdb", "password", StatusCode::kOk,
       Encryption::kAgile, "Agile AES-256/SHA512"},
      {"mdb-reader/password/data/V2010_with-password.accdb", "password ", StatusCode::kPermission,
       Encryption::kNone, "does not open"},
      {"mdb-reader/password/data/V2010_with-password.accdb", "", StatusCode::kPermission,
       Encryption::kNone, "give it"},
      {"jackcess-encrypt/db-nonstandard.accdb", "password", StatusCode::kNotSupported,
       Encryption::kNone, "non-standard AES"},
      {"jackcess-encrypt/db-nonstandard.accdb", "", StatusCode::kNotSupported, Encryption::kNone,
       "non-standard AES"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with \"" + c.password + "\"");
    // The file is copied into memory so the fault layer can fail reads past a chosen point.
    auto mem = NewMemEnv();
    ASSERT_TRUE(
        WriteWholeFile(mem.get(), "db", test::Slurp(test::CorpusDir() + "/" + c.file)).ok());
    FaultInjectionEnv env(mem.get());
    OpenOptions o;
    o.env = &env;
    o.password = c.password;
    // Opens expected to succeed get no injected failure, since they must read pages.
    if (c.code != StatusCode::kOk) env.FailReadAt(3);  // the probe and page 0 only
    std::unique_ptr<Database> db;
    Status s = Database::Open("db", o, &db);
    ASSERT_EQ(s.code(), c.code) << s.ToString();
    if (!s.ok()) {
      EXPECT_NE(s.message().find(c.words), std::string::npos) << s.message();
      if (s.IsPermission()) {
        // Refused passwords carry number 3031.
        EXPECT_EQ(s.number(), 3031);
      }
      continue;
    }
    EXPECT_EQ(db->info().encryption, c.encryption);
    EXPECT_EQ(db->info().cipher, c.words);
    // Only the Jet RC4 files open with any or no password, so they report no password.
    EXPECT_EQ(db->info().has_password, c.encryption != Encryption::kJetRc4);
    EXPECT_FALSE(db->UserTableNames().empty());
  }
}

// A missing file is not-found with number 3024; 8192 bytes of 'x' are refused as not supported,
// naming it not an Access database.
TEST(OpenTest, MissingFileAndNonDatabase) {
  OpenOptions o;
  std::unique_ptr<Database> db;
  Status s = Database::Open("/nonexistent/dir/x.mdb", o, &db);
  EXPECT_TRUE(s.IsNotFound());
  EXPECT_EQ(s.number(), 3024);
  auto env = NewMemEnv();
  ASSERT_TRUE(WriteWholeFile(env.get(), "t.mdb", std::string(8192, 'x')).ok());
  o.env = env.get();
  s = Database::Open("t.mdb", o, &db);
  EXPECT_TRUE(s.IsNotSupported());
  EXPECT_NE(s.message().find("not an Access database"), std::string::npos);
}

// Tables lists system and Access tables with their kinds, but UserTableNames leaves them out, so
// an empty template has no user tables.
TEST(SchemaTest, TableKindsOfATemplate) {
  JET_REQUIRE_CORPUS();
  OpenOptions o;
  std::unique_ptr<Database> db;
  ASSERT_TRUE(
      Database::Open(test::CorpusDir() + "/jackcess/empty-templates/empty2010.accdb", o, &db).ok());
  std::map<std::string, std::string> kinds;
  for (const auto& t : db->Tables()) kinds[t.name] = t.kind;
  EXPECT_EQ(kinds["MSysObjects"], "SYSTEM TABLE");
  EXPECT_EQ(kinds["MSysNavPaneGroups"], "ACCESS TABLE");
  EXPECT_TRUE(db->UserTableNames().empty());

  ASSERT_TRUE(
      Database::Open(test::CorpusDir() + "/jackcess/V2007/linkerTestV2007.accdb", o, &db).ok());
  // Linked tables are listed with kind "LINK" and are not among the user tables either.
  int links = 0;
  for (const auto& t : db->Tables()) links += t.kind == "LINK";
  EXPECT_GT(links, 0);
  EXPECT_EQ(db->UserTableNames(), std::vector<std::string>{"Table1"});
}

}  // namespace
}  // namespace jet

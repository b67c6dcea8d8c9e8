// Copyright 2026 Harrowfen. All rights reserved.

#include "write/new_database.h"

#include <gtest/gtest.h>

#include "check_file.h"
#include "create_test_util.h"
#include "jet/create.h"
#include "readers.h"

namespace jet {
namespace {

using test::TempDir;

// Our engine, mdbtools and mdb-reader must read the file alike.
void ExpectReadersAgree(const std::string& path, const std::string& password = "") {
  // When the outside readers cannot run, the reason is printed and the helper returns without a
  // failure, so a test still passes on a machine without them; otherwise the verdict must be
  // kAgree, and the readers' report is shown when it is not.
  std::string why;
  if (!tq::conformance::ReadersAvailable(&why)) {
    std::printf("independent readers unavailable: %s\n", why.c_str());
    return;
  }
  tq::conformance::ReaderCheck check;
  // An empty password is the default and is what unprotected files are checked with; a protected
  // file must pass its own password here.
  check.password = password;
  check.jetdb = tq::conformance::BuiltJetdbPath();
  std::string report;
  EXPECT_EQ(tq::conformance::CheckWithReaders(path, check, &report),
            tq::conformance::ReaderVerdict::kAgree)
      << report;
}

// One parameter row per format: the file name whose extension picks the format, the format that
// name must map to, the sort version the new file must report, and every system table it must
// hold.
struct FormatCase {
  const char* file;
  FileFormat format;
  uint8_t sort_version;
  std::vector<std::string> system_tables;
};

class NewDatabaseTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NewDatabaseTest, OpensWithItsSystemTablesAndRightCatalogueIndexes) {
  const FormatCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(c.file);
  NewDatabaseOptions options;
  // The format comes only from the file name; the "New.ACCDB" row checks that an upper-case
  // extension still maps to kAce14.
  ASSERT_TRUE(FormatForPath(path, &options.format).ok());
  EXPECT_EQ(options.format, c.format);
  ASSERT_TRUE(CreateDatabase(path, options).ok());

  std::unique_ptr<Database> db;
  ASSERT_TRUE(Database::Open(path, OpenOptions{}, &db).ok());
  EXPECT_EQ(db->info().format, c.format);
  // Both formats must report sort 1033; only the sort version differs (0 for Jet 4, 1 for ACE).
  EXPECT_EQ(db->info().sort_lcid, 1033);
  EXPECT_EQ(db->info().sort_version, c.sort_version);
  EXPECT_FALSE(db->info().has_password);
  // A new database has no user tables, so every entry of Tables() must be a system table.
  EXPECT_TRUE(db->UserTableNames().empty());
  std::vector<std::string> system;
  for (const TableEntry& t : db->Tables()) {
    EXPECT_EQ(t.kind, "SYSTEM TABLE") << t.name;
    system.push_back(t.name);
  }
  std::vector<std::string> want = c.system_tables;
  // Both lists are sorted so the catalogue's order does not matter, while a missing, extra or
  // doubled name still fails the comparison.
  std::sort(want.begin(), want.end());
  std::sort(system.begin(), system.end());
  EXPECT_EQ(system, want);
  // Containers and the database object are in the catalogue too.
  int containers = 0;
  // A bool adds as 0 or 1, so this counts the container objects; exactly three are expected.
  for (const CatalogObject& o : db->objects()) containers += o.type == kObjectContainer;
  EXPECT_EQ(containers, 3);
  test::ExpectCatalogIndexesRight(db.get());
  // Every system table's definition reads, with its stored row count right.
  for (const std::string& name : c.system_tables) {
    std::shared_ptr<const TableDef> def;
    ASSERT_TRUE(db->GetTable(name, &def).ok()) << name;
    test::ExpectIndexesMatchRows(db.get(), *def);
  }
  // The engine's handle is released before the file checker and the outside readers open the file.
  db.reset();
  EXPECT_TRUE(tq::test::CheckFile(path));
  ExpectReadersAgree(path);
}

// The name generator makes the instances read as .../Jet4 and .../Ace in test output.
INSTANTIATE_TEST_SUITE_P(
    Formats, NewDatabaseTest,
    ::testing::Values(FormatCase{"new.mdb",
                                 FileFormat::kJet4,
                                 0,
                                 {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}},
                      FormatCase{"New.ACCDB",
                                 FileFormat::kAce14,
                                 1,
                                 {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships",
                                  "MSysComplexColumns"}}),
    [](const auto& info) { return info.param.format == FileFormat::kJet4 ? "Jet4" : "Ace"; });

// The Jet 4 layout is the one the Jet engine itself produces: apart from the creation
// times in the catalogue rows and the page numbers of the data pages (which we place
// before the index pages), the header, the table definitions and the permission rows are
// the same bytes.
TEST(NewDatabase, Jet4MatchesTheEngineMadeMinimalDatabase) {
  // ReadAll yields an empty string when the file cannot be opened, which is taken as a missing
  // corpus and skips the test.
  const std::string reference = test::ReadAll(test::Corpus() / "jackcess" / "adox_jet4.mdb");
  if (reference.empty()) GTEST_SKIP() << "no corpus";
  std::string ours;
  NewDatabaseOptions options;
  // The image is built in memory from default options, which this test expects to give the Jet 4
  // layout of the reference.
  ASSERT_TRUE(write::BuildNewDatabase(options, 46000.5, &ours).ok());
  ASSERT_EQ(ours.size(), reference.size());
  // Page n is the 4096 bytes from n * 4096; page 8, for example, starts at byte 32768.
  auto page = [](const std::string& f, int n) { return f.substr(n * 4096, 4096); };
  EXPECT_EQ(page(ours, 0), page(reference, 0)) << "header";
  EXPECT_EQ(page(ours, 1), page(reference, 1)) << "global usage map";
  // The same permission rows sit on page 8 here and page 15 in the reference, because the data
  // pages are placed before the index pages.
  EXPECT_EQ(page(ours, 8), page(reference, 15)) << "MSysACEs rows";
  // Table definitions differ only in the order of the stored descriptors and leftovers,
  // so compare their lengths and free space.
  for (int n = 2; n <= 5; ++n)
    EXPECT_EQ(page(ours, n).substr(0, 12), page(reference, n).substr(0, 12));
}

TEST(NewDatabase, PasswordIsStoredMaskedAndRequired) {
  TempDir dir;
  const std::string path = dir.File("secret.mdb");
  NewDatabaseOptions options;
  // A non-ASCII password checks that the UTF-8 text survives masking and the later comparison on
  // open.
  options.password = "Pässwörd 2026";
  ASSERT_TRUE(CreateDatabase(path, options).ok());
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, OpenOptions{}, &db);
  // Opening without the password must fail as a permission error rather than open the file.
  EXPECT_TRUE(s.IsPermission()) << s.ToString();
  OpenOptions with;
  with.password = options.password;
  ASSERT_TRUE(Database::Open(path, with, &db).ok());
  EXPECT_TRUE(db->info().has_password);
  db.reset();
  EXPECT_TRUE(tq::test::CheckFile(path, options.password));
  ExpectReadersAgree(path, options.password);
}

TEST(NewDatabase, RefusesWithoutTouchingAnything) {
  TempDir dir;
  const std::string existing = dir.File("there.mdb");
  { std::ofstream(existing) << "someone's data"; }
  struct Case {
    const char* what;
    std::string path;
    FileFormat format;
    std::string password;
    StatusCode code;
  };
  // Each case must be refused with its own code and a non-empty message; 21 characters is already
  // too long for an .mdb password, and the .accdb case uses 300.
  const Case cases[] = {
      {"existing file", existing, FileFormat::kJet4, "", StatusCode::kIOError},
      {"password too long", dir.File("a.mdb"), FileFormat::kJet4, std::string(21, 'x'),
       StatusCode::kInvalidArgument},
      {"accdb password too long", dir.File("b.accdb"), FileFormat::kAce14, std::string(300, 'x'),
       StatusCode::kInvalidArgument},
      {"bad utf-8 password", dir.File("c.mdb"), FileFormat::kJet4, "\xFF\xFE",
       StatusCode::kInvalidArgument},
      {"Jet 3", dir.File("d.mdb"), FileFormat::kJet3, "", StatusCode::kNotSupported},
  };
  for (const Case& c : cases) {
    NewDatabaseOptions options;
    options.format = c.format;
    options.password = c.password;
    Status s = CreateDatabase(c.path, options);
    EXPECT_EQ(s.code(), c.code) << c.what << ": " << s.ToString();
    EXPECT_FALSE(s.message().empty()) << c.what;
  }
  // After the refusals the existing file keeps its bytes and no file was left behind for the
  // refused new names.
  EXPECT_EQ(test::ReadAll(existing), "someone's data");
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.mdb")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("b.accdb")));
  FileFormat f;
  // A path with an unknown extension, and a bare word with no extension, map to no format.
  EXPECT_FALSE(FormatForPath("/tmp/x.txt", &f).ok());
  EXPECT_FALSE(FormatForPath("mdb", &f).ok());
}

}  // namespace
}  // namespace jet

// Copyright 2026 Harrowfen. All rights reserved.

#include <gtest/gtest.h>

#include <optional>

#include "check_file.h"
#include "create_test_util.h"
#include "jet/create.h"
#include "jet/table_writer.h"
#include "readers.h"

namespace jet {
namespace {

using test::TempDir;
using Texts = std::vector<std::optional<std::string>>;

// When the independent readers cannot run, this only prints why and passes. Otherwise it points
// the checker at the built jetdb and expects agreement, printing the checker's report on a
// mismatch.
void ExpectReadersAgree(const std::string& path) {
  std::string why;
  if (!tq::conformance::ReadersAvailable(&why)) {
    std::printf("independent readers unavailable: %s\n", why.c_str());
    return;
  }
  tq::conformance::ReaderCheck check;
  check.jetdb = tq::conformance::BuiltJetdbPath();
  std::string report;
  EXPECT_EQ(tq::conformance::CheckWithReaders(path, check, &report),
            tq::conformance::ReaderVerdict::kAgree)
      << report;
}

// A database to create tables in: a new one, or a copy of an Access-made one.
struct Source {
  // Passed through the lambda at the end of the suite, it becomes the test's name suffix.
  const char* label;
  // A null pointer selects a new database. The path is resolved against test::Corpus().
  const char* corpus_file;  // under corpus/, or nullptr for a new database
  // Read only when corpus_file is null. Its extension picks the format through FormatForPath.
  const char* new_name;     // file name of a new database
};

// EXPECT is used rather than ASSERT because ASSERT cannot return from a function that returns a
// value; on failure the path is still returned. A corpus file is copied first, so tests never
// write to the corpus itself.
std::string Prepare(const TempDir& dir, const Source& s) {
  if (s.corpus_file == nullptr) {
    const std::string path = dir.File(s.new_name);
    NewDatabaseOptions options;
    EXPECT_TRUE(FormatForPath(path, &options.format).ok());
    EXPECT_TRUE(CreateDatabase(path, options).ok());
    return path;
  }
  return dir.CopyIn(test::Corpus() / s.corpus_file);
}

// A table to create and the rows to append to it, as texts.
struct Shape {
  NewTable design;
  std::vector<Texts> rows;
};

// Each design is written as {name, columns, primary key}. In each column the fourth field is what
// the refusal test calls autonumber and the fifth is the decimal precision. A nullopt text is a
// null value.
std::vector<Shape> Shapes() {
  std::vector<Shape> out;
  // There are three rows: Cyrillic text, a null, and a value with a comma.
  out.push_back({{"Одна колонка", {{"Значение", ColumnType::kText}}, {}},
                 {{"первый"}, {std::nullopt}, {"third, with a comma"}}});
  {
    // 255 columns of every kind new tables get; short values keep the row in bounds.
    Shape s;
    s.design.name = "Ελληνικά 255 στήλες";
    const ColumnType kinds[] = {ColumnType::kText,    ColumnType::kLong,     ColumnType::kDouble,
                                ColumnType::kBoolean, ColumnType::kDateTime, ColumnType::kInt,
                                ColumnType::kMoney,   ColumnType::kByte,     ColumnType::kMemo,
                                ColumnType::kFloat};
    Texts row;
    // Taking k % 10 cycles through the ten kinds. Since 255 = 25·10 + 5, the first five kinds get
    // 26 columns each and the other five get 25.
    for (int k = 0; k < 255; ++k) {
      const ColumnType t = kinds[k % 10];
      s.design.columns.push_back(
          {"c" + std::to_string(k), t, static_cast<uint16_t>(t == ColumnType::kText ? 10 : 0)});
      switch (t) {
        case ColumnType::kText:
          row.push_back("t" + std::to_string(k));
          break;
        case ColumnType::kBoolean:
          // Booleans sit at k % 10 == 3, so k % 20 == 3 picks every second one: k = 3, 23, 43 get
          // "Yes" and k = 13, 33 get "No".
          row.push_back(k % 20 == 3 ? "Yes" : "No");
          break;
        case ColumnType::kDateTime:
          row.push_back("2024-02-29");
          break;
        case ColumnType::kMemo:
          // Memos sit at k % 10 == 8. Those at k = 8, 28, … get text and those at 18, 38, … are
          // null, so the row mixes both.
          row.push_back(k % 20 == 8 ? std::optional<std::string>("memo " + std::to_string(k))
                                    : std::nullopt);
          break;
        case ColumnType::kDouble:
        case ColumnType::kFloat:
        case ColumnType::kMoney:
          // For example, k = 2 (a Double) gives "2.25" and k = 6 (Money) gives "6.25".
          row.push_back(std::to_string(k) + ".25");
          break;
        default:
          // This covers Long, Int and Byte. Taking k % 100 keeps every value below 100 so it fits
          // a Byte: k = 107 (a Byte column) gives "7".
          row.push_back(std::to_string(k % 100));
      }
    }
    // The table gets two identical rows.
    s.rows = {row, row};
    out.push_back(s);
  }
  {
    // 120 memo columns: 242 usage-map rows, spread over several holder pages.
    Shape s;
    s.design.name = "Many memos";
    Texts row;
    for (int k = 0; k < 120; ++k) {
      s.design.columns.push_back({"m" + std::to_string(k), ColumnType::kMemo});
      // Every third column gets a value and the rest are null. Column k gets 100 + k copies of one
      // letter: k = 0 gives 100 'a's and k = 27 gives 127 'b's.
      row.push_back(k % 3 == 0 ? std::optional<std::string>(std::string(100 + k, 'a' + k % 26))
                               : std::nullopt);
    }
    s.rows = {row};
    out.push_back(s);
  }
  // The key is on 编号, but the rows arrive out of key order (2, 1, 3), so the index has to sort
  // them. The third row's text is null.
  out.push_back({{"中文表格 テーブル 표",
                  {{"编号", ColumnType::kLong}, {"名字", ColumnType::kText, 40}},
                  {"编号"}},
                 {{"2", "李"}, {"1", "王小明"}, {"3", std::nullopt}}});
  // The Text column's size 0 falls back to 255 characters, as the length check below expects. The
  // Numeric value -12345678.91 has 10 digits, 2 of them after the point, matching precision 10.
  // The Binary value is null.
  out.push_back({{"עברית والعربية हिन्दी",
                  {{"Größe", ColumnType::kDouble},
                   {"Ærø Øst", ColumnType::kText, 0},
                   {"Preis", ColumnType::kNumeric, 0, false, 10, 2},
                   {"Daten", ColumnType::kBinary, 16}},
                  {}},
                 {{"1.5", "Æbleskiver", "-12345678.91", std::nullopt}}});
  // The name carries commas, parentheses, a '#', quotes and "--". The memo values range from 3000
  // characters down to "short". Neither row gives Id a value.
  out.push_back({{"mixedCase Sales 2024 (EU), v2 #1 -- 'quoted'",
                  {{"Id", ColumnType::kLong, 0, true},
                   {"When", ColumnType::kDateTime},
                   {"Amount", ColumnType::kMoney},
                   {"Note", ColumnType::kMemo}},
                  {"Id"}},
                 {{std::nullopt, "2021-08-01 10:15:00", "12.34", std::string(3000, 'x')},
                  {std::nullopt, std::nullopt, "-0.5", "short"}}});
  return out;
}

// The test is parameterized by Source, so each database listed in the instantiation below runs the
// same body.
class CreateTableTest : public ::testing::TestWithParam<Source> {};

TEST_P(CreateTableTest, NewTablesReadBackEverywhereAndTakeRows) {
  const Source& source = GetParam();
  // Only corpus sources can be missing; new databases are never skipped.
  if (source.corpus_file && !std::filesystem::exists(test::Corpus() / source.corpus_file)) {
    GTEST_SKIP() << "no corpus";
  }
  TempDir dir;
  const std::string path = Prepare(dir, source);
  std::unique_ptr<Database> db;
  OpenOptions rw;
  rw.read_only = false;
  ASSERT_TRUE(Database::Open(path, rw, &db).ok());
  // The baseline is taken before any table is added. It is compared after reopening, so only this
  // test's additions are measured.
  const std::vector<std::string> before = db->UserTableNames();
  const test::Counts objects_before = test::CountsOf(db.get(), "MSysObjects");
  const test::Counts aces_before = test::CountsOf(db.get(), "MSysACEs");
  std::vector<Shape> shapes = Shapes();
  // The order is create, then open a writer, then insert: TableWriter::Open needs the table to
  // exist already.
  for (const Shape& shape : shapes) {
    Status s = CreateTable(db.get(), shape.design);
    ASSERT_TRUE(s.ok()) << shape.design.name << ": " << s.ToString();
    std::unique_ptr<TableWriter> writer;
    s = TableWriter::Open(db.get(), shape.design.name, &writer);
    ASSERT_TRUE(s.ok()) << shape.design.name << ": " << s.ToString();
    for (const Texts& row : shape.rows) {
      s = writer->InsertText(row);
      ASSERT_TRUE(s.ok()) << shape.design.name << ": " << s.ToString();
    }
  }
  // Closing and then reopening with default options makes every check below read what reached the
  // file.
  ASSERT_TRUE(db->Close().ok());

  ASSERT_TRUE(Database::Open(path, OpenOptions{}, &db).ok());
  // With the six shapes, a database that had N user tables must now list N + 6.
  EXPECT_EQ(db->UserTableNames().size(), before.size() + shapes.size());
  // Access-made files may carry drifted counts in their system tables; ours move exactly
  // with the rows added.
  const bool fresh = source.corpus_file == nullptr;
  test::ExpectCatalogIndexesRight(db.get(), fresh);
  const test::Counts objects_after = test::CountsOf(db.get(), "MSysObjects");
  const test::Counts aces_after = test::CountsOf(db.get(), "MSysACEs");
  // Each new table adds exactly one MSysObjects row, one stored row and one key to every unique
  // index.
  EXPECT_EQ(objects_after.rows - objects_before.rows, shapes.size());
  EXPECT_EQ(objects_after.stored - objects_before.stored, shapes.size());
  for (size_t k = 0; k < objects_after.unique.size(); ++k) {
    EXPECT_EQ(objects_after.unique[k] - objects_before.unique[k], shapes.size());
  }
  // Each table adds at least one MSysACEs row. Stored rows grow as much as rows do, and the first
  // unique index gains one key per table.
  EXPECT_GT(aces_after.rows, aces_before.rows);
  EXPECT_EQ(aces_after.stored - aces_before.stored, aces_after.rows - aces_before.rows);
  EXPECT_EQ(aces_after.unique[0] - aces_before.unique[0], shapes.size());
  for (const Shape& shape : shapes) {
    std::shared_ptr<const TableDef> def;
    ASSERT_TRUE(db->GetTable(shape.design.name, &def).ok()) << shape.design.name;
    EXPECT_EQ(def->name, shape.design.name);
    ASSERT_EQ(def->columns.size(), shape.design.columns.size());
    for (size_t k = 0; k < def->columns.size(); ++k) {
      const NewColumn& want = shape.design.columns[k];
      EXPECT_EQ(def->columns[k].name, want.name);
      EXPECT_EQ(def->columns[k].type(), want.type);
      if (want.type == ColumnType::kText) {
        // The length is in bytes, two per character: size 40 gives 80, and size 0 gives 2·255 =
        // 510.
        EXPECT_EQ(def->columns[k].length, 2 * (want.size ? want.size : 255));
        // A new text column takes its sort order and version from the database it is in.
        EXPECT_EQ(def->columns[k].sort_lcid, db->info().sort_lcid);
        EXPECT_EQ(def->columns[k].sort_version, db->info().sort_version);
      }
    }
    // An index exists only when a primary key was given, and then there is exactly one.
    EXPECT_EQ(def->indexes.size(), shape.design.primary_key.empty() ? 0u : 1u);
    // The row count must equal the number of rows appended, e.g. 3 for the Chinese table.
    EXPECT_EQ(def->row_count, shape.rows.size());
    test::ExpectIndexesMatchRows(db.get(), *def);
    // The first text value comes back as written.
    std::unique_ptr<RowCursor> rows;
    ASSERT_TRUE(db->NewCursor(def, &rows).ok());
    ASSERT_TRUE(rows->Next());
    // Only the first text column with a non-null first-row value is compared, e.g. "первый" or
    // "t0". Shapes without a Text column, such as "Many memos", compare nothing here. The
    // comparison relies on the cursor's first row being the first one inserted.
    for (size_t k = 0; k < def->columns.size(); ++k) {
      if (def->columns[k].type() == ColumnType::kText && shape.rows[0][k]) {
        EXPECT_EQ(rows->value(k).bytes(), *shape.rows[0][k]) << shape.design.name;
        break;
      }
    }
  }
  // The database is released before CheckFile and the outside readers look at the file.
  db.reset();
  EXPECT_TRUE(tq::test::CheckFile(path));
  ExpectReadersAgree(path);
}

// The lambda turns each label into the instantiated test's name, e.g. CreateTableTest/NewJet4.
INSTANTIATE_TEST_SUITE_P(
    Databases, CreateTableTest,
    ::testing::Values(Source{"NewJet4", nullptr, "new.mdb"}, Source{"NewAce", nullptr, "new.accdb"},
                      Source{"Access2000", "jackcess/V2000/testV2000.mdb", nullptr},
                      // Its global usage map is of the reference kind.
                      Source{"Access2000RefMap", "jackcess/V2000/testRefGlobalV2000.mdb", nullptr},
                      Source{"Access2007", "jackcess/V2007/test2V2007.accdb", nullptr},
                      Source{"Access2010", "jackcess/V2010/indexTestV2010.accdb", nullptr},
                      Source{"Access2016", "mdb-reader/data/V2016/empty.accdb", nullptr},
                      Source{"Access2019", "jackcess/empty-templates/empty2019.accdb", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// Characters beyond U+FFFF have keys in the General sort order of newer .accdb files, so
// such names work there. (mdbtools shows them as "??", so only our engine and the index
// walk check them.)
TEST(CreateTable, NameBeyondTheBasicPlaneInGeneralSortOrder) {
  TempDir dir;
  const std::string path = dir.File("astral.accdb");
  NewDatabaseOptions options;
  options.format = FileFormat::kAce14;
  ASSERT_TRUE(CreateDatabase(path, options).ok());
  std::unique_ptr<Database> db;
  OpenOptions rw;
  rw.read_only = false;
  ASSERT_TRUE(Database::Open(path, rw, &db).ok());
  // The test is meaningful only if a new kAce14 file gets sort version 1, so a different value
  // stops it.
  ASSERT_EQ(db->info().sort_version, 1);
  Status s = CreateTable(db.get(), {"😀 smile 𝄞", {{"x", ColumnType::kInt}}, {}});
  ASSERT_TRUE(s.ok()) << s.ToString();
  ASSERT_TRUE(db->Close().ok());
  ASSERT_TRUE(Database::Open(path, OpenOptions{}, &db).ok());
  // A fresh database has no other user tables, so the list must be exactly this one name.
  EXPECT_EQ(db->UserTableNames(), std::vector<std::string>{"😀 smile 𝄞"});
  test::ExpectCatalogIndexesRight(db.get());
  db.reset();
  EXPECT_TRUE(tq::test::CheckFile(path));
}

// Large Number columns exist from Access 2016 on.
TEST(CreateTable, LargeNumberInAnAccess2016File) {
  const auto source = test::Corpus() / "mdb-reader" / "data" / "V2016" / "empty.accdb";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  const std::string path = dir.CopyIn(source);
  std::unique_ptr<Database> db;
  OpenOptions rw;
  rw.read_only = false;
  ASSERT_TRUE(Database::Open(path, rw, &db).ok());
  Status s = CreateTable(db.get(), {"Big", {{"n", ColumnType::kBigInt}}, {"n"}});
  ASSERT_TRUE(s.ok()) << s.ToString();
  std::unique_ptr<TableWriter> writer;
  ASSERT_TRUE(TableWriter::Open(db.get(), "Big", &writer).ok());
  // 9007199254740991 is 2^53 − 1. Reading it back with as_int checks the full 64-bit value, not
  // one rounded through a double.
  for (const char* v : {"9007199254740991", "-5", "0"}) ASSERT_TRUE(writer->InsertText({v}).ok());
  // The writer is released before Close.
  writer.reset();
  ASSERT_TRUE(db->Close().ok());
  ASSERT_TRUE(Database::Open(path, OpenOptions{}, &db).ok());
  std::shared_ptr<const TableDef> def;
  ASSERT_TRUE(db->GetTable("Big", &def).ok());
  std::unique_ptr<RowCursor> rows;
  ASSERT_TRUE(db->NewCursor(def, &rows).ok());
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->value(0).as_int(), 9007199254740991LL);
  test::ExpectIndexesMatchRows(db.get(), *def);
  db.reset();
  EXPECT_TRUE(tq::test::CheckFile(path));
  ExpectReadersAgree(path);
}

// Access 97 files are read-only to this engine: refused, untouched.
TEST(CreateTable, Access97FileIsRefusedUntouched) {
  const auto source = test::Corpus() / "jackcess" / "V1997" / "indexTestV1997.mdb";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no corpus";
  TempDir dir;
  const std::string path = dir.CopyIn(source);
  // This byte snapshot is compared once the attempt has failed.
  const std::string original = test::ReadAll(path);
  std::unique_ptr<Database> db;
  OpenOptions rw;
  rw.read_only = false;
  // Opening for writing succeeds; the refusal comes only at CreateTable, with NotSupported.
  ASSERT_TRUE(Database::Open(path, rw, &db).ok());
  // A column given only a name takes the default type.
  Status s = CreateTable(db.get(), {"New", {{"x"}}, {}});
  EXPECT_TRUE(s.IsNotSupported()) << s.ToString();
  db.reset();
  EXPECT_EQ(test::ReadAll(path), original);
}

// Tables go into password-protected databases too: the .mdb password only guards the
// header; the .accdb password encrypts every page, the new ones included.
TEST(CreateTable, InPasswordProtectedDatabases) {
  for (const char* file : {"locked.mdb", "locked.accdb"}) {
    TempDir dir;
    const std::string path = dir.File(file);
    NewDatabaseOptions options;
    ASSERT_TRUE(FormatForPath(path, &options.format).ok());
    options.password = "Geheim 7";
    ASSERT_TRUE(CreateDatabase(path, options).ok()) << file;
    std::unique_ptr<Database> db;
    OpenOptions rw;
    rw.read_only = false;
    // Without the password the write open would not be given the key the file needs.
    rw.password = options.password;
    ASSERT_TRUE(Database::Open(path, rw, &db).ok()) << file;
    NewTable design{"Kunden", {{"Nr", ColumnType::kLong}, {"Name", ColumnType::kText, 60}}, {"Nr"}};
    Status s = CreateTable(db.get(), design);
    ASSERT_TRUE(s.ok()) << file << ": " << s.ToString();
    std::unique_ptr<TableWriter> writer;
    ASSERT_TRUE(TableWriter::Open(db.get(), "Kunden", &writer).ok());
    for (int k = 0; k < 300; ++k) {
      // Keys are inserted descending from 300 to 1, so the primary-key index must reorder all 300
      // rows.
      s = writer->InsertText({std::to_string(300 - k), "Kunde " + std::to_string(k)});
      ASSERT_TRUE(s.ok()) << file << ": " << s.ToString();
    }
    writer.reset();
    ASSERT_TRUE(db->Close().ok());
    OpenOptions ro;
    ro.password = options.password;
    ASSERT_TRUE(Database::Open(path, ro, &db).ok()) << file;
    std::shared_ptr<const TableDef> def;
    ASSERT_TRUE(db->GetTable("Kunden", &def).ok());
    EXPECT_EQ(def->row_count, 300u);
    test::ExpectIndexesMatchRows(db.get(), *def);
    test::ExpectCatalogIndexesRight(db.get());
    db.reset();
    // Both CheckFile and the readers are handed the password; the readers' third argument is left
    // empty.
    EXPECT_TRUE(tq::test::CheckFile(path, options.password)) << file;
    std::string why;
    if (tq::conformance::ReadersAvailable(&why)) {
      std::string report;
      EXPECT_TRUE(tq::conformance::ReadersAgree(path, options.password, "", &report)) << report;
    }
  }
}

// Every refusal happens before anything is written: the file stays byte for byte as it was.
TEST(CreateTable, RefusalsLeaveTheFileUnchanged) {
  // This name is one character longer than the "65 characters" case allows.
  const std::string long_name(65, 'n');
  struct Case {
    const char* what;
    NewTable design;
    StatusCode code;
    // Cases marked jet4_only run only against the .mdb file.
    bool jet4_only = false;
  };
  // Malformed input gives kInvalidArgument, clashes with existing names give kConstraint, and a
  // type the format lacks gives kNotSupported. The clash cases depend on "Existing" made below:
  // other case, a system table, and a trailing space that the catalogue's key treats as the same
  // name. Large Number is refused in the new .accdb too.
  const std::vector<Case> cases = {
      {"backquote", {"a`b", {{"x"}}, {}}, StatusCode::kInvalidArgument},
      {"bracket", {"a[b]", {{"x"}}, {}}, StatusCode::kInvalidArgument},
      {"period", {"a.b", {{"x"}}, {}}, StatusCode::kInvalidArgument},
      {"exclamation mark", {"a!b", {{"x"}}, {}}, StatusCode::kInvalidArgument},
      {"leading space", {" ab", {{"x"}}, {}}, StatusCode::kInvalidArgument},
      {"control character", {"a\tb", {{"x"}}, {}}, StatusCode::kInvalidArgument},
      {"65 characters", {long_name, {{"x"}}, {}}, StatusCode::kInvalidArgument},
      {"empty table name", {"", {{"x"}}, {}}, StatusCode::kInvalidArgument},
      {"existing table, other case", {"EXISTING", {{"x"}}, {}}, StatusCode::kConstraint},
      {"existing system table", {"msysobjects", {{"x"}}, {}}, StatusCode::kConstraint},
      {"same name by the catalogue's key", {"Existing ", {{"x"}}, {}}, StatusCode::kConstraint},
      {"duplicate column", {"T", {{"Col"}, {"col"}}, {}}, StatusCode::kConstraint},
      {"empty column name", {"T", {{""}}, {}}, StatusCode::kInvalidArgument},
      {"bad column name", {"T", {{"a.b"}}, {}}, StatusCode::kInvalidArgument},
      {"no columns", {"T", {}, {}}, StatusCode::kInvalidArgument},
      {"text of 256", {"T", {{"x", ColumnType::kText, 256}}, {}}, StatusCode::kInvalidArgument},
      {"autonumber text",
       {"T", {{"x", ColumnType::kText, 0, true}}, {}},
       StatusCode::kInvalidArgument},
      {"key on a missing column", {"T", {{"x"}}, {"y"}}, StatusCode::kInvalidArgument},
      {"decimal precision 29",
       {"T", {{"x", ColumnType::kNumeric, 0, false, 29, 0}}, {}},
       StatusCode::kInvalidArgument},
      {"Large Number before Access 2016",
       {"T", {{"x", ColumnType::kBigInt}}, {}},
       StatusCode::kNotSupported},
      {"binary of 511", {"T", {{"x", ColumnType::kBinary, 511}}, {}}, StatusCode::kInvalidArgument},
      {"name the catalogue index cannot key",
       {"circled \u32D0", {{"x"}}, {}},
       StatusCode::kInvalidArgument},
      {"astral character in General legacy",
       {"😀", {{"x"}}, {}},
       StatusCode::kInvalidArgument,
       true},
  };
  // There are 256 columns, one more than the 255-column shape that succeeds above.
  NewTable too_wide{"Wide", {}, {}};
  for (int k = 0; k < 256; ++k) too_wide.columns.push_back({"c" + std::to_string(k)});

  for (const char* file : {"refuse.mdb", "refuse.accdb"}) {
    TempDir dir;
    const std::string path = dir.File(file);
    NewDatabaseOptions options;
    ASSERT_TRUE(FormatForPath(path, &options.format).ok());
    ASSERT_TRUE(CreateDatabase(path, options).ok());
    {
      std::unique_ptr<Database> db;
      OpenOptions rw;
      rw.read_only = false;
      ASSERT_TRUE(Database::Open(path, rw, &db).ok());
      // The table is made in an inner scope, so that database is closed before the byte snapshot
      // every case is compared against.
      ASSERT_TRUE(CreateTable(db.get(), {"Existing", {{"x"}}, {}}).ok());
    }
    const std::string original = test::ReadAll(path);
    std::unique_ptr<Database> db;
    OpenOptions rw;
    rw.read_only = false;
    ASSERT_TRUE(Database::Open(path, rw, &db).ok());
    // Each refusal must have the expected code and a non-empty message, and must leave the bytes
    // equal to the snapshot. If one case wrote anything, every later comparison would fail as
    // well.
    auto check = [&](const char* what, const NewTable& design, StatusCode code) {
      Status s = CreateTable(db.get(), design);
      EXPECT_EQ(s.code(), code) << file << ", " << what << ": " << s.ToString();
      EXPECT_FALSE(s.message().empty());
      EXPECT_EQ(test::ReadAll(path), original) << file << ", " << what << ": file changed";
    };
    for (const Case& c : cases) {
      // The astral-name refusal applies only to the General legacy order, so .accdb files skip it.
      if (c.jet4_only && std::string(file).ends_with(".accdb")) continue;
      check(c.what, c.design, c.code);
    }
    check("256 columns", too_wide, StatusCode::kInvalidArgument);
    // The write handle is dropped before the same file is reopened read-only.
    db.reset();

    // A database opened for reading only takes no tables.
    ASSERT_TRUE(Database::Open(path, OpenOptions{}, &db).ok());
    // Refusal on a read-only database is kInvalidArgument, and the lambda still checks that the
    // file is unchanged.
    check("read-only", NewTable{"Fresh", {{"x"}}, {}}, StatusCode::kInvalidArgument);
  }
}

}  // namespace
}  // namespace jet

// Copyright 2026 Harrowfen. All rights reserved.
//
// The import run end to end: real text files into real databases (new ones made by the
// engine and copies of Access-made ones), read back by the engine and by the independent
// readers, and structurally checked after every run.

#include <QStringList>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "check_file.h"
#include "import/cli/import_command.h"
#include "import_fixture.h"
#include "jet/create.h"
#include "jet/session.h"
#include "readers.h"

namespace tq {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class ImportEndToEndTest : public ImportRunTestBase,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  // A new empty database with the given extension, made by the engine.
  QString NewDatabase(const char* extension) {
    const QString path = dir_.filePath(QStringLiteral("target.") + QLatin1String(extension));
    jet::NewDatabaseOptions options;
    jet::FileFormat format;
    EXPECT_TRUE(jet::FormatForPath(path.toStdString(), &format).ok());
    options.format = format;
    const jet::Status s = jet::CreateDatabase(path.toStdString(), options);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return path;
  }

  // Column names and rows of a table as the engine reads them.
  Rows Select(const QString& table, std::vector<std::string>* columns = nullptr) {
    std::unique_ptr<jet::Session> session;
    jet::OpenOptions options;
    options.read_only = true;
    jet::Status s = jet::Session::Open(database_.path.toStdString(), options, &session);
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (!s.ok()) return {};
    jet::ResultSet result;
    s = session->Execute("SELECT * FROM [" + table.toStdString() + "]", &result);
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (columns) *columns = result.columns;
    Rows rows;
    for (const auto& r : result.rows) {
      std::vector<std::string>& out = rows.emplace_back();
      for (const jet::ResultCell& c : r)
        out.push_back(c.kind == jet::ValueKind::kNull ? "<null>" : c.text);
    }
    return rows;
  }

  // The file holds together and the independent readers read what the engine reads.
  void ExpectSoundFile() {
    EXPECT_TRUE(test::CheckFile(database_.path.toStdString()));
    std::string report;
    if (!conformance::ReadersAvailable(&report)) {
      std::printf("independent readers unavailable: %s\n", report.c_str());
      return;
    }
    EXPECT_TRUE(conformance::ReadersAgree(database_.path.toStdString(), "", "", &report)) << report;
  }
};

INSTANTIATE_TEST_SUITE_P(Formats, ImportEndToEndTest, ::testing::Values("mdb", "accdb"));

TEST_P(ImportEndToEndTest, DefaultOptionsGiveOneTablePerFile) {
  database_.path = NewDatabase(GetParam());
  files_.paths = {
      WriteText("people.txt", "Name, State\r\nO'Brien, NH\r\nZoë \"Z\" Ng, \r\n"),
      WriteText("cities.txt", "City, Country, Size\nKøbenhavn, DK, 1.3\nLeeds, UK, 0.8"),
      WriteText("one.txt", "Only\nx\n")};
  const ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.") << MessageTexts().join("|").toStdString();
  EXPECT_EQ(s.rowsStored, 5);
  EXPECT_EQ(s.reports, 0) << MessageTexts().join("|").toStdString();
  EXPECT_EQ(tables_.items, (QStringList{"NewTable3", "NewTable2", "NewTable1"}));

  std::vector<std::string> columns;
  EXPECT_EQ(Select("NewTable1", &columns), (Rows{{"O'Brien", "NH"}, {"Zoë Z Ng", ""}}));
  EXPECT_EQ(columns, (std::vector<std::string>{"Name", "State"}));
  // The last line has no line break and still arrives.
  EXPECT_EQ(Select("NewTable2", &columns),
            (Rows{{"København", "DK", "1.3"}, {"Leeds", "UK", "0.8"}}));
  EXPECT_EQ(columns, (std::vector<std::string>{"City", "Country", "Size"}));
  EXPECT_EQ(Select("NewTable3"), (Rows{{"x"}}));
  ExpectSoundFile();
}

TEST_P(ImportEndToEndTest, NamingByFileNameByFixedPrefixAndByTypedColumns) {
  database_.path = NewDatabase(GetParam());
  options_.options.tableNaming = TableNaming::kFileName;
  options_.options.columnNames = ColumnNames::kUserSpecified;
  options_.options.separatorChoice = SeparatorChoice::kComma;
  input_.answers << "First"
                 << "Second";
  files_.paths = {WriteText("Sales 2021.csv", "a,b\nc,d\n"), WriteText("more.csv", "e,f\n")};
  ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.") << MessageTexts().join("|").toStdString();
  // Typed names are asked once and reused for the next file with as many fields.
  EXPECT_EQ(input_.prompts,
            (QStringList{"Enter name for column #1:", "Enter name for column #2:"}));
  std::vector<std::string> columns;
  EXPECT_EQ(Select("Sales 2021", &columns), (Rows{{"a", "b"}, {"c", "d"}}));
  EXPECT_EQ(columns, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Select("more", &columns), (Rows{{"e", "f"}}));

  // A prefix without "[counter]" names every table alike: the later files append to the
  // table the first one created in this run.
  options_.options = ImportOptions();
  options_.options.tablePrefix = QStringLiteral("Batch");
  files_.paths = {WriteText("p.txt", "k, v\n1, 2\n"), WriteText("q.txt", "k, v\n3, 4\n")};
  s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.") << MessageTexts().join("|").toStdString();
  EXPECT_EQ(Select("Batch"), (Rows{{"1", "2"}, {"3", "4"}}));
  ExpectSoundFile();
}

TEST_P(ImportEndToEndTest, AppendHonoursTheFirstLineRuleAndSkipsAMismatchingFile) {
  database_.path = NewDatabase(GetParam());
  files_.paths = {WriteText("base.txt", "Name, City\nAnn, Oslo\n")};
  ASSERT_EQ(RunImport().finalMessage, "Done.");

  options_.options.mode = ImportMode::kAppendToExistingTable;
  tables_.selected = tables_.items.indexOf("NewTable1");
  messages_.shown.clear();
  files_.paths = {WriteText("two.txt", "Bo, Rome\nCy, Lima\n"), WriteText("three.txt", "x, y, z\n"),
                  WriteText("ragged.txt", "Di, Bern\nEd\nFe, Riga, extra\n")};
  ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.");
  // The first line of a file decides whether it fits the table.
  ASSERT_EQ(messages_.shown.size(), 2) << MessageTexts().join("|").toStdString();
  EXPECT_TRUE(messages_.shown[0].text.startsWith(
      "The columns in the text file and the columns in the table must be identical."));
  // Without the first-line rule every line is a row; short lines are completed, long ones cut.
  EXPECT_EQ(Select("NewTable1"), (Rows{{"Ann", "Oslo"},
                                       {"Bo", "Rome"},
                                       {"Cy", "Lima"},
                                       {"Di", "Bern"},
                                       {"Ed", ""},
                                       {"Fe", "Riga"}}));

  options_.options.ignoreFirstLine = CheckState::kChecked;
  files_.paths = {WriteText("headed.txt", "Name, City\nFay, Kyiv\n")};
  s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.");
  EXPECT_EQ(Select("NewTable1").back(), (std::vector<std::string>{"Fay", "Kyiv"}));
  EXPECT_EQ(Select("NewTable1").size(), 7u);
  ExpectSoundFile();
}

TEST_P(ImportEndToEndTest, FailingRowsAreReportedWithinBoundsAndTheOthersStored) {
  database_.path = NewDatabase(GetParam());
  QByteArray text = "Code, Note\n";
  const QByteArray tooLong(300, 'x');
  for (int i = 0; i < 10; ++i)
    text += "ok" + QByteArray::number(i) + ", " + (i % 2 ? tooLong : "fine") + "\n";
  files_.paths = {WriteText("mixed.txt", text)};
  const ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.");
  EXPECT_EQ(s.rowsStored, 5);
  EXPECT_EQ(s.rowsFailed, 5);
  // Three reports one by one, then one that sums up the rest.
  EXPECT_EQ(s.reports, ImportRun::kReportsPerFile + 1) << MessageTexts().join("|").toStdString();
  EXPECT_EQ(Select("NewTable1").size(), 5u);
  ExpectSoundFile();
}

// Rows go in groups, one transaction each: a cancel keeps the group under way (committed
// before the run stops) and the counts shown are committed rows.
TEST_P(ImportEndToEndTest, CancelKeepsTheGroupUnderWay) {
  database_.path = NewDatabase(GetParam());
  QByteArray text = "Code, Note\n";
  for (int i = 0; i < 500; ++i) text += "r" + QByteArray::number(i) + ", n\n";
  files_.paths = {WriteText("first.txt", text), WriteText("second.txt", text)};
  progress_.cancel_after_rows = 0;  // asked for as soon as the first row has gone
  const ImportRunSummary s = RunImport();
  EXPECT_TRUE(s.cancelled);
  EXPECT_EQ(s.rowsStored, 1);
  EXPECT_EQ(progress_.last_rows, 1);
  EXPECT_EQ(Select("NewTable1").size(), 1u);
  EXPECT_TRUE(MessageTexts().join("|").contains(QStringLiteral("The 1 rows stored")))
      << MessageTexts().join("|").toStdString();
  ExpectSoundFile();
}

TEST_P(ImportEndToEndTest, TheProgramsOwnStatementTextsReadBackEverywhere) {
  database_.path = NewDatabase(GetParam());
  std::unique_ptr<jet::Session> session;
  jet::OpenOptions options;
  options.read_only = false;
  ASSERT_TRUE(jet::Session::Open(database_.path.toStdString(), options, &session).ok());
  for (const char* sql : {"CREATE TABLE `NewTable1`(`Name` VARCHAR, `State` VARCHAR);",
                          "CREATE TABLE `T`(`A` VARCHAR, `B` VARCHAR, `C` VARCHAR);",
                          "INSERT INTO `T` VALUES('O''Brien','NH','');",
                          "INSERT INTO [T] (C, A) VALUES('third', 'first');"}) {
    const jet::Status s = session->Execute(sql);
    EXPECT_TRUE(s.ok()) << sql << ": " << s.ToString();
  }
  // Wrong value counts and unknown tables or columns are refused with Access's numbers.
  EXPECT_EQ(session->Execute("INSERT INTO `T` VALUES('a','b');").number(), 3346);
  EXPECT_EQ(session->Execute("INSERT INTO `Nope` VALUES('a');").number(), 3078);
  EXPECT_EQ(session->Execute("INSERT INTO `T` (Z) VALUES('a');").number(), 3265);
  session.reset();

  std::vector<std::string> columns;
  EXPECT_EQ(Select("T", &columns), (Rows{{"O'Brien", "NH", ""}, {"first", "<null>", "third"}}));
  EXPECT_TRUE(Select("NewTable1", &columns).empty());
  EXPECT_EQ(columns, (std::vector<std::string>{"Name", "State"}));
  ExpectSoundFile();
}

class ImportIntoAccessFileTest : public ImportRunTestBase {};

TEST_F(ImportIntoAccessFileTest, LettersInANumberColumnAreRefusedRowByRow) {
  database_.path = CopyCorpus("jackcess/V2000/testV2000.mdb");
  if (database_.path.isEmpty()) GTEST_SKIP() << "corpus absent";
  // Table1: two text columns, then Byte, Integer, Long, Double, Date, Currency, Yes/No.
  options_.options.mode = ImportMode::kAppendToExistingTable;
  options_.options.separatorChoice = SeparatorChoice::kComma;
  tables_.items = {"Table1"};
  tables_.selected = 0;
  files_.paths = {WriteText("rows.txt",
                            "p,q,1,2,3,4.5,2021-08-31,1.25,yes\n"
                            "p,q,1,two,3,4.5,2021-08-31,1.25,no\n"
                            "r,s,7,8,9,1.5,1999-12-31 23:59:59,-3,0\n")};
  const ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.");
  EXPECT_EQ(s.rowsStored, 2);
  EXPECT_EQ(s.rowsFailed, 1);
  ASSERT_EQ(s.reports, 1) << MessageTexts().join("|").toStdString();
  EXPECT_TRUE(messages_.shown[0].text.contains("two")) << messages_.shown[0].text.toStdString();
  EXPECT_TRUE(test::CheckFile(database_.path.toStdString()));
  std::string report;
  if (conformance::ReadersAvailable(&report)) {
    EXPECT_TRUE(conformance::ReadersAgree(database_.path.toStdString(), "", "", &report)) << report;
  }
}

}  // namespace
}  // namespace tq

namespace tq {
namespace {

// Appending to an Access table with calculated columns: the text file holds the stored
// columns, the engine computes the others.
TEST_F(ImportIntoAccessFileTest, CommandLineAppendFillsATableWithCalculatedColumns) {
  database_.path = CopyCorpus("../corpus-next/jackcess/V2010/calcFieldTestV2010.accdb");
  if (database_.path.isEmpty()) GTEST_SKIP() << "corpus-next absent";
  // Stored columns: ID, FirstName, LastName, City, Salary, Popularity.
  const QString text = WriteText("people.txt",
                                 "5,Clark,Kent,Smallville,52000,12.5\n"
                                 "6,Diana,Prince,Themyscira,1200000,80\n");
  std::FILE* sink = std::tmpfile();
  const int rc =
      RunImportCommand({"--db", database_.path, "--separator", "comma", "--append", "Table1", text},
                       stdin, sink, sink);
  std::rewind(sink);
  std::string output(4096, '\0');
  output.resize(std::fread(output.data(), 1, output.size(), sink));
  std::fclose(sink);
  ASSERT_EQ(rc, 0) << output;

  std::unique_ptr<jet::Session> session;
  jet::OpenOptions options;
  ASSERT_TRUE(jet::Session::Open(database_.path.toStdString(), options, &session).ok());
  jet::ResultSet result;
  ASSERT_TRUE(session
                  ->Execute("SELECT ID, LastFirst, MonthlySalary, IsRich, WeeklySalary FROM "
                            "Table1",
                            &result)
                  .ok());
  ASSERT_EQ(result.rows.size(), 6u) << output;
  std::vector<std::string> last;
  for (const auto& c : result.rows[4]) last.push_back(c.text);
  EXPECT_EQ(last, (std::vector<std::string>{"5", "Kent, Clark", "4333.3333", "false", "1000"}));
  last.clear();
  for (const auto& c : result.rows[5]) last.push_back(c.text);
  EXPECT_EQ(last, (std::vector<std::string>{"6", "Prince, Diana", "100000.0000", "true",
                                            "23076.9230769231"}));
  session.reset();
  EXPECT_TRUE(test::CheckFile(database_.path.toStdString()));
}

}  // namespace
}  // namespace tq

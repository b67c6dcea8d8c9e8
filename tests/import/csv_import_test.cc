// Copyright 2026 Harrowfen. All rights reserved.
//
// Quoted fields and detected column types through the whole import: the run with its
// scripted window, and the command-line program as a child process, into real databases
// read back by the engine and by the independent readers.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "check_file.h"
#include "jet/session.h"
#include "import_fixture.h"
#include "jet/create.h"
#include "readers.h"

namespace tq {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Columns = std::vector<std::string>;

// One quoted-CSV case: the raw bytes written to the file, how to split them, and the columns and
// rows the table must hold afterwards.
struct CsvCase {
  const char* name;  // also the file's and so the table's name
  QByteArray bytes;
  const char* separator;  // "comma", "comma-space" or an "Other" text
  Columns columns;
  Rows rows;
  int openQuoteLine = 0;  // the line a report names, 0 when none is expected
};

const CsvCase kCsvCases[] = {
    {"separators",
     "Name,Address,City\r\n\"Smith, John\",\"12 Main St, Apt 4\",Boston\r\n",
     "comma",
     {"Name", "Address", "City"},
     {{"Smith, John", "12 Main St, Apt 4", "Boston"}}},
    {"doubled",
     "Title,Note\n\"The \"\"Best\"\" one\",\"\"\"\"\n",
     "comma",
     {"Title", "Note"},
     {{"The \"Best\" one", "\""}}},
    {"breaks",
     "A,B\r\n\"line 1\r\nline 2\",b\r\n\"x\ny\",\"\n\"\n",
     "comma",
     {"A", "B"},
     {{"line 1\r\nline 2", "b"}, {"x\ny", "\n"}}},
    {"empties",
     "A,B,C\n\"\",,\"\"\nx,\"\",\n",
     "comma",
     {"A", "B", "C"},
     {{"", "", ""}, {"x", "", ""}}},
    {"bom", "\xEF\xBB\xBFName,Qty\r\n\"Zoë\",1\r\n", "comma", {"Name", "Qty"}, {{"Zoë", "1"}}},
    {"headers",
     "\"First Name\",\"Zip, Code\"\n\"Ann\",\"01234\"\n",
     "comma",
     {"FirstName", "ZipCode"},
     {{"Ann", "01234"}}},
    {"tabs", "H1\tH2\n\"a\tb\"\tc\n", "{TAB}", {"H1", "H2"}, {{"a\tb", "c"}}},
    {"semicolons", "A;B\n\"1;2\";3\n", ";", {"A", "B"}, {{"1;2", "3"}}},
    {"commaspace", "A, B\n\"a, b\", \"c\"\n", "comma-space", {"A", "B"}, {{"a, b", "c"}}},
    {"unbalanced", "A,B\n1,2\n\"open,3\n4,5\n", "comma", {"A", "B"}, {{"1", "2"}}, 3},
};

// Maps a case's separator word to import options: "comma" and "comma-space" pick their fixed
// choices and any other text is passed on as an Other separator; quoting is on and each table is
// named after its file.
ImportOptions CaseOptions(const CsvCase& c) {
  ImportOptions options;
  options.quotedFields = true;
  options.tableNaming = TableNaming::kFileName;
  const QString separator = QString::fromUtf8(c.separator);
  if (separator == QStringLiteral("comma")) {
    options.separatorChoice = SeparatorChoice::kComma;
  } else if (separator == QStringLiteral("comma-space")) {
    options.separatorChoice = SeparatorChoice::kCommaSpace;
  } else {
    options.separatorChoice = SeparatorChoice::kOther;
    options.otherSeparatorText = separator;
  }
  // The resolved separator depends on both the choice and the Other text, so it is derived only
  // after both are set.
  options.separator = ResolveSeparator(options.separatorChoice, options.otherSeparatorText);
  return options;
}

class CsvImportTest : public ImportRunTestBase {
 protected:
  // Creates an empty database in the format FormatForPath picks for the path; a failure is
  // recorded but the path is still returned.
  QString NewDatabase(const QString& name) {
    const QString path = dir_.filePath(name);
    jet::NewDatabaseOptions options;
    jet::FileFormat format;
    EXPECT_TRUE(jet::FormatForPath(path.toStdString(), &format).ok());
    options.format = format;
    const jet::Status s = jet::CreateDatabase(path.toStdString(), options);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return path;
  }

  // Reads a whole table back through a read-only session, turning each cell into text and a null
  // into "<null>" so that null and empty text stay distinct; if the database cannot be opened it
  // returns no rows and leaves *columns untouched.
  Rows Select(const QString& database, const QString& table, Columns* columns) {
    std::unique_ptr<jet::Session> session;
    jet::OpenOptions options;
    options.read_only = true;
    jet::Status s = jet::Session::Open(database.toStdString(), options, &session);
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (!s.ok()) return {};
    jet::ResultSet result;
    s = session->Execute("SELECT * FROM [" + table.toStdString() + "]", &result);
    EXPECT_TRUE(s.ok()) << table.toStdString() << ": " << s.ToString();
    *columns = result.columns;
    Rows rows;
    for (const auto& r : result.rows) {
      std::vector<std::string>& out = rows.emplace_back();
      for (const jet::ResultCell& cell : r) {
        out.push_back(cell.kind == jet::ValueKind::kNull ? "<null>" : cell.text);
      }
    }
    return rows;
  }

  // CheckFile runs every time; the independent readers only when they are installed, and their
  // absence prints a note instead of failing.
  void ExpectSoundFile(const QString& database) {
    EXPECT_TRUE(test::CheckFile(database.toStdString()));
    std::string report;
    if (!conformance::ReadersAvailable(&report)) {
      std::printf("independent readers unavailable: %s\n", report.c_str());
      return;
    }
    EXPECT_TRUE(conformance::ReadersAgree(database.toStdString(), "", "", &report)) << report;
  }

  // Runs tabloquill-import; returns its exit status, with what it printed in *output.
  int RunProgram(const QStringList& arguments, QString* output, const QString& lang = "C.UTF-8") {
    // LANG and LC_ALL are both set so the child reads dates and numbers in the given locale
    // whatever the test machine uses.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), lang);
    environment.insert(QStringLiteral("LC_ALL"), lang);
    program.setProcessEnvironment(environment);
    // Merged channels put stderr into the same output, so reports written there can be searched
    // too.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TQ_IMPORT_PROGRAM), arguments);
    EXPECT_TRUE(program.waitForFinished(120000));
    *output = QString::fromUtf8(program.readAll());
    // A crash yields -1 so it cannot be mistaken for an ordinary exit code.
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  }

  void ExpectCase(const CsvCase& c, const QString& database, const QString& how) {
    Columns columns;
    EXPECT_EQ(Select(database, QString::fromUtf8(c.name), &columns), c.rows)
        << how.toStdString() << ": " << c.name;
    EXPECT_EQ(columns, c.columns) << how.toStdString() << ": " << c.name;
  }
};

TEST_F(CsvImportTest, QuotedCsvCasesThroughTheRunAndTheProgram) {
  // One database per path receives every case, the run's .accdb and the program's .mdb, each case
  // adding its own tables.
  database_.path = NewDatabase(QStringLiteral("run.accdb"));
  const QString programDatabase = NewDatabase(QStringLiteral("program.mdb"));
  for (const CsvCase& c : kCsvCases) {
    const QString file = WriteText(QString::fromUtf8(c.name) + QStringLiteral(".csv"), c.bytes);
    // A file after each case shows that the run goes on.
    const QString next = WriteText(QString::fromUtf8(c.name) + QStringLiteral("_next.csv"),
                                   QByteArray("K\n\"v\"\n"));

    // Cleared per case so MessageTexts holds only this case's reports.
    messages_.shown.clear();
    options_.options = CaseOptions(c);
    files_.paths = {file, next};
    const ImportRunSummary s = RunImport();
    EXPECT_EQ(s.finalMessage, "Done.") << c.name;
    ExpectCase(c, database_.path, "run");
    Columns columns;
    EXPECT_EQ(Select(database_.path, QString::fromUtf8(c.name) + QStringLiteral("_next"), &columns),
              (Rows{{"v"}}))
        << c.name;
    const QStringList texts = MessageTexts();
    // Clean cases must give no report; the unbalanced case exactly one, naming the file and the
    // line where the open quote starts.
    if (c.openQuoteLine == 0) {
      EXPECT_EQ(s.reports, 0) << c.name << ": " << texts.join("|").toStdString();
    } else {
      EXPECT_EQ(s.reports, 1) << c.name << ": " << texts.join("|").toStdString();
      ASSERT_FALSE(texts.isEmpty());
      EXPECT_TRUE(texts.first().contains(file)) << texts.first().toStdString();
      EXPECT_TRUE(texts.first().contains(QStringLiteral("on line %1 ").arg(c.openQuoteLine)))
          << texts.first().toStdString();
    }

    QString output;
    const int status = RunProgram({"--db", programDatabase, "--quoted", "--filename-tables",
                                   "--separator", QString::fromUtf8(c.separator), file, next},
                                  &output);
    // The exit status is checked only for clean cases; the unbalanced one may end nonzero, but its
    // rows before the open quote must still be stored.
    if (c.openQuoteLine == 0) {
      EXPECT_EQ(status, 0) << c.name << ": " << output.toStdString();
    }
    ExpectCase(c, programDatabase, "program");
    if (c.openQuoteLine != 0) {
      EXPECT_TRUE(output.contains(QStringLiteral("on line %1 ").arg(c.openQuoteLine)))
          << output.toStdString();
    }
  }
  ExpectSoundFile(database_.path);
  ExpectSoundFile(programDatabase);
}

// With quoting off, each line is cut at every comma and the quotes vanish: "Smith, John" becomes
// "Smith" and " John" with its leading space, "x""y" becomes xy, and the fourth piece, z, does not
// appear in the three-column table.
TEST_F(CsvImportTest, WithoutTheOptionLinesAreCutAsBefore) {
  database_.path = NewDatabase(QStringLiteral("plain.accdb"));
  options_.options = CaseOptions(kCsvCases[0]);
  options_.options.quotedFields = false;
  files_.paths = {WriteText("plain.csv", "A,B,C\n\"Smith, John\",\"x\"\"y\",z\n")};
  EXPECT_EQ(RunImport().finalMessage, "Done.");
  Columns columns;
  EXPECT_EQ(Select(database_.path, "plain", &columns), (Rows{{"Smith", " John", "xy"}}));
}

// Appending counts columns after quoting: a.csv's quoted comma and line break leave three fields
// that match People, while b.csv's "x,y" is one field, so it has two columns and is reported
// instead of added.
TEST_F(CsvImportTest, AppendCountsQuotedFields) {
  database_.path = NewDatabase(QStringLiteral("append.accdb"));
  {
    std::unique_ptr<jet::Session> session;
    jet::OpenOptions options;
    options.read_only = false;
    ASSERT_TRUE(jet::Session::Open(database_.path.toStdString(), options, &session).ok());
    jet::ResultSet result;
    ASSERT_TRUE(session
                    ->Execute("CREATE TABLE People (Name VARCHAR, Address VARCHAR, City "
                              "VARCHAR)",
                              &result)
                    .ok());
  }
  tables_.items = {"People"};
  tables_.selected = 0;
  options_.options = CaseOptions(kCsvCases[0]);
  options_.options.mode = ImportMode::kAppendToExistingTable;
  // The header line of a.csv is skipped, so only the Smith row reaches the table.
  options_.options.ignoreFirstLine = CheckState::kChecked;
  files_.paths = {
      WriteText("a.csv", "Name,Address,City\n\"Smith, John\",\"12 Main St,\nApt 4\",Boston\n"),
      WriteText("b.csv", "\"x,y\",z\n")};
  const ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.");
  const QStringList texts = MessageTexts();
  ASSERT_EQ(texts.size(), 2) << texts.join("|").toStdString();
  EXPECT_TRUE(
      texts[0].contains(QStringLiteral("b.csv was split by , and has 2 columns. The "
                                       "table People has 3 columns.")))
      << texts[0].toStdString();
  Columns columns;
  EXPECT_EQ(Select(database_.path, "People", &columns),
            (Rows{{"Smith, John", "12 Main St,\nApt 4", "Boston"}}));
  ExpectSoundFile(database_.path);
}

// The column types of one table as a reader's dump gives them, by column name.
std::map<std::string, std::string> DumpedTypes(const std::string& reader, const QString& database,
                                               const QString& table) {
  std::string json;
  EXPECT_TRUE(conformance::DumpWith(reader, database.toStdString(), &json)) << json;
  const QJsonDocument dump = QJsonDocument::fromJson(QByteArray::fromStdString(json));
  std::map<std::string, std::string> types;
  for (const QJsonValue t : dump.object().value(QStringLiteral("tables")).toArray()) {
    if (t.toObject().value(QStringLiteral("name")).toString() != table) continue;
    for (const QJsonValue c : t.toObject().value(QStringLiteral("columns")).toArray()) {
      types[c.toObject().value(QStringLiteral("name")).toString().toStdString()] =
          c.toObject().value(QStringLiteral("type")).toString().toStdString();
    }
  }
  EXPECT_FALSE(types.empty()) << reader << " gave no table " << table.toStdString() << ": "
                              << json.substr(0, 400);
  return types;
}

TEST_F(CsvImportTest, DetectedColumnTypesAsTheReadersSeeThem) {
  // A 300-character value makes the Story column MEMO rather than TEXT.
  const std::string longText(300, 'x');
  // Empty values become null in LONG and date columns but stay empty text in TEXT and MEMO ones;
  // Zip keeps its leading zeros as TEXT; 3000000000 exceeds 2147483647, the largest 32-bit signed
  // value, so Big becomes DOUBLE and reads back as 3e+09.
  const struct {
    const char* column;
    std::vector<std::string> values;  // three rows
    const char* type;                 // as the readers name it
    std::vector<std::string> stored;  // as the engine reads them back
  } kTypeCases[] = {
      {"Whole", {"1", "-20", "300"}, "LONG", {"1", "-20", "300"}},
      {"Decimal", {"1.5", "2", "-0.25"}, "DOUBLE", {"1.5", "2", "-0.25"}},
      {"Negative", {"-1", "-2", ""}, "LONG", {"-1", "-2", "<null>"}},
      {"Day",
       {"2024-01-31", "1999-12-31", ""},
       "SHORT_DATE_TIME",
       {"2024-01-31 00:00:00", "1999-12-31 00:00:00", "<null>"}},
      {"Moment",
       {"2024-01-31 13:05:00", "2024-02-29T08:00", "2024-03-01"},
       "SHORT_DATE_TIME",
       {"2024-01-31 13:05:00", "2024-02-29 08:00:00", "2024-03-01 00:00:00"}},
      {"Flag", {"True", "no", "YES"}, "BOOLEAN", {"true", "false", "true"}},
      {"Zip", {"00123", "02134", "123"}, "TEXT", {"00123", "02134", "123"}},
      {"Mixed", {"1", "abc", "2024-01-01"}, "TEXT", {"1", "abc", "2024-01-01"}},
      {"Story", {"short", longText, ""}, "MEMO", {"short", longText, ""}},
      {"Nothing", {"", "", ""}, "TEXT", {"", "", ""}},
      {"Big", {"3000000000", "1", "-5"}, "DOUBLE", {"3e+09", "1", "-5"}},
  };
  // Writes the header line, then the three value rows; kTypeCases[10], the last case, ends each
  // line with "\n" and every other case with ",", so adding a case means moving that index.
  QByteArray csv;
  for (const auto& c : kTypeCases)
    csv += QByteArray(c.column) + (&c == &kTypeCases[10] ? "\n" : ",");
  for (int row = 0; row < 3; ++row) {
    for (const auto& c : kTypeCases) {
      csv += QByteArray::fromStdString(c.values[row]) + (&c == &kTypeCases[10] ? "\n" : ",");
    }
  }
  const QString file = WriteText("types.csv", csv);
  // A file with only a header still creates a table, whose columns must come out as TEXT.
  const QString headerOnly = WriteText("header.csv", "A,B\n");

  database_.path = NewDatabase(QStringLiteral("types.accdb"));
  options_.options = CaseOptions(kCsvCases[0]);
  options_.options.detectTypes = true;
  files_.paths = {file, headerOnly};
  const ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.");
  EXPECT_EQ(s.reports, 0) << MessageTexts().join("|").toStdString();
  Columns columns;
  const Rows rows = Select(database_.path, "types", &columns);
  ASSERT_EQ(rows.size(), 3u);
  // rows[row][k] assumes SELECT * returns the columns in the order of kTypeCases.
  for (size_t k = 0; k < std::size(kTypeCases); ++k) {
    const auto& c = kTypeCases[k];
    for (int row = 0; row < 3; ++row) EXPECT_EQ(rows[row][k], c.stored[row]) << c.column;
  }

  // The program gives the same types, and reads dates as the locale writes them.
  const QString programDatabase = NewDatabase(QStringLiteral("types.mdb"));
  // Month-first dates that only the en_US locale reads as dates; the empty Count in the second row
  // must become null.
  const QString usDates = WriteText("usdates.csv", "When,Count\n1/31/2024,1\n12/1/2023,\n");
  QString output;
  EXPECT_EQ(RunProgram({"--db", programDatabase, "--detect-types", "--filename-tables",
                        "--separator", "comma", file, headerOnly, usDates},
                       &output, QStringLiteral("en_US.UTF-8")),
            0)
      << output.toStdString();

  std::string why;
  // The value checks above have already run, so only the type checks are skipped when the readers
  // are missing.
  if (!conformance::ReadersAvailable(&why)) GTEST_SKIP() << why;
  for (const QString& database : {database_.path, programDatabase}) {
    // Both readers must report the same types for both databases.
    for (const std::string reader : {"mdbtools", "mdb-reader"}) {
      const std::map<std::string, std::string> types = DumpedTypes(reader, database, "types");
      for (const auto& c : kTypeCases) {
        // A column a reader does not list compares as "missing" instead of failing at map lookup.
        EXPECT_EQ(types.count(c.column) ? types.at(c.column) : "missing", c.type)
            << reader << " in " << database.toStdString() << ": " << c.column;
      }
      EXPECT_EQ(DumpedTypes(reader, database, "header"),
                (std::map<std::string, std::string>{{"A", "TEXT"}, {"B", "TEXT"}}))
          << reader;
    }
    ExpectSoundFile(database);
  }
  for (const std::string reader : {"mdbtools", "mdb-reader"}) {
    EXPECT_EQ(DumpedTypes(reader, programDatabase, "usdates"),
              (std::map<std::string, std::string>{{"When", "SHORT_DATE_TIME"}, {"Count", "LONG"}}))
        << reader;
  }
  // Row 1, column 1 is the second row's empty Count, stored as null.
  EXPECT_EQ(Select(programDatabase, "usdates", &columns).at(1).at(1), "<null>");
}

}  // namespace
}  // namespace tq

// Copyright 2026 Harrowfen. All rights reserved.
//
// The command-line front end: how its flags map onto the import options, the ways it
// refuses to start, and what its exit status says about a run.

#include "import/cli/import_command.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "jet/create.h"
#include "tests/conformance/readers.h"

namespace tq {
namespace {

// Each argument list must parse and give a default ImportOptions changed only where its flags say;
// --db and the file may come before or after other flags.
TEST(ImportCommandTest, FlagsMapOntoTheWindowsOptions) {
  struct Case {
    QStringList arguments;
    ImportOptions expected;
  };
  ImportOptions defaults;  // the window's first-run choices
  ImportOptions append = defaults;
  append.mode = ImportMode::kAppendToExistingTable;
  append.appendTargetName = QStringLiteral("Orders");
  // --append takes the table name as its value and --ignore-first-line checks the box, both on one
  // options object.
  append.ignoreFirstLine = CheckState::kChecked;
  ImportOptions comma = defaults;
  comma.separatorChoice = SeparatorChoice::kComma;
  ImportOptions tab = defaults;
  // A separator that is not a named one, here "{TAB}", is kept as written under kOther.
  tab.separatorChoice = SeparatorChoice::kOther;
  tab.otherSeparatorText = QStringLiteral("{TAB}");
  ImportOptions byName = defaults;
  byName.tableNaming = TableNaming::kFileName;
  ImportOptions prefix = defaults;
  prefix.tablePrefix = QStringLiteral("Load");

  const Case cases[] = {
      {{"--db", "d.mdb", "a.txt"}, defaults},
      {{"--db", "d.mdb", "--append", "Orders", "--ignore-first-line", "a.txt"}, append},
      {{"--separator", "comma", "--db", "d.mdb", "a.txt"}, comma},
      {{"--db", "d.mdb", "--separator", "{TAB}", "a.txt"}, tab},
      {{"--db", "d.mdb", "--filename-tables", "a.txt"}, byName},
      {{"--db", "d.mdb", "--prefix", "Load", "a.txt"}, prefix},
  };
  for (const Case& c : cases) {
    ImportCommand command;
    QString error;
    ASSERT_TRUE(ParseImportCommand(c.arguments, &command, &error))
        << c.arguments.join(u' ').toStdString() << ": " << error.toStdString();
    // Compares whole option objects, so a field changed by mistake fails as well.
    EXPECT_EQ(command.options, c.expected) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(command.database, QStringLiteral("d.mdb"));
    EXPECT_EQ(command.files, QStringList{QStringLiteral("a.txt")});
  }
}

TEST(ImportCommandTest, FilesMayFollowADoubleDashAndStartWithDashes) {
  ImportCommand command;
  QString error;
  // A lone "-" after --password is taken as its value, and everything after "--" is a file even
  // when it starts with dashes.
  ASSERT_TRUE(ParseImportCommand({"--db", "d.mdb", "--password", "-", "--", "--odd.txt", "b.txt"},
                                 &command, &error));
  EXPECT_EQ(command.files, (QStringList{"--odd.txt", "b.txt"}));
  EXPECT_EQ(command.password, QStringLiteral("-"));
}

TEST(ImportCommandTest, UsageErrorsExplainThemselves) {
  const QStringList cases[] = {
      {"a.txt"},                                                         // no database
      {"--db", "d.mdb"},                                                 // no files
      {"--db", "d.mdb", "--prefix"},                                     // value missing
      {"--db", "d.mdb", "--colour", "red", "a.txt"},                     // unknown flag
      {"--db", "d.mdb", "--prefix", "P", "--filename-tables", "a.txt"},  // both namings
  };
  for (const QStringList& arguments : cases) {
    ImportCommand command;
    QString error;
    // Each list fails to parse with a non-empty message, and the full command returns exit status
    // 2 for it.
    EXPECT_FALSE(ParseImportCommand(arguments, &command, &error))
        << arguments.join(u' ').toStdString();
    EXPECT_FALSE(error.isEmpty());
    // One temporary file takes both output streams so nothing reaches the console; closing it
    // removes it.
    std::FILE* sink = std::tmpfile();
    EXPECT_EQ(RunImportCommand(arguments, stdin, sink, sink), 2);
    std::fclose(sink);
  }
}

TEST(ImportCommandTest, AMissingDatabaseStopsBeforeTheRun) {
  QTemporaryDir dir;
  std::FILE* sink = std::tmpfile();
  // The database path names a file that was never made, so the command returns 1 before the run.
  EXPECT_EQ(RunImportCommand({"--db", dir.filePath("none.mdb"), dir.filePath("a.txt")}, stdin, sink,
                             sink),
            1);
  std::rewind(sink);
  char buffer[512] = {};
  // fgets reads only the first line, so the message must open the output.
  ASSERT_NE(std::fgets(buffer, sizeof buffer, sink), nullptr);
  EXPECT_NE(std::string(buffer).find("no database at"), std::string::npos) << buffer;
  std::fclose(sink);
}

// Everything written to a temporary file so far.
std::string Contents(std::FILE* file) {
  // Flushes buffered writes, then reads from the start in 512-byte pieces that fgets also ends at
  // each line break; joining them brings long lines back whole.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) text += buffer;
  return text;
}

TEST(ImportCommandTest, HelpAndVersionGoToStandardOutput) {
  for (const char* flag : {"--help", "-h", "--version"}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // Whatever else is given, or missing, the answer is the same.
    EXPECT_EQ(RunImportCommand({flag}, stdin, out, err), kExitAllStored) << flag;
    // Both runs write to the same `out`, so the prefix check below looks at what the first run
    // printed.
    EXPECT_EQ(RunImportCommand({"--db", "d.mdb", flag, "a.txt"}, stdin, out, err), kExitAllStored);
    const std::string printed = Contents(out);
    const char* expected = std::string(flag) == "--version" ? "tabloquill-import " : "usage: ";
    // rfind from position 0 only matches at the start, which makes this a prefix test.
    EXPECT_EQ(printed.rfind(expected, 0), 0u) << flag << ": " << printed;
    if (std::string(flag) != "--version") {
      EXPECT_NE(printed.find("Exit status"), std::string::npos) << printed;
    }
    // Neither help nor version writes to the error stream.
    EXPECT_EQ(Contents(err), "");
    std::fclose(out);
    std::fclose(err);
  }
}

// 0 only when every data line of every file went in; 3 when the run went through its files
// but lines were left out; 1 when nothing could be imported.
TEST(ImportCommandTest, ExitStatusSaysWhetherEveryLineWasStored) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A fresh .accdb made once; every case below runs against this same file.
  const QString database = dir.filePath(QStringLiteral("out.accdb"));
  {
    jet::NewDatabaseOptions options;
    ASSERT_TRUE(jet::FormatForPath(database.toStdString(), &options.format).ok());
    ASSERT_TRUE(jet::CreateDatabase(database.toStdString(), options).ok());
  }
  auto write = [&dir](const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  // Two data rows around a blank line; the first case expects every line stored, so the blank line
  // does not count as a refused row.
  const QString good = write("good.txt", "Name, Note\nAnn, a\n\nBo, b\n");
  // A value longer than a text column holds (255 characters): that row is refused.
  const QString tooLong =
      write("long.txt", "Name, Note\nCy, " + QByteArray(300, 'x') + "\nDi, d\n");
  // An empty file; among good ones it turns the status into kExitRowsNotStored.
  const QString empty = write("empty.txt", "");

  struct Case {
    const char* what;
    QStringList arguments;
    int status;
  };
  const QString db = database;
  // Order matters because the cases share the database: the first creates Good1, so the same
  // prefix again finds its table listed and skips the file, a fixed "Good1" prefix is refused
  // before starting, and appending to Good1 with the header skipped stores every line.
  const Case cases[] = {
      {"every line stored", {"--db", db, "--prefix", "Good[counter]", good}, kExitAllStored},
      {"one row refused", {"--db", db, "--prefix", "Long[counter]", tooLong}, kExitRowsNotStored},
      {"file skipped: its table is listed",
       {"--db", db, "--prefix", "Good[counter]", good},
       kExitRowsNotStored},
      {"an empty file among good ones",
       {"--db", db, "--prefix", "More[counter]", good, empty},
       kExitRowsNotStored},
      {"prefix names a listed table", {"--db", db, "--prefix", "Good1", good}, kExitNotStarted},
      {"appended, header skipped",
       {"--db", db, "--append", "Good1", "--ignore-first-line", good},
       kExitAllStored},
      {"no such table to append to", {"--db", db, "--append", "Nope", good}, kExitNotStarted},
  };
  for (const Case& c : cases) {
    std::FILE* out = std::tmpfile();
    // Both streams share one file, whose text is printed when the status differs.
    EXPECT_EQ(RunImportCommand(c.arguments, stdin, out, out), c.status) << c.what << "\n"
                                                                        << Contents(out);
    std::fclose(out);
  }
  std::string why;
  // Runs after every status check, so missing readers skip only the cross-reading check.
  if (!conformance::ReadersAvailable(&why)) GTEST_SKIP() << why;
  std::string report;
  EXPECT_TRUE(conformance::ReadersAgree(database.toStdString(), "", "", &report)) << report;
}

}  // namespace
}  // namespace tq

// Copyright 2026 Harrowfen. All rights reserved.
//
// The command-line front end: how its flags map onto the import options, and the ways it
// refuses to start.

#include "import/cli/import_command.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>

namespace tq {
namespace {

TEST(ImportCommandTest, FlagsMapOntoTheWindowsOptions) {
  struct Case {
    QStringList arguments;
    ImportOptions expected;
  };
  ImportOptions defaults;  // the window's first-run choices
  ImportOptions append = defaults;
  append.mode = ImportMode::kAppendToExistingTable;
  append.appendTargetName = QStringLiteral("Orders");
  append.ignoreFirstLine = CheckState::kChecked;
  ImportOptions comma = defaults;
  comma.separatorChoice = SeparatorChoice::kComma;
  ImportOptions tab = defaults;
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
    EXPECT_EQ(command.options, c.expected) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(command.database, QStringLiteral("d.mdb"));
    EXPECT_EQ(command.files, QStringList{QStringLiteral("a.txt")});
  }
}

TEST(ImportCommandTest, FilesMayFollowADoubleDashAndStartWithDashes) {
  ImportCommand command;
  QString error;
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
    EXPECT_FALSE(ParseImportCommand(arguments, &command, &error))
        << arguments.join(u' ').toStdString();
    EXPECT_FALSE(error.isEmpty());
    std::FILE* sink = std::tmpfile();
    EXPECT_EQ(RunImportCommand(arguments, stdin, sink, sink), 2);
    std::fclose(sink);
  }
}

TEST(ImportCommandTest, AMissingDatabaseStopsBeforeTheRun) {
  QTemporaryDir dir;
  std::FILE* sink = std::tmpfile();
  EXPECT_EQ(RunImportCommand({"--db", dir.filePath("none.mdb"), dir.filePath("a.txt")}, stdin, sink,
                             sink),
            1);
  std::rewind(sink);
  char buffer[512] = {};
  ASSERT_NE(std::fgets(buffer, sizeof buffer, sink), nullptr);
  EXPECT_NE(std::string(buffer).find("no database at"), std::string::npos) << buffer;
  std::fclose(sink);
}

}  // namespace
}  // namespace tq

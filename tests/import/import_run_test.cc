// Copyright 2026 Harrowfen. All rights reserved.

#include "import/import_run.h"

#include <QStringEncoder>
#include <algorithm>
#include <map>
#include <vector>

#include "import/statements.h"
#include "import_fixture.h"

namespace tq {
namespace {

TEST(StatementsTest, TextsAreBuiltExactly) {
  EXPECT_EQ(BuildCreateTableStatement("NewTable1", {"Name", "State"}),
            "CREATE TABLE `NewTable1`(`Name` VARCHAR, `State` VARCHAR);");
  EXPECT_EQ(BuildColumnCountQuery("Contacts"), "SELECT * FROM `Contacts`");

  struct Case {
    QStringList fields;
    qsizetype columns;
    const char* expected;
  };
  const Case cases[] = {
      {{"O'Brien", "\"NH\""}, 3, "INSERT INTO `T` VALUES('O''Brien','NH','');"},
      {{"5\""}, 1, "INSERT INTO `T` VALUES('5');"},
      {{"a", "b", "c", "d"}, 2, "INSERT INTO `T` VALUES('a','b');"},
      {{}, 2, "INSERT INTO `T` VALUES('','');"},
      {{"Peter,NH"}, 1, "INSERT INTO `T` VALUES('Peter,NH');"},
  };
  for (const Case& c : cases) {
    QList<QStringView> views;
    for (const QString& f : c.fields) views.append(f);
    EXPECT_EQ(BuildInsertStatement("T", views, c.columns), QString::fromUtf8(c.expected));
  }
  // Quotes at every place of longer fields (the builder copies four characters at a time
  // until it meets one), beside non-Latin text.
  for (int at = 0; at <= 13; ++at) {
    for (const char16_t quote : {u'\'', u'"'}) {
      QString field = QStringLiteral("Zürich 中文 abc");
      field.insert(at, QChar(quote));
      QString expected = field;
      if (quote == u'"') {
        expected.remove(QChar(quote));
      } else {
        expected.replace(QStringLiteral("'"), QStringLiteral("''"));
      }
      const QList<QStringView> views{field, field};
      EXPECT_EQ(BuildInsertStatement("T", views, 2),
                QStringLiteral("INSERT INTO `T` VALUES('%1','%1');").arg(expected))
          << "quote at " << at;
    }
  }
}

// The engine is sent the UTF-8 form of the statement text: byte for byte what the
// data-access component's encoder makes of BuildInsertStatement's text, for fields of
// every kind of character (quotes beside surrogates, unpaired surrogates, NUL) and for
// fewer or more fields than columns.
TEST(StatementsTest, Utf8TextsAreTheEncodedTexts) {
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  auto encoded = [&encoder](const QString& text) {
    QByteArray bytes(encoder.requiredSpace(text.size()), '\0');
    bytes.resize(encoder.appendToBuffer(bytes.data(), text) - bytes.data());
    return bytes.toStdString();
  };
  const char16_t kAlphabet[] = {u'a',   u'Z',   u' ',   u'\'',  u'"',   u'\0',
                                0x00E9, 0x00DF, 0x07FF, 0x0800, 0x4E2D, 0xFFFF,
                                0xD83D, 0xDE00, 0xDBFF, 0xDC00, 0xDFFF, 0xD800};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto randomText = [&](int longest) {
    QString text;
    const int length = static_cast<int>(next(static_cast<uint32_t>(longest) + 1));
    for (int i = 0; i < length; ++i) {
      // Runs of plain letters too, so the four-at-a-time path meets every neighbour.
      text += next(3) == 0 ? QChar(kAlphabet[next(std::size(kAlphabet))]) : QChar(u'a' + next(26));
    }
    return text;
  };
  std::string utf8;
  for (int round = 0; round < 3000; ++round) {
    const QString table = round % 10 == 0 ? randomText(6) : QStringLiteral("Table 1");
    QStringList fields;
    const int count = static_cast<int>(next(5));
    for (int k = 0; k < count; ++k) fields.append(randomText(14));
    QList<QStringView> views;
    for (const QString& f : fields) views.append(f);
    const qsizetype columns = static_cast<qsizetype>(next(5));
    BuildInsertStatementUtf8(table, views, columns, &utf8);
    ASSERT_EQ(utf8, encoded(BuildInsertStatement(table, views, columns)))
        << "round " << round << ": " << BuildInsertStatement(table, views, columns).toStdString();
  }
}

class ImportRunTest : public ImportRunTestBase {};

TEST_F(ImportRunTest, PreconditionsStopTheRunBeforeAnyFileIsTouched) {
  struct Case {
    bool withFile;
    ImportMode mode;
    QString prefix;
    QStringList listed;
    int selected;
    const char* message;
  };
  const Case cases[] = {
      {false, ImportMode::kCreateNewTable, "NewTable[counter]", {}, -1, "No files added."},
      {true, ImportMode::kAppendToExistingTable, "x", {"Table1"}, -1, "Please select a table."},
      {true, ImportMode::kCreateNewTable, "Orders", {"orders"}, -1, "Table name already exists."},
      {true,
       ImportMode::kCreateNewTable,
       "NewTable[counter]",
       {"NEWTABLE[COUNTER]"},
       -1,
       "Table name already exists."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages_.shown.clear();
    pointer_.history.clear();
    files_.paths = c.withFile ? QStringList{dir_.filePath("missing.txt")} : QStringList{};
    options_.options.mode = c.mode;
    options_.options.tablePrefix = c.prefix;
    tables_.items = c.listed;
    tables_.selected = c.selected;
    database_.path = dir_.filePath("no.mdb");
    ImportRunSummary s = RunImport();
    EXPECT_EQ(MessageTexts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(messages_.shown.front().title, "Tabloquill");
    EXPECT_FALSE(s.done);
    EXPECT_TRUE(pointer_.history.isEmpty());  // no file was begun
  }
}

TEST_F(ImportRunTest, FilesWhoseTablesAreListedAreSkipped) {
  // Both tables are listed: nothing is sent, and the last skip decides the message.
  database_.path = dir_.filePath("no.mdb");
  files_.paths = {WriteText("a.txt", "x, y\n1, 2\n"), WriteText("b.txt", "x, y\n3, 4\n")};
  options_.options.tableNaming = TableNaming::kFileName;
  tables_.items = {"A", "b"};
  ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Table(s) already exist.");
  EXPECT_EQ(s.rowsStored, 0);
  // Each file still opened its connection (the database is missing: one report each).
  EXPECT_EQ(s.reports, 2);
  EXPECT_EQ(pointer_.history,
            QList<int>({kPointerBusy, kPointerDefault, kPointerBusy, kPointerDefault}));
}

TEST_F(ImportRunTest, AppendMismatchShowsTheMessageAndTheRunGoesOn) {
  database_.path = CopyCorpus("jackcess/V2000/testV2000.mdb");
  if (database_.path.isEmpty()) GTEST_SKIP() << "corpus absent";
  const QString path = WriteText("three.txt", "a,b,c\n1,2,3\n");
  files_.paths = {path};
  options_.options.mode = ImportMode::kAppendToExistingTable;
  options_.options.separatorChoice = SeparatorChoice::kComma;
  tables_.items = {"Table1"};
  tables_.selected = 0;
  ImportRunSummary s = RunImport();
  ASSERT_EQ(messages_.shown.size(), 2) << MessageTexts().join("|").toStdString();
  EXPECT_EQ(messages_.shown[0].text,
            "The columns in the text file and the columns in the table must be identical.\r\n\r\n" +
                path + " was split by , and has 3 columns. The table Table1 has 9 columns.");
  EXPECT_EQ(s.finalMessage, "Done.");
  EXPECT_EQ(s.rowsStored, 0);
  EXPECT_EQ(s.filesIncomplete, 1);  // its lines are not in the table
  EXPECT_FALSE(s.everyLineStored());
}

// The progress tells how far the file in hand has come, by its lines sent, and the last
// word on each file is that it is done.
TEST_F(ImportRunTest, ProgressMovesWithinEachFile) {
  database_.path = CopyCorpus("jackcess/V2000/queryTestV2000.mdb");
  if (database_.path.isEmpty()) GTEST_SKIP() << "corpus absent";
  QByteArray big;
  for (int i = 0; i < 400; ++i)
    big += "a" + QByteArray::number(i) + ", b, c\n" + (i % 7 ? "" : "\n");
  files_.paths = {WriteText("big.txt", big), WriteText("small.txt", "x, y, z\n\n1, 2, 3\n")};
  options_.options.mode = ImportMode::kAppendToExistingTable;
  tables_.items = {"Table1"};
  tables_.selected = 0;
  progress_.every_row = true;
  const ImportRunSummary s = RunImport();
  EXPECT_EQ(s.finalMessage, "Done.");
  EXPECT_TRUE(s.everyLineStored());
  EXPECT_EQ(s.rowsStored, 402);

  std::map<int, std::vector<double>> byFile;
  for (const auto& [file, share] : progress_.shares) byFile[file].push_back(share);
  ASSERT_EQ(byFile.size(), 2u);
  for (const auto& [file, shares] : byFile) {
    SCOPED_TRACE(file);
    ASSERT_GE(shares.size(), 2u);
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_LT(shares.front(), file == 1 ? 0.01 : 0.6);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1.0);
  }
  // After 200 of the first file's 400 rows, half of it is done (its empty lines count for
  // nothing).
  EXPECT_NE(std::find(byFile[1].begin(), byFile[1].end(), 0.5), byFile[1].end());
}

}  // namespace
}  // namespace tq

// Copyright 2026 Harrowfen. All rights reserved.
//
// The import run fed text that is not what it expects: binary files, NUL bytes, bytes that
// are not UTF-8, lines with more fields than a table can have columns, one very long
// line, files that vanish or cannot be read after they were listed, empty files. Each
// bad file sits between two good ones in one run: the bad one is imported sensibly or
// refused with a clear report, the run goes on, nothing stored is lost, no table is left
// half made, and the database still holds together.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "check_file.h"
#include "import_fixture.h"
#include "jet/create.h"
#include "jet/database.h"
#include "readers.h"

namespace tq {
namespace {

struct TableShape {
  bool exists = false;
  size_t columns = 0;
  size_t rows = 0;
};

class ImportBadInputTest : public ImportRunTestBase,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  QString NewDatabase(const QString& name = QStringLiteral("target")) {
    const QString path = dir_.filePath(name + u'.' + QLatin1String(GetParam()));
    jet::NewDatabaseOptions options;
    EXPECT_TRUE(jet::FormatForPath(path.toStdString(), &options.format).ok());
    const jet::Status s = jet::CreateDatabase(path.toStdString(), options);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return path;
  }

  std::vector<std::string> TableNames() {
    std::unique_ptr<jet::Database> db;
    jet::OpenOptions options;
    options.read_only = true;
    const jet::Status s = jet::Database::Open(database_.path.toStdString(), options, &db);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return s.ok() ? db->UserTableNames() : std::vector<std::string>{};
  }

  TableShape Shape(const std::string& table) {
    TableShape shape;
    std::unique_ptr<jet::Database> db;
    jet::OpenOptions options;
    options.read_only = true;
    jet::Status s = jet::Database::Open(database_.path.toStdString(), options, &db);
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (!s.ok()) return shape;
    std::shared_ptr<const jet::TableDef> def;
    if (!db->GetTable(table, &def).ok()) return shape;
    shape.exists = true;
    shape.columns = def->columns.size();
    std::unique_ptr<jet::RowCursor> cursor;
    s = db->NewCursor(def, &cursor);
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (!s.ok()) return shape;
    while (cursor->Next()) ++shape.rows;
    EXPECT_TRUE(cursor->status().ok()) << cursor->status().ToString();
    return shape;
  }

  void ExpectSoundFile(bool readers = true) {
    EXPECT_TRUE(test::CheckFile(database_.path.toStdString()));
    if (!readers) return;
    std::string report;
    if (!conformance::ReadersAvailable(&report)) {
      std::printf("independent readers unavailable: %s\n", report.c_str());
      return;
    }
    EXPECT_TRUE(conformance::ReadersAgree(database_.path.toStdString(), "", "", &report)) << report;
  }
};

INSTANTIATE_TEST_SUITE_P(Formats, ImportBadInputTest, ::testing::Values("mdb", "accdb"));

QByteArray Header(int fields) {
  QByteArray line;
  for (int i = 1; i <= fields; ++i) {
    if (i > 1) line += ", ";
    line += "c" + QByteArray::number(i);
  }
  return line + "\n";
}

QByteArray Binary(int size) {
  // A fixed pseudo-random byte stream, NULs and line breaks included.
  QByteArray bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (int i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x & 0xff);
  }
  return bytes;
}

struct BadCase {
  const char* name;
  // Writes the bad file and returns its path; may also arrange for it to vanish.
  std::function<QString(ImportBadInputTest*, const QString& dir)> make;
  // The table the bad file gives: absent (refused) or present with this many columns/rows.
  bool imported;
  size_t columns;
  size_t rows;
  // Words the run's reports must contain (empty: no report expected).
  QString reportHas;
  // mdbtools reads text as C strings: a NUL ends the value there, so the readers differ.
  bool readersAgree = true;
};

QString Write(const QString& dir, const QString& name, const QByteArray& bytes) {
  const QString path = QDir(dir).filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  EXPECT_EQ(f.write(bytes), bytes.size());
  return path;
}

TEST_P(ImportBadInputTest, EachBadFileIsReportedOrImportedAndTheRunGoesOn) {
  const qsizetype longLine = 20 * 1024 * 1024;
  const std::vector<BadCase> cases = {
      {"empty file", [](auto*, const QString& d) { return Write(d, "empty.txt", ""); }, false, 0, 0,
       "empty"},
      {"NUL bytes inside values",
       [](auto*, const QString& d) {
         return Write(d, "nul.txt", QByteArray("A, B\nx\0y, z\n\0, \0\n", 17));
       },
       true, 2, 2, "", /*readersAgree=*/false},
      {"bytes that are not UTF-8 read as Windows-1252",
       [](auto*, const QString& d) {
         return Write(d, "latin.txt",
                      "Name, City\nK\xF8"
                      "benhavn, DK\n\xC3(, \xFF\xFE\n");
       },
       true, 2, 2, ""},
      {"255 fields: the most a table can have",
       [](auto*, const QString& d) { return Write(d, "wide255.txt", Header(255) + Header(255)); },
       true, 255, 1, ""},
      {"256 fields are refused",
       [](auto*, const QString& d) { return Write(d, "wide256.txt", Header(256) + Header(256)); },
       false, 0, 0, "255"},
      {"100,000 fields are refused",
       [](auto*, const QString& d) {
         return Write(d, "wide100k.txt", Header(100000) + Header(100000));
       },
       false, 0, 0, "255"},
      {"one very long value is refused, the other rows stored",
       [longLine](auto*, const QString& d) {
         return Write(d, "long.txt", "A, B\n" + QByteArray(longLine, 'x') + ", y\nshort, row\n");
       },
       true, 2, 1, "255"},
      {"one very long first line gives no table",
       [longLine](auto*, const QString& d) {
         return Write(d, "longhead.txt", QByteArray(longLine, 'h') + "\nrow\n");
       },
       false, 0, 0, "64"},
      {"a file that vanished after it was listed",
       [](auto*, const QString& d) {
         const QString p = Write(d, "gone.txt", "A\nb\n");
         EXPECT_TRUE(QFile::remove(p));
         return p;
       },
       false, 0, 0, "gone.txt"},
      {"a folder where the file was",
       [](auto*, const QString& d) {
         const QString p = QDir(d).filePath("folder.txt");
         EXPECT_TRUE(QDir().mkpath(p));
         return p;
       },
       false, 0, 0, "folder.txt"},
  };

  int n = 0;
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir texts;
    ASSERT_TRUE(texts.isValid());
    messages_.shown.clear();
    tables_.items.clear();
    database_.path = NewDatabase(QStringLiteral("case%1").arg(++n));
    files_.paths = {Write(texts.path(), "before.txt", "K, V\n1, one\n2, two\n"),
                    c.make(this, texts.path()),
                    Write(texts.path(), "after.txt", "K, V\n3, three\n")};
    const ImportRunSummary s = RunImport();
    const QString shown = MessageTexts().join(" | ");
    EXPECT_EQ(s.filesProcessed, 3);
    EXPECT_EQ(s.finalMessage, "Done.") << shown.toStdString();
    // The files around the bad one arrive whole.
    const TableShape before = Shape("NewTable1");
    const TableShape after = Shape("NewTable3");
    EXPECT_TRUE(before.exists && before.rows == 2) << shown.toStdString();
    EXPECT_TRUE(after.exists && after.rows == 1) << shown.toStdString();
    const TableShape bad = Shape("NewTable2");
    EXPECT_EQ(bad.exists, c.imported) << shown.toStdString();
    if (c.imported) {
      EXPECT_EQ(bad.columns, c.columns);
      EXPECT_EQ(bad.rows, c.rows) << shown.toStdString();
    }
    EXPECT_EQ(TableNames().size(), c.imported ? 3u : 2u);
    if (c.reportHas.isEmpty()) {
      EXPECT_EQ(s.reports, 0) << shown.toStdString();
    } else {
      EXPECT_GE(s.reports, 1);
      EXPECT_TRUE(shown.contains(c.reportHas)) << shown.toStdString();
    }
    // Reports stay readable: a 20 MB line is not copied into a message box.
    EXPECT_LT(shown.size(), 4000) << shown.left(400).toStdString();
    ExpectSoundFile(c.readersAgree);
  }
}

TEST_P(ImportBadInputTest, BinaryFilesDoNotDisturbTheRun) {
  // Whatever a binary file yields (a table of odd rows or a report), it never costs the
  // files around it and never leaves a damaged file.
  database_.path = NewDatabase();
  files_.paths = {WriteText("before.txt", "K, V\n1, one\n"), WriteText("blob.bin", Binary(65536)),
                  WriteText("zeros.bin", QByteArray(4096, '\0')),
                  WriteText("after.txt", "K, V\n3, three\n")};
  const ImportRunSummary s = RunImport();
  EXPECT_EQ(s.filesProcessed, 4);
  EXPECT_EQ(Shape("NewTable1").rows, 1u);
  EXPECT_EQ(Shape("NewTable4").rows, 1u);
  std::printf("binary files: %lld rows stored, %lld refused, %d reports\n", s.rowsStored,
              s.rowsFailed, s.reports);
  ExpectSoundFile(/*readers=*/false);  // NULs in the values: see the case above
}

TEST_P(ImportBadInputTest, AFileThatCannotBeReadIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  database_.path = NewDatabase();
  const QString shut = WriteText("shut.txt", "A\nb\n");
  ASSERT_TRUE(QFile::setPermissions(shut, QFileDevice::Permissions()));
  files_.paths = {shut, WriteText("after.txt", "K, V\n3, three\n")};
  const ImportRunSummary s = RunImport();
  QFile::setPermissions(shut, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(s.reports, 1);
  EXPECT_TRUE(MessageTexts().join("|").contains("shut.txt"));
  EXPECT_FALSE(Shape("NewTable1").exists);
  EXPECT_EQ(Shape("NewTable2").rows, 1u);
  ExpectSoundFile();
}

}  // namespace
}  // namespace tq

// Copyright 2026 Harrowfen. All rights reserved.
//
// The table catalogue on real Access-made databases, through the data-access component and
// the real engine.

#include "db/access_module.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace access_module {
namespace {

// This stub supplies fixed answers to the code under test; `Fill` sets both fields before each
// run.
class Selection : public DatabaseSelection {
 public:
  QString path;
  QString password;
  QString databasePath() const override { return path; }
  QString databasePassword() const override { return password; }
};

// The list box starts with one "kept" item, so tests can tell whether the code cleared it. An
// index of -1 means nothing is selected.
class RecordingListBox : public ListBox {
 public:
  QStringList items{QStringLiteral("kept")};
  int index = -1;
  void Clear() override {
    items.clear();
    index = -1;
  }
  void AddItem(const QString& text) override { items.append(text); }
  int ListCount() const override { return static_cast<int>(items.size()); }
  void setListIndex(int i) override { index = i; }
};

// Each error-callback call is recorded as one `Report`.
struct Report {
  QString description;
  QString location;
  int line;
};

class AccessModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString shared = qEnvironmentVariable("TQ_SHARED_DIR");
    if (shared.isEmpty()) shared = QStringLiteral("../shared");
    corpus_ = QDir(shared).filePath(QStringLiteral("corpus"));
    // Tests are skipped when the corpus folder is absent, using the same lookup as the reader
    // tests.
    if (!QDir(corpus_).exists()) GTEST_SKIP() << "no corpus at " << corpus_.toStdString();
    ASSERT_TRUE(dir_.isValid());
  }

  // A private copy, so the corpus file is never opened for writing.
  QString Copy(const QString& relative) {
    // The copy takes only the file's base name, so two corpus files with the same name would land
    // on one target.
    const QString to = dir_.filePath(QFileInfo(relative).fileName());
    // The existing target is removed first because `QFile::copy` does not overwrite an existing
    // file.
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(QDir(corpus_).filePath(relative), to));
    // The copy is made readable and writable by its owner, whatever mode the source file has.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
  }

  void Fill(const QString& path, const QString& password) {
    sel_.path = path;
    sel_.password = password;
    // The path and password go both into the selection and into the explicit arguments. The
    // callback records every reported error.
    AddTablesToAccessListbox(registry_, sel_, box_, path, password,
                             [this](const QString& d, const QString& l, int n) {
                               reports_.push_back({d, l, n});
                             });
  }

  QString corpus_;
  QTemporaryDir dir_;
  // The registry has the standard classes, so the real engine opens the files.
  ado::ComponentRegistry registry_ = ado::ComponentRegistry::WithStandardClasses();
  Selection sel_;
  RecordingListBox box_;
  std::vector<Report> reports_;
};

TEST_F(AccessModuleTest, ListsUserTablesOnlyAndSelectsTheFirst) {
  for (const char* file : {"jackcess/V2000/testV2000.mdb", "jackcess/V2007/testV2007.accdb"}) {
    SCOPED_TRACE(file);
    // The list box and reports are reset for each file because the loop reuses one fixture.
    box_ = RecordingListBox();
    reports_.clear();
    Fill(Copy(QString::fromLatin1(file)), QString());
    EXPECT_TRUE(reports_.empty()) << reports_.front().description.toStdString();
    // Only user tables appear, in this order, and the first one is selected.
    EXPECT_EQ(box_.items, QStringList({"Table1", "Table2", "Table3", "Table4"}));
    EXPECT_EQ(box_.index, 0);
  }
}

TEST_F(AccessModuleTest, EmptyDatabaseClearsTheListAndSelectsNothing) {
  Fill(Copy(QStringLiteral("jackcess/emptyJet4.mdb")), QString());
  EXPECT_TRUE(reports_.empty());
  // Clear ran, nothing was added, and the index stays -1.
  EXPECT_TRUE(box_.items.isEmpty());
  EXPECT_EQ(box_.index, -1);
}

TEST_F(AccessModuleTest, MissingFileLeavesTheListAsItWas) {
  Fill(dir_.filePath(QStringLiteral("nothing-here.mdb")), QString());
  EXPECT_TRUE(reports_.empty());
  // The missing file produced no report and no Clear, so the seeded item remains.
  // `GetAccessTables` returns nothing for it.
  EXPECT_EQ(box_.items, QStringList({"kept"}));
  sel_.path = dir_.filePath(QStringLiteral("nothing-here.mdb"));
  EXPECT_FALSE(GetAccessTables(registry_, sel_, sel_.path).has_value());
}

// A database password (.mdb) and the passwords of encrypted .accdb files alike.
TEST_F(AccessModuleTest, WrongPasswordIsReportedAtStep102AndEmptiesTheList) {
  for (const char* file : {"mdb-reader/password/data/V2000_with-password.mdb",
                           "mdb-reader/password/data/V2010_with-password.accdb",
                           "mdb-reader/encryption/data/office-agile-4.2.accdb"}) {
    SCOPED_TRACE(file);
    const QString db = Copy(QString::fromLatin1(file));
    box_ = RecordingListBox();
    reports_.clear();
    Fill(db, QStringLiteral("not-it"));
    // A wrong password gives exactly one report, from this location and at step 102, and the list
    // is emptied.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].location, "Access.AddTablesToAccessListbox");
    EXPECT_EQ(reports_[0].line, 102);
    EXPECT_FALSE(reports_[0].description.isEmpty());
    EXPECT_TRUE(box_.items.isEmpty());

    reports_.clear();
    // The same copy opened with the right password lists its one table.
    Fill(db, QStringLiteral("password"));
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(box_.items, QStringList({"Table1"}));
  }
}

// The parts, not the text, choose the file: a password that looks like another clause is
// just a (wrong) password.
TEST_F(AccessModuleTest, PasswordTextCannotRedirectTheOpen) {
  const QString db = Copy(QStringLiteral("jackcess/V2000/testV2000.mdb"));
  const QString other = Copy(QStringLiteral("jackcess/emptyJet4.mdb"));
  sel_.path = db;
  // The password carries a Data Source clause naming the empty database. Getting four tables shows
  // the open still used `db`, since the empty file lists none.
  sel_.password = QStringLiteral(";Data Source=") + other;
  std::optional<QStringList> tables = GetAccessTables(registry_, sel_, db);
  ASSERT_TRUE(tables.has_value());  // the file has no password, so any password opens it
  EXPECT_EQ(tables->size(), 4);
}

}  // namespace
}  // namespace access_module

// Copyright 2026 Harrowfen. All rights reserved.
//
// A scripted import window for tests of the import run: file list, table list, options and
// boxes in memory, the real data-access component and engine underneath.

#ifndef TABLOQUILL_TESTS_IMPORT_IMPORT_FIXTURE_H_
#define TABLOQUILL_TESTS_IMPORT_IMPORT_FIXTURE_H_

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "scripted_ui_host.h"
#include "import/batch_hosts.h"
#include "import/import_run.h"

namespace tq {

using ScriptedFiles = FileListOfPaths;
using ScriptedTables = TableListInMemory;
using FixedOptions = FixedImportOptions;
using FixedSelection = FixedDatabaseSelection;

class ImportRunTestBase : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString SharedDir() const {
    QString shared = qEnvironmentVariable("TQ_SHARED_DIR");
    return shared.isEmpty() ? QStringLiteral("../shared") : shared;
  }

  // A private, writable copy of a corpus database; empty when the corpus is absent.
  QString CopyCorpus(const QString& relative) {
    const QString from = QDir(SharedDir()).filePath(QStringLiteral("corpus/") + relative);
    if (!QFile::exists(from)) return QString();
    const QString to = dir_.filePath(QFileInfo(relative).fileName());
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
  }

  QString WriteText(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  ImportRunSummary RunImport() {
    ImportRunHost host;
    host.messages = &messages_;
    host.input = &input_;
    host.pointer = &pointer_;
    host.yield = &yield_;
    host.progress = &progress_;
    host.files = &files_;
    host.options = &options_;
    host.tables = &tables_;
    host.database = &database_;
    host.registry = &registry_;
    host.applicationTitle = QStringLiteral("Tabloquill");
    ImportRun run(host);
    return run.Run();
  }

  QStringList MessageTexts() const {
    QStringList out;
    for (const ShownMessage& m : messages_.shown) out << m.text;
    return out;
  }

  QTemporaryDir dir_;
  ScriptedMessageHost messages_;
  ScriptedInputHost input_;
  ScriptedPointerHost pointer_;
  CountingYieldHost yield_;
  ScriptedProgressHost progress_;
  ScriptedFiles files_;
  FixedOptions options_;
  ScriptedTables tables_;
  FixedSelection database_;
  ado::ComponentRegistry registry_ = ado::ComponentRegistry::WithStandardClasses();
};

}  // namespace tq

#endif  // TABLOQUILL_TESTS_IMPORT_IMPORT_FIXTURE_H_

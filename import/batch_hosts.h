// Copyright 2026 Harrowfen. All rights reserved.
//
// In-memory services for running an import without the import window: a fixed file list,
// table list, option record and database choice, and console stand-ins for the boxes. The
// command-line front end and the benchmarks use them; so do the tests.

#ifndef TABLOQUILL_IMPORT_BATCH_HOSTS_H_
#define TABLOQUILL_IMPORT_BATCH_HOSTS_H_

#include <QStringList>
#include <cstdio>

#include "import/import_run.h"

namespace tq {

class FileListOfPaths : public FileListSource {
 public:
  QStringList paths;
  int count() const override { return static_cast<int>(paths.size()); }
  QString path(int position) const override { return paths.at(position - 1); }
};

class TableListInMemory : public TableListHost {
 public:
  QStringList items;
  int selected = -1;
  QStringList entries() const override { return items; }
  bool hasSelection() const override { return selected >= 0 && selected < items.size(); }
  QString selectedText() const override { return hasSelection() ? items[selected] : QString(); }
  void addAtTop(const QString& name) override;
  // Selects the entry equal to name, letter case ignored; false when there is none.
  bool Select(const QString& name);
};

class FixedImportOptions : public ImportOptionsReader {
 public:
  ImportOptions options;
  ImportOptions readImportOptions() override;
};

class FixedDatabaseSelection : public access_module::DatabaseSelection {
 public:
  QString path;
  QString password;
  QString databasePath() const override { return path; }
  QString databasePassword() const override { return password; }
};

// Prints every message on one line of `out` (line breaks inside a message become spaces).
// Questions are answered No: a batch run never waits for a person.
class ConsoleMessageHost : public MessageHost {
 public:
  explicit ConsoleMessageHost(std::FILE* out) : out_(out) {}
  void ShowMessage(const QString& text, const QString& title, MessageIcon icon) override;
  bool AskYesNo(const QString& text, const QString& title) override;

 private:
  std::FILE* out_;
};

// Never prompts: every input box is answered as if cancelled.
class NoInputHost : public InputHost {
 public:
  QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
};

class PlainPointerHost : public PointerHost {
 public:
  int Pointer() const override { return pointer_; }
  void SetPointer(int value) override { pointer_ = value; }

 private:
  int pointer_ = kPointerDefault;
};

class NoYieldHost : public YieldHost {
 public:
  void Yield() override {}
};

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_BATCH_HOSTS_H_

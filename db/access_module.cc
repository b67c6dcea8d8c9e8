// Copyright 2026 Harrowfen. All rights reserved.

#include "db/access_module.h"

#include <sys/stat.h>

#include <QFile>

namespace access_module {

// Reads the path and password from `selection` at each call, and the provider follows that path's
// ending, so a path ending in ".accdb" gives the ACE form of the string.
ado::ConnectionString GetAccessConnectionString(const DatabaseSelection& selection) {
  return ado::BuildAccessConnectionString(selection.databasePath(), selection.databasePassword());
}

bool FileExists(const QString& path) {
  // An empty path is refused before stat is called. stat also succeeds for folders, so this is
  // true for any entry whose status can be read.
  if (path.isEmpty()) return false;
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<QStringList> GetAccessTables(const ado::ComponentRegistry& registry,
                                           const DatabaseSelection& selection,
                                           const QString& path) {
  std::unique_ptr<ado::Connection> connection = registry.CreateConnection();
  std::unique_ptr<ado::Recordset> recordset = registry.CreateRecordset();
  // The check comes after both objects are made. A registry missing either class therefore throws
  // kErrCannotCreateObject even when the file does not exist.
  if (!FileExists(path)) return std::nullopt;

  connection->Open(GetAccessConnectionString(selection));
  // The recordset made above is released here and replaced. OpenSchema already returns the rows
  // sorted by type, then by name ignoring case.
  recordset = connection->OpenSchema(ado::kSchemaTables);
  QStringList tables;
  while (!recordset->AtEOF()) {
    // Only rows whose TABLE_TYPE is exactly "TABLE" are kept, so system tables, links and views
    // are left out.
    if (recordset->Value(QStringLiteral("TABLE_TYPE")).toString() == QLatin1String("TABLE")) {
      tables.append(recordset->Value(QStringLiteral("TABLE_NAME")).toString());
    }
    recordset->MoveNext();
  }
  // If a call above throws, these Close calls are skipped and both unique_ptrs destroy their
  // objects during unwinding.
  recordset->Close();
  connection->Close();
  return tables;
}

void AddTablesToAccessListbox(const ado::ComponentRegistry& registry,
                              const DatabaseSelection& selection, ListBox& listBox,
                              const QString& path, const QString& /*password*/,
                              const ErrorReporter& report) {
  const QString location = QStringLiteral("Access.AddTablesToAccessListbox");
  int line = 100;
  // Each step runs under its line marker; a failure is reported and the next step runs.
  auto step = [&](int marker, const std::function<void()>& body) {
    line = marker;
    try {
      body();
    } catch (const ado::AdoError& e) {
      report(e.description(), location, line);
    }
  };

  std::optional<QStringList> tables;
  // Because tables starts with a value, a throw in step 102 leaves it holding an empty list. The
  // list box is then cleared and stays empty.
  step(100, [&] { tables = QStringList(); });
  step(102, [&] { tables = GetAccessTables(registry, selection, path); });
  bool absent = false;
  step(104, [&] { absent = !tables.has_value(); });
  // When the path names nothing, the function returns before Clear, so the list box keeps its old
  // entries.
  if (absent) {
    step(106, [&] { tables.reset(); });
    return;
  }
  step(108, [&] { listBox.Clear(); });
  if (tables) {
    for (const QString& name : *tables) {
      // Each item is its own step: a failing AddItem is reported under 112 and the remaining names
      // are still added.
      step(112, [&] { listBox.AddItem(name); });
    }
  }
  step(116, [&] { tables.reset(); });
  step(118, [&] {
    // With no entries, nothing is selected, since there would be no index 0.
    if (listBox.ListCount() >= 1) listBox.setListIndex(0);
  });
}

}  // namespace access_module

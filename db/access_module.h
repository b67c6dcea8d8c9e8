// Copyright 2026 Harrowfen. All rights reserved.
//
// The Access module: the connection string of the database named in the database window,
// the list of its user tables, and filling a list box with them.

#ifndef TABLOQUILL_DB_ACCESS_MODULE_H_
#define TABLOQUILL_DB_ACCESS_MODULE_H_

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "db/component.h"
#include "db/connection_string.h"

namespace access_module {

// Where the database path and password live (the two text boxes of the database window).
class DatabaseSelection {
 public:
  virtual ~DatabaseSelection() = default;
  virtual QString databasePath() const = 0;
  virtual QString databasePassword() const = 0;
};

// The list-box operations the module uses.
class ListBox {
 public:
  virtual ~ListBox() = default;
  virtual void Clear() = 0;
  virtual void AddItem(const QString& text) = 0;
  virtual int ListCount() const = 0;
  virtual void setListIndex(int index) = 0;
};

// Shows an error report: the error's description, where it happened ("Module.Procedure")
// and the line marker of the failing step.
using ErrorReporter =
    std::function<void(const QString& description, const QString& location, int line)>;

// The connection string for what `selection` shows now.
ado::ConnectionString GetAccessConnectionString(const DatabaseSelection& selection);

// True when the last-modified time of `path` can be read (files and folders alike).
bool FileExists(const QString& path);

// The user tables of the database, in the order the tables schema lists them; nullopt when
// `path` names nothing. Errors opening or reading the database throw ado::AdoError.
std::optional<QStringList> GetAccessTables(const ado::ComponentRegistry& registry,
                                           const DatabaseSelection& selection, const QString& path);

// Replaces the entries of `listBox` with the user tables of `path` and selects the first.
// Reports its own errors through `report` and goes on; `password` is not used (the
// connection string carries it).
void AddTablesToAccessListbox(const ado::ComponentRegistry& registry,
                              const DatabaseSelection& selection, ListBox& listBox,
                              const QString& path, const QString& password,
                              const ErrorReporter& report);

}  // namespace access_module

#endif  // TABLOQUILL_DB_ACCESS_MODULE_H_

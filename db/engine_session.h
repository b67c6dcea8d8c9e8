// Copyright 2026 Harrowfen. All rights reserved.
//
// EngineSession: one open database in the engine, as the connection object sees it.
// Translates the engine's Status results into AdoError.

#ifndef TABLOQUILL_DB_ENGINE_SESSION_H_
#define TABLOQUILL_DB_ENGINE_SESSION_H_

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string_view>
#include <vector>

#include "db/connection_string.h"

namespace ado {

struct SchemaEntry {
  QString name;
  QString type;  // "TABLE", "SYSTEM TABLE", "ACCESS TABLE", "LINK", "VIEW", ...
};

class EngineSession {
 public:
  virtual ~EngineSession() = default;

  // Opens the database named by the parts of `cs` for reading and writing. Throws AdoError.
  static std::unique_ptr<EngineSession> Open(const ConnectionString& cs);

  // Runs one statement (CREATE TABLE, INSERT, ...). Throws AdoError.
  virtual void Execute(const QString& sql) = 0;
  // The same for a statement given as UTF-8.
  virtual void ExecuteUtf8(std::string_view sql) = 0;
  // Transactions over the database (see jet/transaction.h). Throws AdoError.
  virtual void BeginTrans() = 0;
  // With sync, the commit is flushed to the disk before this returns.
  virtual void CommitTrans(bool sync) = 0;
  virtual void RollbackTrans() = 0;
  // Every table-like object of the catalogue with its kind. Throws AdoError.
  virtual std::vector<SchemaEntry> Tables() = 0;
  // Runs a SELECT: the field names, whether each is a calculated column, and, up to
  // `maxRows`, the rows. Throws AdoError.
  virtual void Select(const QString& sql, QStringList* fields, std::vector<bool>* calculated,
                      std::vector<std::vector<QVariant>>* rows, size_t maxRows) = 0;
};

}  // namespace ado

#endif  // TABLOQUILL_DB_ENGINE_SESSION_H_

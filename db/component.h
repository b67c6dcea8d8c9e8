// Copyright 2026 Harrowfen. All rights reserved.
//
// The data-access component: connection and recordset objects over the engine, created by
// class name from a registry ("ADODB.Connection", "ADODB.RecordSet"), so that a missing
// class is a real, testable failure. Every failure throws ado::AdoError.
//
// Objects are not thread-safe; the program uses them on its one thread.

#ifndef TABLOQUILL_DB_COMPONENT_H_
#define TABLOQUILL_DB_COMPONENT_H_

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "db/ado_error.h"
#include "db/connection_string.h"

namespace ado {

class Recordset;
class EngineSession;

// Base of every object the registry makes.
class ComponentObject {
 public:
  virtual ~ComponentObject() = default;
};

inline constexpr int kStateClosed = 0;
inline constexpr int kStateOpen = 1;
inline constexpr int kModeReadWrite = 3;
inline constexpr int kSchemaTables = 20;
inline constexpr int kCursorStatic = 3;
inline constexpr int kLockUnspecified = -1;

class Connection : public ComponentObject {
 public:
  Connection();
  ~Connection() override;

  int State() const;
  int Mode() const { return mode_; }
  void setMode(int mode);

  // Opens the database named by the parts of `cs`; its text is not re-parsed.
  void Open(const ConnectionString& cs);
  // Opens from a connection string text in one of the two Access forms.
  void Open(const QString& text);
  // Runs one statement. Outside a transaction it is stored in the file when this returns;
  // inside one, at CommitTrans.
  void Execute(const QString& sql);
  // The same for a statement already in UTF-8 (the engine's own form): no conversion.
  void ExecuteUtf8(std::string_view sql);
  // The tables schema (20): TABLE_NAME and TABLE_TYPE of every table-like object, ordered by
  // TABLE_TYPE, then TABLE_NAME ignoring letter case.
  std::unique_ptr<Recordset> OpenSchema(int schema);
  // Transactions: the statements between BeginTrans and CommitTrans reach the file together
  // at the commit (all of them, or after a crash none once the next writer has opened the
  // file); RollbackTrans discards them. BeginTrans returns the nesting level (1);
  // transactions do not nest, so a second BeginTrans is refused until the first ends.
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  // Whether each commit is flushed to the disk (fsync) before CommitTrans returns, for
  // callers that must survive a power cut. Off by default: it costs a few disk flushes
  // per commit.
  void setSynchronousCommits(bool on) { sync_commits_ = on; }
  // Closes the connection and every recordset opened over it; an open transaction is rolled
  // back. Closing a closed connection is an error, as it is for the component this stands
  // in for.
  void Close();

  // For recordsets: the open session, or throws kErrObjectClosed.
  EngineSession& session();

 private:
  friend class Recordset;
  void Attach(Recordset* rs);
  void Detach(Recordset* rs);

  int mode_ = 0;
  bool sync_commits_ = false;
  std::unique_ptr<EngineSession> session_;
  std::vector<Recordset*> recordsets_;
};

class Recordset : public ComponentObject {
 public:
  Recordset() = default;
  ~Recordset() override;

  int State() const { return open_ ? kStateOpen : kStateClosed; }
  // Opens the result of a SELECT over an open connection.
  void Open(const QString& sql, Connection& connection, int cursorType = kCursorStatic,
            int lockType = kLockUnspecified);
  int FieldCount() const;
  // Fields whose values are stored (not calculated columns): what an insert gives values for.
  int StoredFieldCount() const;
  QString FieldName(int index) const;
  // EOF of the component (the name EOF itself is a C macro).
  bool AtEOF() const;
  void MoveNext();
  // The value of the named field in the current row (letter case ignored).
  QVariant Value(const QString& fieldName) const;
  void Close();

  // Fills the recordset with rows held in memory (schema rowsets).
  void OpenRows(QStringList fields, std::vector<std::vector<QVariant>> rows, Connection* owner);

 private:
  friend class Connection;
  void RequireOpen() const;

  bool open_ = false;
  Connection* owner_ = nullptr;
  QStringList fields_;
  std::vector<bool> calculated_;  // per field, when opened over a table
  std::vector<std::vector<QVariant>> rows_;
  size_t position_ = 0;
};

// Maps class names (letter case ignored) to factories. A factory may throw AdoError, which
// is how a missing provider shows.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ComponentObject>()>;

  // The registry with the two standard classes.
  static ComponentRegistry WithStandardClasses();

  void Register(const QString& className, Factory factory);
  void Unregister(const QString& className);

  // Creates an object by class name; throws kErrCannotCreateObject when unknown.
  std::unique_ptr<ComponentObject> CreateObject(const QString& className) const;
  std::unique_ptr<Connection> CreateConnection(
      const QString& className = QStringLiteral("ADODB.Connection")) const;
  std::unique_ptr<Recordset> CreateRecordset(
      const QString& className = QStringLiteral("ADODB.RecordSet")) const;

 private:
  std::map<QString, Factory> factories_;  // keyed by the lower-cased class name
};

}  // namespace ado

#endif  // TABLOQUILL_DB_COMPONENT_H_

// Copyright 2026 Harrowfen. All rights reserved.

#include "db/component.h"

#include <algorithm>

#include "db/engine_session.h"

namespace ado {

// ---- Connection ----

Connection::Connection() = default;

Connection::~Connection() {
  // Recordsets that outlive the connection lose their back pointer here. Their later Close or
  // destructor then skips Detach on the freed connection.
  for (Recordset* rs : recordsets_) rs->owner_ = nullptr;
}

// A connection counts as open exactly while it holds a session; no other state is kept.
int Connection::State() const { return session_ ? kStateOpen : kStateClosed; }

void Connection::setMode(int mode) {
  if (session_)
    throw AdoError(kErrObjectOpen,
                   QStringLiteral("The connection is already open; its mode cannot change."));
  // The mode is only stored. Values 0 to 16 are accepted, and only while the connection is closed.
  if (mode < 0 || mode > 16)
    throw AdoError(kErrBadArgument,
                   QStringLiteral("The connection mode %1 is not valid.").arg(mode));
  mode_ = mode;
}

void Connection::Open(const ConnectionString& cs) {
  if (session_) throw AdoError(kErrObjectOpen, QStringLiteral("The connection is already open."));
  // session_ is set only after EngineSession::Open returns, so a throw there leaves the connection
  // closed.
  session_ = EngineSession::Open(cs);
}

void Connection::Open(const QString& text) {
  ConnectionString cs;
  // Text in neither Access form is reported as kErrProviderNotFound rather than as a bad argument;
  // parsed parts go to the overload above.
  if (!ParseAccessConnectionString(text, &cs)) {
    throw AdoError(kErrProviderNotFound,
                   QStringLiteral("The connection string names no provider that can be found."));
  }
  Open(cs);
}

void Connection::Execute(const QString& sql) { session().Execute(sql); }

void Connection::ExecuteUtf8(std::string_view sql) { session().ExecuteUtf8(sql); }

std::unique_ptr<Recordset> Connection::OpenSchema(int schema) {
  if (schema != kSchemaTables) {
    throw AdoError(
        kErrBadArgument,
        QStringLiteral("Schema %1 is not offered; only the tables schema (20) is.").arg(schema));
  }
  std::vector<SchemaEntry> entries = session().Tables();
  // The sort is by type first, compared with letter case, then by name ignoring case. For example,
  // ("b","TABLE"), ("A","TABLE"), ("x","LINK") come out as x, A, b.
  std::stable_sort(entries.begin(), entries.end(), [](const SchemaEntry& a, const SchemaEntry& b) {
    if (a.type != b.type) return a.type < b.type;
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
  std::vector<std::vector<QVariant>> rows;
  rows.reserve(entries.size());
  for (const SchemaEntry& e : entries) {
    // Catalog and schema stay null. The values follow the order of the four field names passed
    // below.
    rows.push_back({QVariant(), QVariant(), e.name, e.type});
  }
  auto rs = std::make_unique<Recordset>();
  rs->OpenRows({QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"),
                QStringLiteral("TABLE_NAME"), QStringLiteral("TABLE_TYPE")},
               std::move(rows), this);
  return rs;
}

int Connection::BeginTrans() {
  session().BeginTrans();
  // 1 is returned only after the engine has started the transaction; a refusal throws first.
  return 1;
}

// The sync flag is read at each commit, so setSynchronousCommits can change it between
// transactions.
void Connection::CommitTrans() { session().CommitTrans(sync_commits_); }

void Connection::RollbackTrans() { session().RollbackTrans(); }

void Connection::Close() {
  if (!session_) throw AdoError(kErrObjectClosed, QStringLiteral("The connection is not open."));
  // The loop runs over a copy because each rs->Close calls Detach, which erases from recordsets_.
  for (Recordset* rs : std::vector<Recordset*>(recordsets_)) {
    if (rs->State() == kStateOpen) rs->Close();
  }
  // Closing the engine's session rolls back a transaction left open.
  session_.reset();
}

// Statements, transactions and schema reads all pass through here, which is how a closed
// connection yields kErrObjectClosed.
EngineSession& Connection::session() {
  if (!session_) throw AdoError(kErrObjectClosed, QStringLiteral("The connection is not open."));
  return *session_;
}

void Connection::Attach(Recordset* rs) { recordsets_.push_back(rs); }

void Connection::Detach(Recordset* rs) {
  recordsets_.erase(std::remove(recordsets_.begin(), recordsets_.end(), rs), recordsets_.end());
}

// ---- Recordset ----

Recordset::~Recordset() {
  // Detaching keeps recordsets_ free of a freed pointer. owner_ is already null after Close or
  // after the connection was destroyed.
  if (owner_) owner_->Detach(this);
}

void Recordset::Open(const QString& sql, Connection& connection, int cursorType, int lockType) {
  if (open_) throw AdoError(kErrObjectOpen, QStringLiteral("The recordset is already open."));
  // -1 means unspecified. Cursor types up to 3 and lock types up to 4 pass, and neither is used
  // further.
  if (cursorType < -1 || cursorType > 3 || lockType < -1 || lockType > 4) {
    throw AdoError(kErrBadArgument, QStringLiteral("The cursor or lock type is not valid."));
  }
  QStringList fields;
  std::vector<std::vector<QVariant>> rows;
  // Only the rows a caller may walk are held; the program reads fields and a first row.
  connection.session().Select(sql, &fields, &calculated_, &rows, 1000);
  OpenRows(std::move(fields), std::move(rows), &connection);
}

void Recordset::OpenRows(QStringList fields, std::vector<std::vector<QVariant>> rows,
                         Connection* owner) {
  fields_ = std::move(fields);
  rows_ = std::move(rows);
  position_ = 0;
  open_ = true;
  // Reopening over the same connection skips Attach, so recordsets_ never holds this recordset
  // twice.
  if (owner_ != owner) {
    if (owner_) owner_->Detach(this);
    owner_ = owner;
    if (owner_) owner_->Attach(this);
  }
}

void Recordset::RequireOpen() const {
  if (!open_) throw AdoError(kErrObjectClosed, QStringLiteral("The recordset is not open."));
}

int Recordset::FieldCount() const {
  RequireOpen();
  return static_cast<int>(fields_.size());
}

int Recordset::StoredFieldCount() const {
  RequireOpen();
  int n = 0;
  for (qsizetype i = 0; i < fields_.size(); ++i) {
    // A field without an entry in calculated_ counts as stored. For schema rowsets calculated_ is
    // empty, so all four fields count.
    if (static_cast<size_t>(i) >= calculated_.size() || !calculated_[i]) ++n;
  }
  return n;
}

QString Recordset::FieldName(int index) const {
  RequireOpen();
  if (index < 0 || index >= fields_.size()) {
    throw AdoError(kErrItemNotFound, QStringLiteral("There is no field number %1.").arg(index));
  }
  return fields_[index];
}

bool Recordset::AtEOF() const {
  RequireOpen();
  // An empty result is at EOF as soon as it opens, since position_ 0 already equals the row count.
  return position_ >= rows_.size();
}

void Recordset::MoveNext() {
  RequireOpen();
  // MoveNext from the last row reaches EOF; calling it again at EOF throws.
  if (position_ >= rows_.size()) {
    throw AdoError(kErrEofOrBof, QStringLiteral("There is no current row to move past."));
  }
  ++position_;
}

QVariant Recordset::Value(const QString& fieldName) const {
  RequireOpen();
  if (position_ >= rows_.size()) {
    throw AdoError(kErrEofOrBof, QStringLiteral("There is no current row."));
  }
  for (qsizetype i = 0; i < fields_.size(); ++i) {
    // Returns the value of the first field whose name matches ignoring case, so "table_name" finds
    // TABLE_NAME.
    if (fields_[i].compare(fieldName, Qt::CaseInsensitive) == 0) return rows_[position_][i];
  }
  throw AdoError(kErrItemNotFound,
                 QStringLiteral("The recordset has no field named \"%1\".").arg(fieldName));
}

void Recordset::Close() {
  // Closing a recordset that is already closed throws, as it does for a connection.
  RequireOpen();
  open_ = false;
  fields_.clear();
  calculated_.clear();
  rows_.clear();
  position_ = 0;
  if (owner_) {
    owner_->Detach(this);
    owner_ = nullptr;
  }
}

// ---- ComponentRegistry ----

ComponentRegistry ComponentRegistry::WithStandardClasses() {
  ComponentRegistry r;
  r.Register(QStringLiteral("ADODB.Connection"), [] { return std::make_unique<Connection>(); });
  r.Register(QStringLiteral("ADODB.RecordSet"), [] { return std::make_unique<Recordset>(); });
  return r;
}

void ComponentRegistry::Register(const QString& className, Factory factory) {
  // The lower-cased key makes "ADODB.RecordSet" and "adodb.recordset" one class. Registering a
  // name again replaces its factory.
  factories_[className.toLower()] = std::move(factory);
}

void ComponentRegistry::Unregister(const QString& className) {
  factories_.erase(className.toLower());
}

std::unique_ptr<ComponentObject> ComponentRegistry::CreateObject(const QString& className) const {
  auto it = factories_.find(className.toLower());
  if (it == factories_.end()) {
    throw AdoError(kErrCannotCreateObject,
                   QStringLiteral("The data-access class \"%1\" is not available.").arg(className));
  }
  // An AdoError thrown by the factory itself passes straight to the caller.
  return it->second();
}

std::unique_ptr<Connection> ComponentRegistry::CreateConnection(const QString& className) const {
  std::unique_ptr<ComponentObject> obj = CreateObject(className);
  // An object of another type is deleted by obj as the throw below leaves the function.
  if (auto* c = dynamic_cast<Connection*>(obj.get())) {
    // release stops obj from deleting the object now owned by the returned pointer.
    obj.release();
    return std::unique_ptr<Connection>(c);
  }
  throw AdoError(kErrCannotCreateObject,
                 QStringLiteral("The class \"%1\" does not make connections.").arg(className));
}

std::unique_ptr<Recordset> ComponentRegistry::CreateRecordset(const QString& className) const {
  std::unique_ptr<ComponentObject> obj = CreateObject(className);
  if (auto* r = dynamic_cast<Recordset*>(obj.get())) {
    obj.release();
    return std::unique_ptr<Recordset>(r);
  }
  // The error reports the name asked for, not the object's type.
  throw AdoError(kErrCannotCreateObject,
                 QStringLiteral("The class \"%1\" does not make recordsets.").arg(className));
}

}  // namespace ado

// Copyright 2026 Harrowfen. All rights reserved.

#include "db/engine_session.h"

#include <QFile>
#include <QStringEncoder>

#include "db/ado_error.h"
#include "jet/session.h"

namespace ado {
namespace {

AdoError ToAdoError(const jet::Status& s) {
  // The engine's error number is kept unchanged, so callers see engine numbers alongside the
  // component's own.
  return AdoError(s.number(), QString::fromStdString(s.message()));
}

QVariant ToVariant(const jet::ResultCell& cell) {
  switch (cell.kind) {
    case jet::ValueKind::kNull:
      return QVariant();
    case jet::ValueKind::kBoolean:
      // Any nonzero number counts as true.
      return QVariant(cell.number != 0);
    case jet::ValueKind::kByte:
    case jet::ValueKind::kInt:
    case jet::ValueKind::kLong:
    case jet::ValueKind::kBigInt:
      // Every integer kind becomes a 64-bit integer variant converted from the cell's number.
      return QVariant(static_cast<qlonglong>(cell.number));
    case jet::ValueKind::kFloat:
    case jet::ValueKind::kDouble:
      return QVariant(cell.number);
    default:
      // Every other kind is passed on as the cell's text.
      return QVariant(QString::fromStdString(cell.text));
  }
}

class JetEngineSession : public EngineSession {
 public:
  explicit JetEngineSession(std::unique_ptr<jet::Session> session) : session_(std::move(session)) {}

  // The statement is converted into the shared buffer and run at once. The view stays valid only
  // until the next ToUtf8 call.
  void Execute(const QString& sql) override { ExecuteUtf8(ToUtf8(sql)); }

  void ExecuteUtf8(std::string_view sql) override {
    jet::Status s = session_->Execute(sql);
    if (!s.ok()) throw ToAdoError(s);
  }

  void BeginTrans() override { Check(session_->BeginTransaction()); }
  void CommitTrans(bool sync) override { Check(session_->CommitTransaction(sync)); }
  void RollbackTrans() override { Check(session_->RollbackTransaction()); }

  std::vector<SchemaEntry> Tables() override {
    std::vector<SchemaEntry> out;
    for (const jet::TableEntry& t : session_->database().Tables()) {
      out.push_back({QString::fromStdString(t.name), QString::fromStdString(t.kind)});
    }
    return out;
  }

  void Select(const QString& sql, QStringList* fields, std::vector<bool>* calculated,
              std::vector<std::vector<QVariant>>* rows, size_t maxRows) override {
    // result_ is a member reused across calls. Its columns and rows are copied out before this
    // returns.
    jet::Status s = session_->Execute(ToUtf8(sql), &result_, maxRows);
    if (!s.ok()) throw ToAdoError(s);
    fields->clear();
    for (const std::string& c : result_.columns) fields->append(QString::fromStdString(c));
    *calculated = result_.calculated;
    rows->clear();
    rows->reserve(result_.rows.size());
    for (const auto& r : result_.rows) {
      std::vector<QVariant>& out = rows->emplace_back();
      out.reserve(r.size());
      for (const jet::ResultCell& cell : r) out.push_back(ToVariant(cell));
    }
  }

 private:
  static void Check(const jet::Status& s) {
    if (!s.ok()) throw ToAdoError(s);
  }

  // The statement as UTF-8 in a buffer kept from call to call: one pass, no allocation
  // once the buffer has grown to the longest statement.
  std::string_view ToUtf8(const QString& sql) {
    // requiredSpace gives the largest size sql.size() UTF-16 units can need in UTF-8. The buffer
    // only ever grows.
    const qsizetype room = encoder_.requiredSpace(sql.size());
    if (utf8_.size() < room) utf8_.resize(room);
    char* const begin = utf8_.data();
    // The stateless encoder carries nothing between calls, so each statement is converted on its
    // own.
    char* const end = encoder_.appendToBuffer(begin, sql);
    return std::string_view(begin, static_cast<size_t>(end - begin));
  }

  std::unique_ptr<jet::Session> session_;
  QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
  QByteArray utf8_;
  jet::ResultSet result_;
};

}  // namespace

std::unique_ptr<EngineSession> EngineSession::Open(const ConnectionString& cs) {
  jet::OpenOptions options;
  // The password and path come from the parts of cs, never from its text.
  options.password = cs.password.toStdString();
  options.read_only = false;
  std::unique_ptr<jet::Session> session;
  // The path is encoded with QFile::encodeName, the same encoding FileExists uses for stat.
  jet::Status s = jet::Session::Open(QFile::encodeName(cs.path).toStdString(), options, &session);
  if (!s.ok()) throw ToAdoError(s);
  // The returned object owns the engine session, so destroying it closes the database.
  return std::make_unique<JetEngineSession>(std::move(session));
}

}  // namespace ado

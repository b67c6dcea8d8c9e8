// Copyright 2026 Harrowfen. All rights reserved.
//
// Session: an open database that executes statement texts, one statement per call. This
// is how the program talks to the engine (through the data-access component) and how the
// jetdb tool runs statements, so both go through the same code.
//
//   std::unique_ptr<jet::Session> session;
//   jet::Status s = jet::Session::Open("/data/a.accdb", jet::OpenOptions(), &session);
//   s = session->Execute("INSERT INTO Orders (Id, Item) VALUES (1, 'Pen')");
//   jet::ResultSet rows;
//   s = session->Execute("SELECT Item FROM Orders", &rows);
//
// The statements understood are CREATE TABLE, INSERT INTO and SELECT (one table, named
// columns or *). Outside a transaction a statement takes effect in the file before Execute
// returns; inside one (BeginTransaction ... CommitTransaction) the statements take effect
// together at the commit, or not at all (see jet/transaction.h). Not thread-safe: one
// thread at a time per session.

#ifndef TABLOQUILL_JET_SESSION_H_
#define TABLOQUILL_JET_SESSION_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/database.h"
#include "jet/status.h"
#include "jet/value.h"

namespace jet {

// One value of a result row, owning its text form.
struct ResultCell {
  ValueKind kind = ValueKind::kNull;
  // The value as text: numbers in decimal (money and decimals with their scale), dates as
  // "YYYY-MM-DD HH:MM:SS", Yes/No as "true"/"false", binary and GUIDs as the dump shows
  // them, text as stored.
  std::string text;
  double number = 0;  // numeric kinds: the value as a double
};

// What a statement returned: the column names and rows of a SELECT; nothing otherwise.
struct ResultSet {
  std::vector<std::string> columns;
  std::vector<bool> calculated;  // per column: computed by the database, not stored from input
  std::vector<std::vector<ResultCell>> rows;
  void Clear() {
    columns.clear();
    calculated.clear();
    rows.clear();
  }
};

class Session {
 public:
  // Opens the database at `path` for reading and writing (options.read_only is ignored
  // unless `read_only` is set here).
  static Status Open(const std::string& path, OpenOptions options,
                     std::unique_ptr<Session>* result);
  ~Session();

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Parses and runs one statement. A SELECT fills `result` (when given) with at most
  // `max_rows` rows. Errors: Syntax (the statement does not parse, with the number Jet
  // gives there), NotFound (no such table or column), InvalidArgument and Constraint
  // (a value the column refuses), and the errors of Database::Open and of writing.
  Status Execute(std::string_view sql, ResultSet* result = nullptr,
                 size_t max_rows = static_cast<size_t>(-1));

  // The open database, for reading the catalogue and table definitions.
  Database& database();

  // A write transaction over the open database (see jet/transaction.h); `sync` flushes the
  // commit to the disk.
  Status BeginTransaction();
  Status CommitTransaction(bool sync = false);
  Status RollbackTransaction();
  bool in_transaction();

 private:
  class Rep;
  explicit Session(std::unique_ptr<Rep> rep);
  std::unique_ptr<Rep> rep_;
};

// Fills `cell` from a value read by a cursor.
void ToResultCell(const Value& value, ResultCell* cell);

}  // namespace jet

#endif  // TABLOQUILL_JET_SESSION_H_

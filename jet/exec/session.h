// Copyright 2026 Harrowfen. All rights reserved.
//
// Session: an open database that executes statement texts, one statement per call. This
// is how the program talks to the engine (through the data-access component) and how the
// jetdb tool runs statements, so both go through the same code.
//
// A statement takes effect in the file before Execute returns; there are no transactions.
// Not thread-safe.

#ifndef TABLOQUILL_JET_EXEC_SESSION_H_
#define TABLOQUILL_JET_EXEC_SESSION_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/database.h"
#include "jet/status.h"
#include "jet/table_writer.h"
#include "jet/value.h"
#include "sql/ast.h"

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

  // Parses and runs one statement. A SELECT fills `result` (when given) with at most
  // `max_rows` rows.
  Status Execute(std::string_view sql, ResultSet* result = nullptr,
                 size_t max_rows = static_cast<size_t>(-1));

  Database& database() { return *db_; }

 private:
  explicit Session(std::unique_ptr<Database> db);
  Status RunSelect(const sql::Select& select, ResultSet* result, size_t max_rows);
  Status RunInsert(const sql::Insert& insert);
  Status RunCreateTable(const sql::CreateTable& create);

  std::unique_ptr<Database> db_;
  std::unique_ptr<TableWriter> writer_;  // the last INSERT's table, kept for the next
  std::vector<Value> row_;               // reused row buffer
  std::vector<size_t> stored_;           // the table's stored (not calculated) columns
  std::vector<bool> listed_;             // columns the statement gives a value for
  std::vector<std::string> defaults_;    // texts of default values put in row_
  sql::Statement statement_;             // reused from call to call: steady state allocates nothing
};

// Fills `cell` from a value read by a cursor.
void ToResultCell(const Value& value, ResultCell* cell);

}  // namespace jet

#endif  // TABLOQUILL_JET_EXEC_SESSION_H_

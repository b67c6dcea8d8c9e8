// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/session.h"

#include <charconv>
#include <cstdio>

#include "core/calculated.h"
#include "core/ext_date.h"
#include "exec/defaults.h"
#include "jet/create.h"
#include "jet/table_writer.h"
#include "jet/transaction.h"
#include "sql/ast.h"
#include "sql/parser.h"

namespace jet {

// What a session keeps between statements.
class Session::Rep {
 public:
  explicit Rep(std::unique_ptr<Database> db) : db_(std::move(db)) {}

  Status Execute(std::string_view sql, ResultSet* result, size_t max_rows);
  Database& database() { return *db_; }
  // The kept writer may name a table a rollback removed.
  void ForgetWriter() { writer_.reset(); }

 private:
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

Session::Session(std::unique_ptr<Rep> rep) : rep_(std::move(rep)) {}
Session::~Session() = default;

// On failure *result is left as it was and no session exists.
Status Session::Open(const std::string& path, OpenOptions options,
                     std::unique_ptr<Session>* result) {
  std::unique_ptr<Database> db;
  JET_RETURN_IF_ERROR(Database::Open(path, options, &db));
  result->reset(new Session(std::make_unique<Rep>(std::move(db))));
  return Status::OK();
}

// Forwards to Rep, which keeps the parsed statement, the writer and the buffers between calls.
Status Session::Execute(std::string_view sql, ResultSet* result, size_t max_rows) {
  return rep_->Execute(sql, result, max_rows);
}

Database& Session::database() { return rep_->database(); }

Status Session::Rep::Execute(std::string_view sql, ResultSet* result, size_t max_rows) {
  // Cleared before parsing, so a failed statement never leaves an earlier result behind.
  if (result) result->Clear();
  // Parses into the reused statement_, replacing the previous statement.
  JET_RETURN_IF_ERROR(sql::Parse(sql, &statement_));
  switch (statement_.kind) {
    case sql::StatementKind::kSelect:
      return RunSelect(statement_.select, result, max_rows);
    case sql::StatementKind::kInsert:
      return RunInsert(statement_.insert);
    case sql::StatementKind::kCreateTable:
      return RunCreateTable(statement_.create_table);
    case sql::StatementKind::kNone:
      break;
  }
  // Reached for kNone, text that holds no statement.
  return Status::Syntax("The statement is empty.");
}

Status Session::Rep::RunSelect(const sql::Select& select, ResultSet* result, size_t max_rows) {
  std::shared_ptr<const TableDef> table;
  // Errors other than NotFound are passed up unchanged.
  Status s = db_->GetTable(select.table, &table);
  if (!s.ok()) {
    if (s.IsNotFound()) {
      return Status::NotFound(
          "The database has no table named \"" + std::string(select.table) + "\".",
          kErrNoSuchTable);
    }
    return s;
  }
  // The columns asked for, by position in the table's column list.
  std::vector<size_t> picked;
  // An empty column list takes every column in table order, calculated ones included.
  if (select.columns.empty()) {
    for (size_t i = 0; i < table->columns.size(); ++i) picked.push_back(i);
  } else {
    for (std::string_view want : select.columns) {
      // found starts one past the end, meaning none. The loop never stops early, so the last
      // column whose name compares equal wins.
      size_t found = table->columns.size();
      for (size_t i = 0; i < table->columns.size(); ++i) {
        if (CompareNames(table->columns[i].name, want) == 0) found = i;
      }
      if (found == table->columns.size()) {
        return Status::NotFound("The table \"" + std::string(select.table) +
                                    "\" has no column named \"" + std::string(want) + "\".",
                                kErrNoSuchColumn);
      }
      picked.push_back(found);
    }
  }
  // Without a result the names are still checked, but nothing is filled and no row is read.
  if (!result) return Status::OK();
  for (size_t i : picked) {
    result->columns.push_back(table->columns[i].name);
    result->calculated.push_back(IsCalculated(table->columns[i]));
  }
  // A max_rows of zero yields column names and flags only, without opening a cursor.
  if (max_rows == 0) return Status::OK();

  std::unique_ptr<RowCursor> cursor;
  JET_RETURN_IF_ERROR(db_->NewCursor(table, &cursor));
  while (result->rows.size() < max_rows && cursor->Next()) {
    std::vector<ResultCell>& row = result->rows.emplace_back(picked.size());
    // Cells follow the order of picked, so a column named twice appears twice.
    for (size_t k = 0; k < picked.size(); ++k) ToResultCell(cursor->value(picked[k]), &row[k]);
  }
  // Next returning false means end or error; status tells which.
  return cursor->status();
}

Status Session::Rep::RunInsert(const sql::Insert& insert) {
  // The import sends thousands of rows to one table: its writer is kept between calls.
  if (!writer_ || CompareNames(writer_->table().name, insert.table) != 0) {
    writer_.reset();
    Status s = TableWriter::Open(db_.get(), insert.table, &writer_);
    if (!s.ok()) {
      if (s.IsNotFound()) {
        return Status::NotFound(
            "The database has no table named \"" + std::string(insert.table) + "\".",
            kErrNoSuchTable);
      }
      return s;
    }
  }
  // A reference into the writer's table, valid while writer_ is.
  const TableDef& table = writer_->table();
  // Statements give values for the stored columns only: calculated ones are computed.
  stored_.clear();
  // Rebuilt on every call. For example, columns (A, B calculated, C) give {0, 2}.
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (!IsCalculated(table.columns[i])) stored_.push_back(i);
  }
  // Without a column list, values go in order to the stored columns. With stored_ {0, 2}, exactly
  // 2 values are needed and VALUES (1, 2) fills A and C.
  const size_t targets = insert.columns.empty() ? stored_.size() : insert.columns.size();
  if (insert.values.size() != targets) {
    return Status::InvalidArgument("The statement gives " + std::to_string(insert.values.size()) +
                                       " values for " + std::to_string(targets) + " columns of \"" +
                                       table.name + "\".",
                                   sql::kErrValueCount);
  }
  // Every slot starts null, so a column neither given nor defaulted is inserted as null, and
  // calculated columns stay null.
  row_.assign(table.columns.size(), Value::Null());
  // Without a column list every column counts as given, so ApplyDefaults fills none. With a list,
  // only the named columns are marked below.
  listed_.assign(table.columns.size(), insert.columns.empty());
  for (size_t k = 0; k < insert.values.size(); ++k) {
    // The 0 is replaced below whenever a column list exists.
    size_t column = insert.columns.empty() ? stored_[k] : 0;
    if (!insert.columns.empty()) {
      column = table.columns.size();
      // The last column whose name compares equal wins, as in RunSelect.
      for (size_t i = 0; i < table.columns.size(); ++i) {
        if (CompareNames(table.columns[i].name, insert.columns[k]) == 0) column = i;
      }
      if (column == table.columns.size()) {
        return Status::NotFound("The table \"" + table.name + "\" has no column named \"" +
                                    std::string(insert.columns[k]) + "\".",
                                kErrNoSuchColumn);
      }
      // The named path can reach any column, so calculated ones are refused here; the positional
      // path only yields stored columns.
      if (IsCalculated(table.columns[column])) {
        return Status::InvalidArgument("The column \"" + table.columns[column].name + "\" of \"" +
                                           table.name +
                                           "\" is calculated; a statement cannot give its value.",
                                       3327);
      }
      listed_[column] = true;
    }
    const sql::Value& v = insert.values[k];
    switch (v.kind) {
      // An explicit NULL still marks the column as given, so no default replaces it.
      case sql::ValueKind::kNull:
        row_[column] = Value::Null();
        break;
      case sql::ValueKind::kBoolean:
        row_[column] = Value::Boolean(v.boolean);
        break;
      case sql::ValueKind::kText:
      case sql::ValueKind::kNumber:
        // Converted to the column's type by the writer, as the engine converts text.
        row_[column] = Value::Bytes(ValueKind::kText, v.text);
        break;
    }
  }
  // Defaults fill only slots no value was given for. Any failure stops the insert before the
  // writer sees the row.
  JET_RETURN_IF_ERROR(ApplyDefaults(table, listed_, &row_, &defaults_));
  return writer_->Insert(row_);
}

namespace {

// The stored column type of a statement's column type.
ColumnType StoredType(sql::ColumnType type) {
  switch (type) {
    case sql::ColumnType::kBoolean:
      return ColumnType::kBoolean;
    case sql::ColumnType::kByte:
      return ColumnType::kByte;
    case sql::ColumnType::kInteger16:
      return ColumnType::kInt;
    case sql::ColumnType::kInteger32:
    // Auto-increment shares kLong with 32-bit integers; RunCreateTable tells them apart with the
    // autonumber flag.
    case sql::ColumnType::kAutoIncrement:
      return ColumnType::kLong;
    case sql::ColumnType::kCurrency:
      return ColumnType::kMoney;
    case sql::ColumnType::kSingle:
      return ColumnType::kFloat;
    case sql::ColumnType::kDouble:
      return ColumnType::kDouble;
    case sql::ColumnType::kDateTime:
      return ColumnType::kDateTime;
    case sql::ColumnType::kText:
      return ColumnType::kText;
    case sql::ColumnType::kMemo:
      return ColumnType::kMemo;
    case sql::ColumnType::kBinary:
      return ColumnType::kBinary;
    case sql::ColumnType::kLongBinary:
      return ColumnType::kOle;
    case sql::ColumnType::kGuid:
      return ColumnType::kGuid;
    case sql::ColumnType::kDecimal:
      return ColumnType::kNumeric;
  }
  // Reached only for a value outside the enumerators, which falls back to text.
  return ColumnType::kText;
}

}  // namespace

// The whole design is built before CreateTable is called once, so a NOT NULL column is refused
// before anything is created.
Status Session::Rep::RunCreateTable(const sql::CreateTable& create) {
  writer_.reset();  // the catalogue changes under it
  NewTable design;
  design.name.assign(create.table);
  design.columns.reserve(create.columns.size());
  for (const sql::ColumnDef& c : create.columns) {
    if (c.not_null) {
      return Status::NotSupported("The column \"" + std::string(c.name) + "\" of \"" + design.name +
                                  "\" is declared NOT NULL, which new tables cannot have yet.");
    }
    NewColumn& column = design.columns.emplace_back();
    column.name.assign(c.name);
    column.type = StoredType(c.type);
    // The declared length is copied for every type. Precision and scale are copied only for
    // decimals.
    column.size = c.length;
    column.autonumber = c.type == sql::ColumnType::kAutoIncrement;
    if (c.type == sql::ColumnType::kDecimal) {
      column.precision = c.precision;
      column.scale = c.scale;
    }
    // Primary key columns are collected in declaration order from the columns marked as such.
    if (c.primary_key) design.primary_key.emplace_back(c.name);
  }
  return CreateTable(db_.get(), design);
}

// Fills kind, text and a numeric reading. number stays 0 for null, text, GUID and binary values.
void ToResultCell(const Value& v, ResultCell* cell) {
  cell->kind = v.kind();
  cell->number = 0;
  switch (v.kind()) {
    case ValueKind::kNull:
      cell->text.clear();
      break;
    case ValueKind::kBoolean:
      cell->text = v.as_bool() ? "true" : "false";
      cell->number = v.as_bool() ? 1 : 0;
      break;
    case ValueKind::kByte:
    case ValueKind::kInt:
    case ValueKind::kLong:
    case ValueKind::kBigInt:
    case ValueKind::kComplex:
      cell->text = std::to_string(v.as_int());
      cell->number = static_cast<double>(v.as_int());
      break;
    case ValueKind::kMoney:
      cell->text = FormatMoney(v.as_int());
      // Money is a scaled integer: 123456 gives number 12.3456.
      cell->number = static_cast<double>(v.as_int()) / 10000.0;
      break;
    case ValueKind::kFloat:
    case ValueKind::kDouble: {
      // The shortest text that reads back as the same number.
      char buf[40];
      // A float is formatted as a float, so 0.1f prints as 0.1. Formatted as a double it would
      // print 0.10000000149011612.
      const auto end = v.kind() == ValueKind::kFloat
                           ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v.as_double()))
                           : std::to_chars(buf, buf + sizeof buf, v.as_double());
      cell->text.assign(buf, end.ptr);
      cell->number = v.as_double();
      break;
    }
    case ValueKind::kDateTime: {
      std::string t = FormatDateTime(v.as_double());
      // Replaces the character at index 10 with a space and keeps at most the first 19 characters.
      if (t.size() > 10) t[10] = ' ';
      if (t.size() > 19) t.resize(19);
      cell->text = std::move(t);
      cell->number = v.as_double();
      break;
    }
    case ValueKind::kNumeric:
      cell->text = FormatDecimal(v.decimal());
      // The number is read back from the formatted text; strtod stops at the first character it
      // cannot use.
      cell->number = std::strtod(cell->text.c_str(), nullptr);
      break;
    case ValueKind::kText:
      cell->text.assign(v.bytes());
      break;
    case ValueKind::kGuid:
      cell->text = FormatGuid(v.bytes());
      break;
    case ValueKind::kBinary:
    case ValueKind::kUnsupported:
      cell->text = ToHex(v.bytes());
      break;
    case ValueKind::kExtDateTime: {
      // Seven fractional digits when the value has any, as Access shows them.
      const bool fraction = v.as_int() % 10000000 != 0;
      std::string t = FormatExtDateTime(v.as_int(), fraction ? 7 : 0);
      // Only the separator changes; the length is not cut, so fractional digits stay.
      if (t.size() > 10) t[10] = ' ';
      cell->text = std::move(t);
      cell->number = DateDoubleFromExtTicks(v.as_int());
      break;
    }
  }
}

// Begin and commit pass straight to the database and leave the kept writer in place.
Status Session::BeginTransaction() { return jet::BeginTransaction(&rep_->database()); }

Status Session::CommitTransaction(bool sync) {
  CommitOptions options;
  options.sync = sync;
  return jet::CommitTransaction(&rep_->database(), options);
}

Status Session::RollbackTransaction() {
  // The writer is dropped before the rollback runs and even if it fails, so the next INSERT
  // reopens its table.
  rep_->ForgetWriter();
  return jet::RollbackTransaction(&rep_->database());
}

// Asks the database each time; the session keeps no transaction flag of its own.
bool Session::in_transaction() { return jet::InTransaction(&rep_->database()); }

}  // namespace jet

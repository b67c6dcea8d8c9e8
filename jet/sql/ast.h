// Copyright 2026 Harrowfen. All rights reserved.
//
// The syntax tree of one parsed statement. Names and values are string_views: they point
// into the statement text given to Parse() (which must outlive the tree), or, for a text
// literal whose doubled quotes were undone, into a buffer the Statement owns. Parsing into
// the same Statement again reuses its vectors and buffer, so the steady state of one INSERT
// per row allocates nothing.

#ifndef TABLOQUILL_JET_SQL_AST_H_
#define TABLOQUILL_JET_SQL_AST_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace jet::sql {

// Column types as the statement names them, independent of any file format. The type
// names accepted for each are listed in type_names.cc.
enum class ColumnType : uint8_t {
  kBoolean,        // YESNO, BIT, LOGICAL, LOGICAL1, BOOLEAN
  kByte,           // BYTE, TINYINT, INTEGER1
  kInteger16,      // SHORT, SMALLINT, INTEGER2
  kInteger32,      // LONG, INTEGER, INT, INTEGER4
  kAutoIncrement,  // COUNTER, AUTOINCREMENT: a 32-bit integer the engine numbers
  kCurrency,       // CURRENCY, MONEY
  kSingle,         // SINGLE, REAL, FLOAT4, IEEESINGLE
  kDouble,         // DOUBLE, FLOAT, FLOAT8, IEEEDOUBLE, NUMBER
  kDateTime,       // DATETIME, DATE, TIME, TIMESTAMP
  kText,           // VARCHAR, CHAR, CHARACTER, STRING, TEXT(n), ...: 1 to 255 characters
  kMemo,           // MEMO, LONGTEXT, LONGCHAR, NOTE, NTEXT, and TEXT without a length
  kBinary,         // BINARY, VARBINARY: 1 to 510 bytes
  kLongBinary,     // LONGBINARY, OLEOBJECT, GENERAL, IMAGE
  kGuid,           // GUID, UNIQUEIDENTIFIER
  kDecimal,        // DECIMAL, NUMERIC, DEC: precision 1 to 28, scale 0 to precision
};

// A readable name of the type ("Text", "Long Integer", ...), for messages.
const char* ColumnTypeName(ColumnType type);

struct ColumnDef {
  std::string_view name;
  ColumnType type = ColumnType::kText;
  // kText: the most characters (default 255); kBinary: the most bytes (default 510);
  // 0 for every other type.
  uint16_t length = 0;
  // kDecimal only (default 18 and 0); 0 for every other type.
  uint8_t precision = 0;
  uint8_t scale = 0;
  bool not_null = false;
  bool primary_key = false;
};

enum class ValueKind : uint8_t { kNull, kText, kNumber, kBoolean };

struct Value {
  ValueKind kind = ValueKind::kNull;
  // kText: the literal's characters, quotes removed and doubled quotes undone.
  // kNumber: the number exactly as written, sign included ("-1.5e3"); converting it to a
  // column's type is the engine's job. Empty for kNull and kBoolean.
  std::string_view text;
  bool boolean = false;  // kBoolean: TRUE or FALSE
};

struct CreateTable {
  std::string_view table;
  std::vector<ColumnDef> columns;  // at least one
};

struct Insert {
  std::string_view table;
  // The named target columns; empty when the statement names none, which means every
  // column of the table in its order.
  std::vector<std::string_view> columns;
  std::vector<Value> values;  // at least one; as many as `columns` when that is not empty
};

struct Select {
  std::string_view table;
  std::vector<std::string_view> columns;  // empty for SELECT *
};

enum class StatementKind : uint8_t { kNone, kCreateTable, kInsert, kSelect };

// One parsed statement. Only the member named by `kind` is meaningful; the others keep
// their capacity for later parses. Not copyable (views may point into its own buffer);
// moving keeps every view valid.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;

  // Empties every member but keeps the allocated capacity.
  void Clear();

  StatementKind kind = StatementKind::kNone;
  CreateTable create_table;
  Insert insert;
  Select select;

 private:
  friend class StatementParser;

  // Unescaped text literals. Reserved to the statement's length before the first literal
  // is written, so it never reallocates while views into it are handed out.
  std::vector<char> unescaped_;
};

}  // namespace jet::sql

#endif  // TABLOQUILL_JET_SQL_AST_H_

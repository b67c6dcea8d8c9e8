// Copyright 2026 Harrowfen. All rights reserved.

#include "sql/ast.h"

namespace jet::sql {

// Every enumerator has a case, so "unknown" is returned only for a value outside the enum, such as
// one cast from a stored byte.
const char* ColumnTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
      return "Yes/No";
    case ColumnType::kByte:
      return "Byte";
    case ColumnType::kInteger16:
      return "Integer";
    case ColumnType::kInteger32:
      return "Long Integer";
    case ColumnType::kAutoIncrement:
      return "AutoNumber";
    case ColumnType::kCurrency:
      return "Currency";
    case ColumnType::kSingle:
      return "Single";
    case ColumnType::kDouble:
      return "Double";
    case ColumnType::kDateTime:
      return "Date/Time";
    case ColumnType::kText:
      return "Text";
    case ColumnType::kMemo:
      return "Memo";
    case ColumnType::kBinary:
      return "Binary";
    case ColumnType::kLongBinary:
      return "OLE Object";
    case ColumnType::kGuid:
      return "Replication ID";
    case ColumnType::kDecimal:
      return "Decimal";
  }
  return "unknown";
}

// The vectors are emptied with clear() so the next parse reuses their storage. The views are reset
// to empty so none points into the previous statement's text.
void Statement::Clear() {
  kind = StatementKind::kNone;
  create_table.table = {};
  create_table.columns.clear();
  insert.table = {};
  insert.columns.clear();
  insert.values.clear();
  select.table = {};
  select.columns.clear();
  // Clearing unescaped_ keeps its reservation, so ParseTextLiteral reserves again only for a
  // longer statement, and new literals start at offset 0.
  unescaped_.clear();
}

}  // namespace jet::sql

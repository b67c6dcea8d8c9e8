// Copyright 2026 Harrowfen. All rights reserved.
//
// The column type names a CREATE TABLE statement may use, as Access's SQL spells them.

#ifndef TABLOQUILL_JET_SQL_TYPE_NAMES_H_
#define TABLOQUILL_JET_SQL_TYPE_NAMES_H_

#include <string_view>

#include "sql/ast.h"

namespace jet::sql {

// What may follow a type name in parentheses.
enum class TypeArguments : uint8_t {
  kNone,
  kLength,          // (n): characters for text, bytes for binary
  kPrecisionScale,  // (p) or (p, s)
};

struct TypeSpelling {
  std::string_view name;           // upper case
  ColumnType type;                 // the type when a length is given, or when none is allowed
  ColumnType type_without_length;  // differs only for TEXT, which alone means a memo
  TypeArguments arguments;
};

// The spelling that matches `word` ignoring ASCII case, or nullptr.
const TypeSpelling* FindTypeSpelling(std::string_view word);

}  // namespace jet::sql

#endif  // TABLOQUILL_JET_SQL_TYPE_NAMES_H_

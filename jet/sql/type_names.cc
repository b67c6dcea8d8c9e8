// Copyright 2026 Harrowfen. All rights reserved.

#include "sql/type_names.h"

#include <iterator>

namespace jet::sql {

namespace {

using enum ColumnType;
using enum TypeArguments;

// A plain TEXT follows the OLE DB provider the program was written for, where TEXT alone
// is a memo; TEXT(n) and VARCHAR (with or without a length) are short text.
constexpr TypeSpelling kSpellings[] = {
    {"VARCHAR", kText, kText, kLength},
    {"TEXT", kText, kMemo, kLength},
    {"CHAR", kText, kText, kLength},
    {"CHARACTER", kText, kText, kLength},
    {"NCHAR", kText, kText, kLength},
    {"NVARCHAR", kText, kText, kLength},
    {"STRING", kText, kText, kLength},
    {"ALPHANUMERIC", kText, kText, kLength},
    {"MEMO", kMemo, kMemo, kNone},
    {"LONGTEXT", kMemo, kMemo, kNone},
    {"LONGCHAR", kMemo, kMemo, kNone},
    {"NOTE", kMemo, kMemo, kNone},
    {"NTEXT", kMemo, kMemo, kNone},
    {"BYTE", kByte, kByte, kNone},
    {"TINYINT", kByte, kByte, kNone},
    {"INTEGER1", kByte, kByte, kNone},
    {"SHORT", kInteger16, kInteger16, kNone},
    {"SMALLINT", kInteger16, kInteger16, kNone},
    {"INTEGER2", kInteger16, kInteger16, kNone},
    {"LONG", kInteger32, kInteger32, kNone},
    {"INTEGER", kInteger32, kInteger32, kNone},
    {"INT", kInteger32, kInteger32, kNone},
    {"INTEGER4", kInteger32, kInteger32, kNone},
    {"COUNTER", kAutoIncrement, kAutoIncrement, kNone},
    {"AUTOINCREMENT", kAutoIncrement, kAutoIncrement, kNone},
    {"CURRENCY", kCurrency, kCurrency, kNone},
    {"MONEY", kCurrency, kCurrency, kNone},
    {"SINGLE", kSingle, kSingle, kNone},
    {"REAL", kSingle, kSingle, kNone},
    {"FLOAT4", kSingle, kSingle, kNone},
    {"IEEESINGLE", kSingle, kSingle, kNone},
    {"DOUBLE", kDouble, kDouble, kNone},
    {"FLOAT", kDouble, kDouble, kNone},
    {"FLOAT8", kDouble, kDouble, kNone},
    {"IEEEDOUBLE", kDouble, kDouble, kNone},
    {"NUMBER", kDouble, kDouble, kNone},
    {"DATETIME", kDateTime, kDateTime, kNone},
    {"DATE", kDateTime, kDateTime, kNone},
    {"TIME", kDateTime, kDateTime, kNone},
    {"TIMESTAMP", kDateTime, kDateTime, kNone},
    {"YESNO", kBoolean, kBoolean, kNone},
    {"BIT", kBoolean, kBoolean, kNone},
    {"LOGICAL", kBoolean, kBoolean, kNone},
    {"LOGICAL1", kBoolean, kBoolean, kNone},
    {"BOOLEAN", kBoolean, kBoolean, kNone},
    {"GUID", kGuid, kGuid, kNone},
    {"UNIQUEIDENTIFIER", kGuid, kGuid, kNone},
    {"DECIMAL", kDecimal, kDecimal, kPrecisionScale},
    {"NUMERIC", kDecimal, kDecimal, kPrecisionScale},
    {"DEC", kDecimal, kDecimal, kPrecisionScale},
    {"BINARY", kBinary, kBinary, kLength},
    {"VARBINARY", kBinary, kBinary, kLength},
    {"LONGBINARY", kLongBinary, kLongBinary, kNone},
    {"OLEOBJECT", kLongBinary, kLongBinary, kNone},
    {"GENERAL", kLongBinary, kLongBinary, kNone},
    {"IMAGE", kLongBinary, kLongBinary, kNone},
};

// Only the ASCII letters a to z are shifted, by 32 ('a' is 97, 'A' is 65), so bytes of multi-byte
// UTF-8 characters pass through unchanged and can never match an ASCII table entry.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Only `word` is upper-cased, so `upper` must already be in upper case, as every kSpellings name
// is; comparison is byte by byte with no locale involved.
bool EqualsUpper(std::string_view word, std::string_view upper) {
  // Differing lengths fail at once, so only whole words match: "INT" does not match "INTEGER" or
  // "INTEGER4".
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiUpper(word[i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace

// A linear scan of kSpellings; since no name appears twice in the table, at most one entry can
// match and the order of entries does not change the result.
const TypeSpelling* FindTypeSpelling(std::string_view word) {
  for (const TypeSpelling& s : kSpellings) {
    // The returned pointer is into the static table, so it stays valid for the whole program; for
    // example "varchar" or "VarChar" both return the VARCHAR entry.
    if (EqualsUpper(word, s.name)) return &s;
  }
  return nullptr;
}

}  // namespace jet::sql

// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/table.h"

#include "jet/database.h"

namespace jet {

namespace {
// Only ASCII A-Z are folded. Bytes of 0x80 and above, such as UTF-8 lead and trail bytes, compare
// unchanged.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

// Case-insensitive, byte-wise comparison of the folded bytes, where a proper prefix sorts first.
// Example: "Name" vs "NAMES" matches for 4 bytes, then the shorter string gives -1.
int CompareNames(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t k = 0; k < n; ++k) {
    unsigned char x = static_cast<unsigned char>(FoldAscii(a[k]));
    unsigned char y = static_cast<unsigned char>(FoldAscii(b[k]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Linear search in columns order; returns the first column with this number, or nullptr.
const ColumnDef* TableDef::FindColumnByNumber(uint16_t number) const {
  for (const auto& c : columns) {
    if (c.number == number) return &c;
  }
  return nullptr;
}

// Matching uses CompareNames, so "id" finds a column named "ID". When names differ only in ASCII
// case, the first in columns order wins.
const ColumnDef* TableDef::FindColumn(const std::string& name) const {
  for (const auto& c : columns) {
    if (CompareNames(c.name, name) == 0) return &c;
  }
  return nullptr;
}

// A primary key counts as unique whatever its flags say. A real_index outside real_indexes gives
// false rather than an out-of-range read.
bool TableDef::IsUnique(const IndexDef& index) const {
  if (index.kind == IndexKind::kPrimaryKey) return true;
  if (index.real_index >= real_indexes.size()) return false;
  return (real_indexes[index.real_index].flags & kIndexUnique) != 0;
}

// Type codes outside the listed enumerators fall through the switch and are labelled by storage
// kind alone.
const char* ColumnTypeName(const ColumnDef& column) {
  switch (column.type()) {
    case ColumnType::kBoolean:
      return "BOOLEAN";
    case ColumnType::kByte:
      return "BYTE";
    case ColumnType::kInt:
      return "INT";
    case ColumnType::kLong:
      return "LONG";
    case ColumnType::kMoney:
      return "MONEY";
    case ColumnType::kFloat:
      return "FLOAT";
    case ColumnType::kDouble:
      return "DOUBLE";
    case ColumnType::kDateTime:
      return "SHORT_DATE_TIME";
    case ColumnType::kBinary:
      return "BINARY";
    case ColumnType::kText:
      return "TEXT";
    case ColumnType::kOle:
      return "OLE";
    case ColumnType::kMemo:
      return "MEMO";
    case ColumnType::kGuid:
      return "GUID";
    case ColumnType::kNumeric:
      return "NUMERIC";
    case ColumnType::kComplex:
      return "COMPLEX_TYPE";
    case ColumnType::kBigInt:
      return "BIG_INT";
    case ColumnType::kExtDateTime:
      return "EXT_DATE_TIME";
    case ColumnType::kUnknown0D:
      return "UNKNOWN_0D";
    case ColumnType::kUnknown11:
      return "UNKNOWN_11";
  }
  return column.fixed() ? "UNSUPPORTED_FIXEDLEN" : "UNSUPPORTED_VARLEN";
}

}  // namespace jet

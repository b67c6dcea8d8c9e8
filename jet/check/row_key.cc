// Copyright 2026 Harrowfen. All rights reserved.

#include "check/row_key.h"

#include <array>
#include <optional>
#include <span>

#include "core/ext_date.h"
#include "keys/column_key.h"
#include "keys/text_key.h"

namespace jet::check {

namespace {

// Searches by column number, not by position. *position is the index into table.columns, which is
// also the index into a row's values. Returns nullptr when no column has the number; if two
// columns share a number, the first one wins.
const ColumnDef* ColumnOf(const TableDef& table, uint16_t number, size_t* position) {
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].number == number) {
      *position = i;
      return &table.columns[i];
    }
  }
  return nullptr;
}

// The column's sort order is resolved against the database order through EffectiveSortOrder. An
// empty result means no collation is available for writing keys in that order.
std::optional<keys::TextCollation> CollationOf(const ColumnDef& col, const KeySettings& s) {
  keys::SortOrder order =
      keys::EffectiveSortOrder(keys::SortOrder{col.sort_lcid, col.sort_version}, s.database_order);
  return keys::CollationForWriting(order, false);
}

// Decides from the column type alone, except that text and memo columns also need a collation.
// *why is written only when the result is false.
bool Computable(const ColumnDef& col, const KeySettings& s, std::string* why) {
  switch (col.type()) {
    case ColumnType::kBoolean:
    case ColumnType::kByte:
    case ColumnType::kInt:
    case ColumnType::kLong:
    case ColumnType::kMoney:
    case ColumnType::kBigInt:
    case ColumnType::kFloat:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
    case ColumnType::kGuid:
    case ColumnType::kBinary:
    case ColumnType::kNumeric:
    case ColumnType::kComplex:
    case ColumnType::kExtDateTime:
      return true;
    case ColumnType::kText:
    case ColumnType::kMemo:
      if (CollationOf(col, s)) return true;
      *why = "column '" + col.name + "' uses the sort order " +
             keys::SortOrderName(keys::SortOrder{col.sort_lcid, col.sort_version}, false) +
             ", whose keys the engine cannot compute";
      return false;
    default:
      *why = "column '" + col.name + "' is of a type (" + ColumnTypeName(col) +
             ") whose keys the engine cannot compute";
      return false;
  }
}

}  // namespace

// Stops at the first column that fails, so why names only that column. An index with no columns
// counts as computable.
bool IndexKeysComputable(const TableDef& table, const RealIndexDef& index,
                         const KeySettings& settings, std::string* why) {
  for (const auto& ic : index.columns) {
    size_t pos = 0;
    const ColumnDef* col = ColumnOf(table, ic.column_number, &pos);
    if (col == nullptr) {
      *why = "it names column number " + std::to_string(ic.column_number) +
             ", which the table does not have";
      return false;
    }
    if (!Computable(*col, settings, why)) return false;
  }
  return true;
}

// Resets every field of out, then appends one key part per index column, in index order, each in
// its column's direction. A kUnknown exit returns at once, leaving in key only the parts appended
// so far.
void ComputeRowKey(const TableDef& table, const RealIndexDef& index,
                   const std::vector<Value>& values, const KeySettings& settings, RowKey* out) {
  out->outcome = KeyOutcome::kExact;
  out->key.clear();
  out->all_null = true;
  out->any_null = false;
  out->why.clear();
  auto unknown = [&](std::string why) {
    out->outcome = KeyOutcome::kUnknown;
    out->why = std::move(why);
  };
  for (const auto& ic : index.columns) {
    size_t pos = 0;
    const ColumnDef* col = ColumnOf(table, ic.column_number, &pos);
    // pos must also fall inside values, so a row with fewer values than the table has columns
    // yields kUnknown instead of an out-of-range read.
    if (col == nullptr || pos >= values.size()) return unknown("a key column is missing");
    const Value& v = values[pos];
    const bool asc = ic.ascending;
    // Handled before the Null test, so a Boolean column never sets any_null.
    if (col->type() == ColumnType::kBoolean) {
      // Yes/No is never Null; it counts as a value.
      out->all_null = false;
      keys::AppendBooleanKey(v.as_bool(), asc, &out->key);
      continue;
    }
    // A Null part is appended like any other part, so a row containing Nulls still gets a full
    // key.
    if (v.is_null()) {
      out->any_null = true;
      keys::AppendNullKey(asc, &out->key);
      continue;
    }
    out->all_null = false;
    // The switch is on the value's kind, not on the column's type. The casts narrow as_int to each
    // key's stored width.
    switch (v.kind()) {
      case ValueKind::kByte:
        keys::AppendByteKey(static_cast<uint8_t>(v.as_int()), asc, &out->key);
        break;
      case ValueKind::kInt:
        keys::AppendIntegerKey(static_cast<int16_t>(v.as_int()), asc, &out->key);
        break;
      case ValueKind::kLong:
      case ValueKind::kComplex:  // the stored 32-bit key into the column's hidden table
        keys::AppendLongKey(static_cast<int32_t>(v.as_int()), asc, &out->key);
        break;
      case ValueKind::kMoney:
      case ValueKind::kBigInt:
        keys::AppendInt64Key(v.as_int(), asc, &out->key);
        break;
      case ValueKind::kFloat:
        keys::AppendSingleKey(static_cast<float>(v.as_double()), asc, &out->key);
        break;
      case ValueKind::kDouble:
      case ValueKind::kDateTime:
        keys::AppendDoubleKey(v.as_double(), asc, &out->key);
        break;
      case ValueKind::kExtDateTime: {
        std::string stored;
        // The key is built from the stored encoding, copied byte by byte into the fixed 42-byte
        // array that AppendExtDateKey takes.
        EncodeExtDate(v.as_int(), &stored);
        std::array<uint8_t, 42> b;
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(stored[i]);
        keys::AppendExtDateKey(b, asc, &out->key);
        break;
      }
      case ValueKind::kGuid: {
        if (v.bytes().size() != 16) return unknown("a GUID value is not 16 bytes");
        std::array<uint8_t, 16> g;
        for (size_t i = 0; i < 16; ++i) g[i] = static_cast<uint8_t>(v.bytes()[i]);
        keys::AppendGuidKey(g, asc, &out->key);
        break;
      }
      case ValueKind::kBinary: {
        // Binary values also come from other column types, and only a true Binary column yields a
        // key.
        if (col->type() != ColumnType::kBinary) return unknown("an OLE column is not indexable");
        std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(v.bytes().data()),
                                   v.bytes().size());
        keys::AppendBinaryKey(b, asc, &out->key);
        break;
      }
      case ValueKind::kNumeric: {
        const Decimal& d = v.decimal();
        std::array<uint8_t, 17> stored{};
        // Rebuilds the 17-byte stored Numeric: a sign byte of 0x80 when negative, then the 128-bit
        // magnitude as four 32-bit words from most to least significant, each written low byte
        // first. For example, lo = 0x0102 puts 0x02 at stored[13] and 0x01 at stored[14].
        stored[0] = d.negative ? 0x80 : 0x00;
        const uint32_t words[4] = {static_cast<uint32_t>(d.hi >> 32), static_cast<uint32_t>(d.hi),
                                   static_cast<uint32_t>(d.lo >> 32), static_cast<uint32_t>(d.lo)};
        for (int w = 0; w < 4; ++w) {
          for (int i = 0; i < 4; ++i) {
            stored[1 + 4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
          }
        }
        // A failed status makes the whole key kUnknown.
        if (!keys::AppendNumericKey(stored, asc, settings.ace, &out->key).ok()) {
          return unknown("a Numeric value has no key");
        }
        break;
      }
      case ValueKind::kText: {
        auto collation = CollationOf(*col, settings);
        if (!collation) return unknown("the column's sort order has no key table");
        std::u16string text;
        if (!keys::Utf8ToUtf16(v.bytes(), &text)) return unknown("a text value is not valid");
        // A character without an exact weight lowers the outcome to kUncertain, but the key part
        // is still appended. A later column can still turn the outcome into kUnknown, and no later
        // column turns it back to kExact.
        if (!keys::CanEncodeTextExactly(text, *collation)) out->outcome = KeyOutcome::kUncertain;
        keys::AppendTextKeyUnchecked(text, *collation, asc, &out->key);
        break;
      }
      default:
        return unknown(std::string("column '") + col->name + "' holds a value without a key");
    }
  }
}

}  // namespace jet::check

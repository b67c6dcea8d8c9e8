// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/row_key.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/ext_date.h"

namespace jet::keys {

namespace {

// Wraps a name in single quotes for messages.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Rescales a decimal magnitude (four 32-bit words, most significant first) by powers of ten.
// False when the value does not fit or would lose digits.
bool Rescale(std::array<uint32_t, 4>* words, int from_scale, int to_scale) {
  // w[0] is the most significant word, w[3] the least.
  auto& w = *words;
  // Scaling up multiplies by ten once per step, carrying from the least significant word upward; a
  // carry out of w[0] means the value no longer fits 128 bits.
  for (int s = from_scale; s < to_scale; ++s) {
    uint64_t carry = 0;
    for (int i = 3; i >= 0; --i) {
      uint64_t x = uint64_t{w[i]} * 10 + carry;
      w[i] = static_cast<uint32_t>(x);
      carry = x >> 32;
    }
    if (carry != 0) return false;
  }
  // Scaling down divides by ten once per step from the most significant word; a remainder means a
  // digit would be lost. Example: 125 at scale 2 to scale 1 leaves remainder 5 and fails; 12 at
  // scale 1 to scale 3 becomes 1200.
  for (int s = from_scale; s > to_scale; --s) {
    std::array<uint32_t, 4> q{};
    uint64_t rem = 0;
    for (int i = 0; i < 4; ++i) {
      uint64_t x = (rem << 32) | w[i];
      q[i] = static_cast<uint32_t>(x / 10);
      rem = x % 10;
    }
    if (rem != 0) return false;
    w = q;
  }
  return true;
}

Status WrongValue(const RowKeyPlan& plan, const RowKeyColumn& col, const std::string& what) {
  return Status::InvalidArgument("The value for column " + Quoted(col.name) +
                                 " cannot be used in " + plan.index_name + ": " + what);
}

// Value kinds accepted for the whole-number key types.
bool IsIntegerKind(ValueKind k) {
  return k == ValueKind::kByte || k == ValueKind::kInt || k == ValueKind::kLong ||
         k == ValueKind::kMoney || k == ValueKind::kBigInt;
}

// Value kinds accepted for Single, Double and DateTime columns, so a date can key a Double column
// and a number a DateTime column.
bool IsRealKind(ValueKind k) {
  return k == ValueKind::kFloat || k == ValueKind::kDouble || k == ValueKind::kDateTime;
}

// Appends one non-Null column's key, choosing the encoding by key type and refusing a value whose
// kind or range does not suit it; Nulls are handled by the caller.
Status AppendColumnKey(const RowKeyPlan& plan, const RowKeyColumn& col, const Value& v,
                       std::vector<uint8_t>* key) {
  const bool asc = col.ascending;
  switch (col.type) {
    case KeyColumnType::kByte:
    case KeyColumnType::kInteger:
    case KeyColumnType::kLong:
    case KeyColumnType::kCurrency:
    case KeyColumnType::kBigInt: {
      if (!IsIntegerKind(v.kind())) return WrongValue(plan, col, "it is not a whole number");
      const int64_t i = v.as_int();
      // Narrow types are range-checked before the cast so a value never wraps. Example: 300 in a
      // Byte column is refused rather than keyed as 44.
      if (col.type == KeyColumnType::kByte) {
        if (i < 0 || i > 255) return WrongValue(plan, col, "it is outside 0 to 255");
        AppendByteKey(static_cast<uint8_t>(i), asc, key);
      } else if (col.type == KeyColumnType::kInteger) {
        if (i < INT16_MIN || i > INT16_MAX) return WrongValue(plan, col, "it is out of range");
        AppendIntegerKey(static_cast<int16_t>(i), asc, key);
      } else if (col.type == KeyColumnType::kLong) {
        if (i < INT32_MIN || i > INT32_MAX) return WrongValue(plan, col, "it is out of range");
        AppendLongKey(static_cast<int32_t>(i), asc, key);
      } else {
        // Currency and BigInt take the full 64-bit value with no range check.
        AppendInt64Key(i, asc, key);
      }
      return Status::OK();
    }
    case KeyColumnType::kSingle:
      if (!IsRealKind(v.kind())) return WrongValue(plan, col, "it is not a number");
      // Single keys narrow the double to float first.
      AppendSingleKey(static_cast<float>(v.as_double()), asc, key);
      return Status::OK();
    case KeyColumnType::kDouble:
    case KeyColumnType::kDateTime:
      if (!IsRealKind(v.kind())) return WrongValue(plan, col, "it is not a number or date");
      AppendDoubleKey(v.as_double(), asc, key);
      return Status::OK();
    case KeyColumnType::kBinary: {
      if (v.kind() != ValueKind::kBinary) return WrongValue(plan, col, "it is not binary data");
      auto b = v.bytes();
      AppendBinaryKey(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()), asc, key);
      return Status::OK();
    }
    case KeyColumnType::kGuid: {
      if (v.kind() != ValueKind::kGuid || v.bytes().size() != 16) {
        return WrongValue(plan, col, "it is not a GUID");
      }
      AppendGuidKey(
          std::span<const uint8_t, 16>(reinterpret_cast<const uint8_t*>(v.bytes().data()), 16), asc,
          key);
      return Status::OK();
    }
    case KeyColumnType::kNumeric: {
      if (v.kind() != ValueKind::kNumeric) return WrongValue(plan, col, "it is not a decimal");
      const Decimal& d = v.decimal();
      // The 128-bit magnitude is split into four words, most significant first, as Rescale
      // expects.
      std::array<uint32_t, 4> words = {
          static_cast<uint32_t>(d.hi >> 32), static_cast<uint32_t>(d.hi),
          static_cast<uint32_t>(d.lo >> 32), static_cast<uint32_t>(d.lo)};
      // The magnitude is brought to the column's scale, so one number stored at different scales
      // gives one key.
      if (!Rescale(&words, d.scale, col.scale)) {
        return WrongValue(plan, col, "it does not fit the column's scale");
      }
      // Byte 0 holds the sign, 0x80 for negative; the words follow most significant first, each
      // written least significant byte first.
      std::array<uint8_t, 17> stored{};
      stored[0] = d.negative ? 0x80 : 0x00;
      for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i)
          stored[1 + 4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
      }
      // plan.ace selects between the two descending Numeric layouts.
      return AppendNumericKey(stored, asc, plan.ace, key);
    }
    case KeyColumnType::kText:
    case KeyColumnType::kMemo: {
      if (v.kind() != ValueKind::kText) return WrongValue(plan, col, "it is not text");
      // Kept between calls: a key per row per index would otherwise allocate each time.
      thread_local std::u16string text;
      // Text is converted to UTF-16 for the collation; invalid UTF-8 is refused.
      if (!Utf8ToUtf16(v.bytes(), &text)) return WrongValue(plan, col, "it is not valid UTF-8");
      // Plain ASCII always keys exactly; only other characters need the check.
      const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
      if (!ascii) {
        // Non-ASCII text is refused unless the collation can key it exactly; Describe supplies the
        // reason.
        TextKeyCheck check = CheckTextKey(text, col.collation);
        if (!check.exact()) return WrongValue(plan, col, check.Describe());
      }
      // Unchecked because any check needed was done above.
      AppendTextKeyUnchecked(text, col.collation, asc, key);
      return Status::OK();
    }
    case KeyColumnType::kExtDateTime: {
      // The writer carries the 42 stored bytes; a value read from a row, its ticks.
      std::string stored;
      if (v.kind() == ValueKind::kExtDateTime) {
        // Ticks are encoded into the 42-byte stored form; a kUnsupported value of exactly
        // kExtDateSize bytes is used as stored bytes directly.
        EncodeExtDate(v.as_int(), &stored);
      } else if (v.kind() == ValueKind::kUnsupported && v.bytes().size() == kExtDateSize) {
        stored.assign(v.bytes());
      } else {
        return WrongValue(plan, col, "it is not an extended date/time");
      }
      AppendExtDateKey(std::span<const uint8_t, 42>(reinterpret_cast<const uint8_t*>(stored.data()),
                                                    kExtDateSize),
                       asc, key);
      return Status::OK();
    }
    case KeyColumnType::kBoolean:
    case KeyColumnType::kOle:
      // Yes/No, OLE and any type code not named above reach the refusal below.
      break;
  }
  return WrongValue(plan, col, "its type cannot be keyed");
}

}  // namespace

// Joins with '/' the names of every logical index using real index real; with none, '#' and the
// number are used. Example: logical 'PK' and 'ID' on real 0 of table 'T' give index 'PK/ID' of
// table 'T'.
std::string DescribeIndex(const TableDef& table, std::size_t real) {
  std::string names;
  for (const auto& logical : table.indexes) {
    if (logical.real_index != real) continue;
    if (!names.empty()) names += "/";
    names += logical.name;
  }
  if (names.empty()) names = "#" + std::to_string(real);
  return "index " + Quoted(names) + " of table " + Quoted(table.name);
}

Status PlanRowKey(const TableDef& table, std::size_t real, const KeyFileSettings& settings,
                  RowKeyPlan* out) {
  RowKeyPlan plan;
  // The name comes first so every error below can include it; DescribeIndex does not read
  // real_indexes, so it works even for an out-of-range real.
  plan.index_name = DescribeIndex(table, real);
  plan.ace = IsAce(settings.format);
  const bool jet3 = IsJet3(settings.format);
  // Jet 3 files are refused before the index number is checked.
  if (jet3) {
    return Status::NotSupported("Access 97 files cannot be written: " + plan.index_name +
                                " would need keys in the Access 97 layout");
  }
  if (real >= table.real_indexes.size()) {
    return Status::InvalidArgument("Table " + Quoted(table.name) + " has no index #" +
                                   std::to_string(real));
  }
  const RealIndexDef& def = table.real_indexes[real];
  if (def.columns.empty()) {
    return Status::NotSupported(plan.index_name + " lists no columns; it cannot be maintained");
  }
  for (const IndexColumn& ic : def.columns) {
    RowKeyColumn col;
    col.ascending = ic.ascending;
    const ColumnDef* column = nullptr;
    // Columns are matched by column number, not position; value_index records the position, where
    // BuildRowKey finds the value. With no break, the last column with a matching number wins.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (table.columns[i].number == ic.column_number) {
        column = &table.columns[i];
        col.value_index = i;
      }
    }
    if (column == nullptr) {
      return Status::NotSupported(plan.index_name + " refers to column number " +
                                  std::to_string(ic.column_number) + ", which the table lacks");
    }
    col.name = column->name;
    // The raw type code becomes the key type; the switch below decides from the column type
    // whether it is accepted.
    col.type = static_cast<KeyColumnType>(column->type_code);
    col.scale = column->scale;
    const std::string where = "column " + Quoted(column->name) + " in " + plan.index_name;
    switch (column->type()) {
      case ColumnType::kByte:
      case ColumnType::kInt:
      case ColumnType::kLong:
      case ColumnType::kMoney:
      case ColumnType::kFloat:
      case ColumnType::kDouble:
      case ColumnType::kDateTime:
      case ColumnType::kBinary:
      case ColumnType::kGuid:
      case ColumnType::kNumeric:
      case ColumnType::kBigInt:
      case ColumnType::kExtDateTime:
        break;
      case ColumnType::kText:
      case ColumnType::kMemo: {
        // The column's sort LCID and version, with the database default, decide the sort order; an
        // order with no writing collation refuses the whole table.
        const SortOrder order =
            EffectiveSortOrder({column->sort_lcid, column->sort_version}, settings.database_order);
        auto collation = CollationForWriting(order, jet3);
        if (!collation) {
          return Status::NotSupported("The table cannot be written: " + where + " uses the " +
                                      SortOrderName(order, jet3) +
                                      " sort order, whose index keys the engine cannot build");
        }
        col.collation = *collation;
        break;
      }
      case ColumnType::kBoolean:
        return Status::NotSupported("The table cannot be written: " + where +
                                    " is a Yes/No column, whose index key layout is not known "
                                    "for certain");
      default:
        return Status::NotSupported("The table cannot be written: " + where + " is of type " +
                                    ColumnTypeName(*column) + ", which cannot be keyed");
    }
    // Columns keep the index's column order, which is the order of their keys.
    plan.columns.push_back(std::move(col));
  }
  *out = std::move(plan);
  return Status::OK();
}

Status BuildRowKey(const RowKeyPlan& plan, const std::vector<Value>& row, RowKey* out) {
  // Every field is reset so out can be reused across rows; after an error, key may hold a partial
  // key.
  out->key.clear();
  out->all_null = true;
  out->any_null = false;
  out->first_null = 0;
  for (std::size_t i = 0; i < plan.columns.size(); ++i) {
    const RowKeyColumn& col = plan.columns[i];
    // A short row is refused rather than read past its end.
    if (col.value_index >= row.size()) {
      return Status::InvalidArgument("The row has no value for column " + Quoted(col.name));
    }
    const Value& v = row[col.value_index];
    if (v.is_null()) {
      // A Null column still appends a Null marker so later columns keep their place. Example:
      // columns A, B, C with B and C Null give any_null true, first_null 1 and all_null false.
      if (!out->any_null) out->first_null = i;
      out->any_null = true;
      AppendNullKey(col.ascending, &out->key);
      continue;
    }
    out->all_null = false;
    JET_RETURN_IF_ERROR(AppendColumnKey(plan, col, v, &out->key));
  }
  // The length limit applies to the whole composite key, so it is checked once after all columns.
  Status s = CheckIndexKeyLength(out->key);
  if (!s.ok())
    return Status::InvalidArgument("The row's key in " + plan.index_name +
                                   " is too long: " + s.message());
  return Status::OK();
}

}  // namespace jet::keys

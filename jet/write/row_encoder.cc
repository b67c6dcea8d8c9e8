// Copyright 2026 Harrowfen. All rights reserved.

#include "write/row_encoder.h"

#include <algorithm>
#include <cstring>

#include "core/calculated.h"
#include "core/coding.h"
#include "core/long_value.h"
#include "write/text_encode.h"

namespace jet::write {

namespace {

// Width of a fixed slot: the type's own storage size when FixedStorageSize gives one, otherwise
// the column's declared length, so a type whose storage size is 0 takes col.length.
size_t FixedWidth(ColumnType t, uint16_t column_length) {
  const size_t size = FixedStorageSize(t);
  return size != 0 ? size : column_length;
}

}  // namespace

// The header is kLongValueHeaderSize zero bytes whose first 32-bit word holds the content length
// in its low 24 bits and kLongValueInline in the top byte; the content follows directly. For 10
// bytes of content the word is 10 | (kLongValueInline << 24) and the result is header plus 10
// bytes.
std::string InlineLongValue(std::string_view content) {
  std::string f(kLongValueHeaderSize, '\0');
  Put32(f.data(), static_cast<uint32_t>(content.size()) | (uint32_t{kLongValueInline} << 24));
  f.append(content);
  return f;
}

// var_slots_ is the larger of num_var_cols and the highest var_index + 1, so every var_index gets
// an offset entry even when num_var_cols is smaller.
RowEncoder::RowEncoder(const TableDef* def, const Layout& layout)
    : def_(def), layout_(layout), fixed_area_(def->fixed_area) {
  uint32_t slots = def->num_var_cols;
  for (const ColumnDef& c : def->columns) {
    if (!c.fixed()) slots = std::max<uint32_t>(slots, c.var_index + 1u);
  }
  var_slots_ = slots;
  // A row with no variable part still needs two bytes of fixed area (ACE reads an
  // all-Boolean row wrongly otherwise).
  if (slots == 0 && fixed_area_ < 2) fixed_area_ = 2;
  // Slots that no column maps to stay -1; Build still writes an offset for them, giving a
  // zero-length entry.
  by_var_index_.assign(slots, -1);
  for (size_t i = 0; i < def->columns.size(); ++i) {
    if (!def->columns[i].fixed()) by_var_index_[def->columns[i].var_index] = static_cast<int>(i);
  }
  // Sized once per definition; SetValues reuses these buffers for every row.
  fields_.resize(def->columns.size());
  present_.resize(def->columns.size());
}

// out is first filled with width zero bytes, so a type that writes fewer bytes, or short raw
// bytes, leaves zero padding. Integer values are cut to the slot's size by the casts.
void RowEncoder::EncodeFixed(const ColumnDef& col, const Value& v, std::string* out) const {
  const size_t width = FixedWidth(col.type(), col.length);
  out->assign(width, '\0');
  char* p = out->data();
  switch (col.type()) {
    case ColumnType::kByte:
      p[0] = static_cast<char>(v.as_int());
      break;
    case ColumnType::kInt:
      Put16(p, static_cast<uint16_t>(v.as_int()));
      break;
    case ColumnType::kLong:
    case ColumnType::kComplex:
      Put32(p, static_cast<uint32_t>(v.as_int()));
      break;
    case ColumnType::kMoney:
    case ColumnType::kBigInt:
      Put64(p, static_cast<uint64_t>(v.as_int()));
      break;
    case ColumnType::kFloat: {
      float f = static_cast<float>(v.as_double());
      std::memcpy(p, &f, 4);
      break;
    }
    case ColumnType::kDouble:
    case ColumnType::kDateTime: {
      double d = v.as_double();
      std::memcpy(p, &d, 8);
      break;
    }
    case ColumnType::kNumeric: {
      const Decimal& d = v.decimal();
      // Numeric takes 17 bytes: a sign byte (0x80 when negative) then four 32-bit words from the
      // top of hi down to the bottom of lo. The scale is not written here.
      p[0] = d.negative ? static_cast<char>(0x80) : 0;
      Put32(p + 1, static_cast<uint32_t>(d.hi >> 32));
      Put32(p + 5, static_cast<uint32_t>(d.hi));
      Put32(p + 9, static_cast<uint32_t>(d.lo >> 32));
      Put32(p + 13, static_cast<uint32_t>(d.lo));
      break;
    }
    case ColumnType::kGuid:
    case ColumnType::kExtDateTime:
    default:
      // Raw bytes are copied and cut to the width; a shorter value keeps the zero padding.
      std::memcpy(p, v.bytes().data(), std::min(width, v.bytes().size()));
      break;
  }
}

// values must hold one entry per column in def->columns order. Each call clears the previous row's
// fields and long-value list, so it must run again before every Build.
Status RowEncoder::SetValues(const std::vector<Value>& values) {
  lv_columns_.clear();
  for (size_t i = 0; i < def_->columns.size(); ++i) {
    const ColumnDef& col = def_->columns[i];
    const Value& v = values[i];
    std::string& f = fields_[i];
    f.clear();
    // Calculated columns are tested before Boolean ones, so a calculated Boolean is stored as a
    // wrapped byte instead of only a mask bit.
    if (IsCalculated(col)) {
      present_[i] = !v.is_null();
      if (v.is_null()) continue;
      EncodeCalculated(col, v, &f);
      if (col.long_value()) lv_columns_.push_back(i);
      continue;
    }
    // A plain Boolean has no bytes: its value is its null-mask bit.
    if (col.type() == ColumnType::kBoolean) {
      present_[i] = v.as_bool();
      continue;
    }
    present_[i] = !v.is_null();
    if (v.is_null()) continue;
    switch (col.type()) {
      case ColumnType::kText:
      case ColumnType::kMemo: {
        // Variable text goes through the stored-text encoder, which compresses when the column's
        // flag asks for it; utf16_ is scratch reused across rows.
        if (!col.fixed()) {
          EncodeStoredTextUtf8(v.bytes(), (col.ext_flags & kColumnCompressedUnicode) != 0, &f,
                               &utf16_);
        } else {
          utf16_.clear();
          AppendUtf16FromUtf8(v.bytes(), &utf16_);
          // Fixed-length text: plain UTF-16 filling the column, padded with spaces.
          f = utf16_.substr(0, col.length);
          while (f.size() + 2 <= col.length) f.append(" ", 2);
          // Example for length 10 and "ab": 4 bytes of UTF-16, then three two-byte spaces make 10.
          // For length 11 the spaces stop at 10 and this adds one zero byte.
          f.resize(col.length, '\0');
        }
        break;
      }
      case ColumnType::kBinary:
      case ColumnType::kOle:
        f.assign(v.bytes());
        break;
      default:
        EncodeFixed(col, v, &f);
        break;
    }
    // Long-value fields hold the full content until SetLongValueField replaces it with the in-row
    // part.
    if (col.long_value()) lv_columns_.push_back(i);
  }
  return Status::OK();
}

// Text is encoded the same way as a stored variable column. Other types are trimmed to the type's
// own storage size, not the column length.
void RowEncoder::EncodeCalculated(const ColumnDef& col, const Value& v, std::string* out) {
  // The result as an ordinary column of its type would hold it, inside the wrapper.
  std::string result;
  switch (col.type()) {
    case ColumnType::kBoolean:
      result.assign(1, v.as_bool() ? '\xFF' : '\0');
      break;
    case ColumnType::kNumeric:
      EncodeCalculatedDecimal(v.decimal(), &result);
      break;
    case ColumnType::kText:
    case ColumnType::kMemo:
      EncodeStoredTextUtf8(v.bytes(), (col.ext_flags & kColumnCompressedUnicode) != 0, &result,
                           &utf16_);
      break;
    default:
      EncodeFixed(col, v, &result);
      result.resize(FixedStorageSize(col.type()));
      break;
  }
  out->clear();
  WrapCalculated(result, out);
}

// Sum of the row-count prefix, the fixed area, every present variable field, and, when there are
// slots, the slot count, one offset per slot and the end offset, plus a null mask of
// ceil(max_cols/8) bytes. Example: prefix 2, fixed 8, one slot of 6 bytes, max_cols 10: 2+8+6+6+2
// = 24.
size_t RowEncoder::RowSize() const {
  size_t size = layout_.row_count_size + fixed_area_;
  for (int c : by_var_index_) {
    if (c >= 0 && present_[c]) size += fields_[c].size();
  }
  if (var_slots_ > 0) size += 2 + 2 * var_slots_ + 2;
  size += (def_->max_cols + 7) / 8;
  return size;
}

// Uses fields_ as SetValues left them, so it must run before SetLongValueField. Columns are tried
// greedily in column order. Example: max 4000, row 3950 with every long value out; a 40-byte value
// gives 3990 and stays in, and a following 30-byte one would give 4020 and goes out.
void RowEncoder::PlanLongValues(std::vector<uint8_t>* inline_out) const {
  size_t size = RowSize();
  inline_out->assign(lv_columns_.size(), 0);
  // Every long value out of the row first, then bring short ones back while they fit.
  for (size_t c : lv_columns_) size = size - fields_[c].size() + kLongValueHeaderSize;
  for (size_t k = 0; k < lv_columns_.size(); ++k) {
    size_t n = fields_[lv_columns_[k]].size();
    if (n <= kMaxInlineLongValue && size + n <= layout_.max_row_size) {
      (*inline_out)[k] = 1;
      size += n;
    }
  }
}

// RowSize and Build use the new bytes from this point on.
void RowEncoder::SetLongValueField(size_t column, std::string field) {
  fields_[column] = std::move(field);
}

// The row holds, in order, the column count, the fixed area, the variable data, and at the tail
// the end offset, slot offsets, slot count and null mask.
Status RowEncoder::Build(std::string* row) const {
  const size_t size = RowSize();
  if (size > layout_.max_row_size) {
    return Status::InvalidArgument(
        "The row is too large: it needs " + std::to_string(size) + " bytes and a row of table '" +
            def_->name + "' may take at most " + std::to_string(layout_.max_row_size) + ".",
        3047);
  }
  row->assign(size, '\0');
  char* p = row->data();
  Put16(p, def_->max_cols);
  const size_t fixed_start = layout_.row_count_size;
  char* mask = p + size - (def_->max_cols + 7) / 8;
  for (size_t i = 0; i < def_->columns.size(); ++i) {
    const ColumnDef& col = def_->columns[i];
    // The mask is indexed by col.number, not by the position in def->columns.
    if (present_[i]) mask[col.number / 8] |= static_cast<char>(1u << (col.number % 8));
    // Copies are clamped to col.length so a longer field cannot spill into the next fixed column.
    if (col.fixed() && present_[i] && col.type() != ColumnType::kBoolean) {
      std::memcpy(p + fixed_start + col.fixed_offset, fields_[i].data(),
                  std::min<size_t>(fields_[i].size(), col.length));
    }
  }
  // Without variable slots RowSize counted no offset table, so the mask ends the row right after
  // the fixed area.
  if (var_slots_ == 0) return Status::OK();
  size_t pos = fixed_start + fixed_area_;
  // Offsets run backwards from just before the slot count.
  char* count = mask - 2;
  Put16(count, static_cast<uint16_t>(var_slots_));
  for (uint32_t k = 0; k < var_slots_; ++k) {
    // Offsets are written downward: slot 0 sits just below the count. An absent column gets the
    // same offset as the next slot, which makes it zero-length.
    Put16(count - 2 - 2 * k, static_cast<uint16_t>(pos));
    int c = by_var_index_[k];
    if (c >= 0 && present_[c]) {
      std::memcpy(p + pos, fields_[c].data(), fields_[c].size());
      pos += fields_[c].size();
    }
  }
  Put16(count - 2 - 2 * var_slots_, static_cast<uint16_t>(pos));  // end of the data
  return Status::OK();
}

}  // namespace jet::write

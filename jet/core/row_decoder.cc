// Copyright 2026 Harrowfen. All rights reserved.

#include "core/row_decoder.h"

#include "core/calculated.h"
#include "core/coding.h"
#include "core/ext_date.h"
#include "core/long_value.h"
#include "core/page_rows.h"
#include "core/text.h"

namespace jet {

namespace {

// The Corruption message names the page holding the row, for example "A row on <page> has no
// column count; the file is damaged."
Status BadRow(uint32_t page_no, const char* what) {
  return Status::Corruption(std::string("A row on ") + PageName(page_no) + " has " + what +
                            "; the file is damaged.");
}

}  // namespace

// Every per-column buffer is sized to the column count up front, so Decode and the field helpers
// can index them by column position without growing them.
RowDecoder::RowDecoder(const TableDef* def, const Layout& layout, Pager* pager, uint16_t code_page)
    : def_(def), layout_(layout), pager_(pager), code_page_(code_page) {
  text_.resize(def->columns.size());
  raw_.resize(def->columns.size());
  fields_.resize(def->columns.size());
}

// Reads n+1 two-byte offsets. Entry n is the end of the variable data, so slot k spans
// offsets[k]..offsets[k+1]. Example: len 40, mask 1 byte gives count_pos 37; with n=2 the entries
// are read at 35, 33 and 31, and table_start is 31. Any offset past 31 would point into the
// trailer.
Status RowDecoder::VarOffsetsJet4(const char* row, size_t len, size_t mask_size,
                                  uint32_t* var_count, uint32_t page_no) {
  // Trailer, from the end: null mask, count n, offsets[0..n-1] reversed, eod.
  if (len < 2 + mask_size + 2) return BadRow(page_no, "no room for its variable-column count");
  size_t count_pos = len - mask_size - 2;
  uint32_t n = Get16(row + count_pos);
  // The count must leave room for its own offset table below count_pos. Checking this first keeps
  // count_pos - 2 * (n + 1) from wrapping around.
  if (size_t{n} * 2 + 2 > count_pos - 2) return BadRow(page_no, "too many variable columns");
  var_offsets_.resize(n + 1);
  size_t table_start = count_pos - 2 * (n + 1);
  for (uint32_t k = 0; k <= n; ++k) {
    uint32_t off = Get16(row + count_pos - 2 - 2 * k);
    if (off > table_start) return BadRow(page_no, "a variable column outside the row");
    var_offsets_[k] = off;
  }
  *var_count = n;
  return Status::OK();
}

// Offsets are single bytes, so values above 255 are rebuilt from the jump table. Each jump entry
// holds the index of the first variable slot lying past the next 256-byte boundary.
Status RowDecoder::VarOffsetsJet3(const char* row, size_t len, size_t mask_size,
                                  uint32_t* var_count, uint32_t page_no) {
  // One-byte offsets; a jump table below the count lists the variable columns at which
  // the offsets pass another 256-byte boundary.
  if (len < 1 + mask_size + 1) return BadRow(page_no, "no room for its variable-column count");
  size_t count_pos = len - mask_size - 1;
  uint32_t n = Get8(row + count_pos);
  // One jump byte per full 256 bytes of row before the last byte: len 300 gives 1, len 256 gives
  // 0.
  size_t jumps = (len - 1) / 256;
  if (count_pos < jumps + 1 + n) return BadRow(page_no, "too many variable columns");
  size_t first = count_pos - jumps - 1;  // offset of variable column 0
  // When the end of the data lies below the last boundary, the last jump entry is
  // filler: it still takes its byte, but marks nothing.
  if ((first - n) / 256 < jumps) --jumps;
  if (first < n + 1) return BadRow(page_no, "too many variable columns");
  var_offsets_.resize(n + 1);
  size_t used = 0;
  size_t table_start = first - n;
  for (uint32_t k = 0; k <= n; ++k) {
    while (used < jumps && k == Get8(row + count_pos - 1 - used)) ++used;
    uint32_t off = Get8(row + first - k) + 256 * static_cast<uint32_t>(used);
    if (off > table_start) return BadRow(page_no, "a variable column outside the row");
    var_offsets_[k] = off;
  }
  *var_count = n;
  return Status::OK();
}

// The row's own column count can be smaller than the table's (rows written before columns were
// added). Columns numbered at or beyond it read as Null, or as false for Yes/No. The null mask
// always occupies the last mask_size bytes of the row.
Status RowDecoder::Decode(const char* row, size_t len, uint32_t page_no,
                          std::vector<Value>* values) {
  const size_t count_size = layout_.row_count_size;
  if (len < count_size + 1) return BadRow(page_no, "no column count");
  uint32_t ncols = count_size == 1 ? Get8(row) : Get16(row);
  size_t mask_size = (ncols + 7) / 8;
  if (mask_size + count_size > len) return BadRow(page_no, "a null mask larger than the row");
  const char* mask = row + len - mask_size;

  uint32_t var_count = 0;
  size_t var_table_start = len - mask_size;  // fixed data must end before this
  // With variable columns, the first variable offset bounds the fixed area. Without them, the
  // fixed area runs up to the null mask.
  if (def_->num_var_cols > 0) {
    Status s = layout_.jet3 ? VarOffsetsJet3(row, len, mask_size, &var_count, page_no)
                            : VarOffsetsJet4(row, len, mask_size, &var_count, page_no);
    JET_RETURN_IF_ERROR(s);
    var_table_start = var_offsets_[0];  // fixed data lies before the first variable value
  }

  values->resize(def_->columns.size());
  for (size_t i = 0; i < def_->columns.size(); ++i) {
    const ColumnDef& col = def_->columns[i];
    Value& out = (*values)[i];
    fields_[i] = {};
    // The null mask is indexed by column number, not by position in def_->columns. For example,
    // column number 10 is bit 2 of mask byte 1.
    bool present = col.number < ncols;
    bool bit = present && (Get8(mask + col.number / 8) & (1u << (col.number % 8))) != 0;
    // A calculated Yes/No keeps its result in the row; the mask bit says it is not Null.
    if (col.type() == ColumnType::kBoolean && !IsCalculated(col)) {
      out = Value::Boolean(bit);
      continue;
    }
    if (!bit) {
      out = Value::Null();
      continue;
    }
    const char* p = nullptr;
    size_t n = 0;
    // Fixed data starts after the column count, at the column's fixed_offset.
    if (col.fixed()) {
      size_t start = count_size + col.fixed_offset;
      size_t end = start + col.length;
      size_t limit = def_->num_var_cols > 0 ? var_table_start : len - mask_size;
      if (end > limit) {
        // Rows written before this column was added stop short of it.
        out = Value::Null();
        continue;
      }
      p = row + start;
      n = col.length;
    } else {
      // A row with fewer variable slots than this column's var_index predates the column, so it
      // reads as Null rather than as an error.
      if (col.var_index >= var_count) {
        out = Value::Null();
        continue;
      }
      uint32_t start = var_offsets_[col.var_index];
      uint32_t end = var_offsets_[col.var_index + 1];
      if (end < start) return BadRow(page_no, "variable columns out of order");
      p = row + start;
      n = end - start;
    }
    // Recorded before decoding, so field(i) returns the in-row bytes even when the Value points
    // into text_ or raw_.
    fields_[i] = std::string_view(p, n);
    JET_RETURN_IF_ERROR(IsCalculated(col) ? DecodeCalculated(col, i, p, n, page_no, &out)
                                          : DecodeField(col, i, p, n, page_no, &out));
  }
  return Status::OK();
}

// Jet 3 text uses the column's own code page when it is nonzero, and otherwise the database code
// page given to the constructor.
void RowDecoder::DecodeText(const ColumnDef& col, const char* p, size_t n, std::string* out) const {
  if (layout_.jet3) {
    DecodeCodePageText(p, n, col.code_page ? col.code_page : code_page_, out);
  } else {
    DecodeJet4Text(p, n, out);
  }
}

Status RowDecoder::DecodeCalculated(const ColumnDef& col, size_t index, const char* p, size_t n,
                                    uint32_t page_no, Value* out) {
  // Access leaves a Null result as an empty field.
  if (n == 0) {
    *out = Value::Null();
    return Status::OK();
  }
  // A Memo result is first gathered from its long value into raw_[index], then unwrapped. Any
  // other result is unwrapped in place from the row bytes.
  std::string_view result;
  if (col.type() == ColumnType::kMemo) {
    JET_RETURN_IF_ERROR(
        ReadLongValue(pager_, layout_, p, n, &lval_page_, &lval_read_, &raw_[index]));
    result = UnwrapCalculated(raw_[index]);
  } else {
    result = UnwrapCalculated(std::string_view(p, n));
  }
  switch (col.type()) {
    case ColumnType::kBoolean:
      *out = result.empty() ? Value::Null() : Value::Boolean(result[0] != 0);
      return Status::OK();
    // If the wrapper's decimal cannot be decoded, the raw result bytes are returned as
    // kUnsupported instead of failing the row.
    case ColumnType::kNumeric: {
      Decimal d;
      *out = DecodeCalculatedDecimal(result, &d) ? Value::Numeric(d)
                                                 : Value::Bytes(ValueKind::kUnsupported, result);
      return Status::OK();
    }
    case ColumnType::kMemo:
    case ColumnType::kText:
      DecodeText(col, result.data(), result.size(), &text_[index]);
      *out = Value::Bytes(ValueKind::kText, text_[index]);
      return Status::OK();
    default:
      if (result.empty()) {
        *out = Value::Null();
        return Status::OK();
      }
      // The other result types are stored as in an ordinary column of their type.
      return DecodeField(col, index, result.data(), result.size(), page_no, out);
  }
}

// A field shorter than its type's fixed size becomes kUnsupported with its bytes, so the Get calls
// below never read past n. Types whose FixedStorageSize is 0 skip this check.
Status RowDecoder::DecodeField(const ColumnDef& col, size_t index, const char* p, size_t n,
                               uint32_t page_no, Value* out) {
  ColumnType t = col.type();
  size_t need = FixedStorageSize(t);
  if (need != 0 && n < need) {
    *out = Value::Bytes(ValueKind::kUnsupported, std::string_view(p, n));
    return Status::OK();
  }
  switch (t) {
    case ColumnType::kByte:
      *out = Value::Integer(ValueKind::kByte, Get8(p));
      break;
    case ColumnType::kInt:
      *out = Value::Integer(ValueKind::kInt, static_cast<int16_t>(Get16(p)));
      break;
    case ColumnType::kLong:
      *out = Value::Integer(ValueKind::kLong, static_cast<int32_t>(Get32(p)));
      break;
    case ColumnType::kComplex:
      *out = Value::Integer(ValueKind::kComplex, static_cast<int32_t>(Get32(p)));
      break;
    case ColumnType::kMoney:
      *out = Value::Integer(ValueKind::kMoney, static_cast<int64_t>(Get64(p)));
      break;
    case ColumnType::kBigInt:
      *out = Value::Integer(ValueKind::kBigInt, static_cast<int64_t>(Get64(p)));
      break;
    case ColumnType::kFloat:
      *out = Value::Real(ValueKind::kFloat, GetFloat(p));
      break;
    case ColumnType::kDouble:
      *out = Value::Real(ValueKind::kDouble, GetDouble(p));
      break;
    case ColumnType::kDateTime:
      *out = Value::Real(ValueKind::kDateTime, GetDouble(p));
      break;
    case ColumnType::kGuid:
      *out = Value::Bytes(ValueKind::kGuid, std::string_view(p, 16));
      break;
    // The stored value is 17 bytes: a sign byte with bit 7 set for negative, then the 16-byte
    // magnitude. The scale comes from the column definition, not from the row.
    case ColumnType::kNumeric: {
      Decimal d;
      d.negative = (Get8(p) & 0x80) != 0;
      d.scale = col.scale;
      // Four 32-bit little-endian words, the most significant first.
      d.hi = (uint64_t{Get32(p + 1)} << 32) | Get32(p + 5);
      d.lo = (uint64_t{Get32(p + 9)} << 32) | Get32(p + 13);
      *out = Value::Numeric(d);
      break;
    }
    case ColumnType::kExtDateTime: {
      int64_t ticks = 0;
      *out = DecodeExtDate(std::string_view(p, n), &ticks)
                 ? Value::Integer(ValueKind::kExtDateTime, ticks)
                 : Value::Bytes(ValueKind::kUnsupported, std::string_view(p, n));
      break;
    }
    case ColumnType::kText:
      // The Value refers to text_[index]. The next Decode overwrites that buffer, so text values
      // stay valid only until the next row is decoded.
      DecodeText(col, p, n, &text_[index]);
      *out = Value::Bytes(ValueKind::kText, text_[index]);
      break;
    case ColumnType::kBinary:
      *out = Value::Bytes(ValueKind::kBinary, std::string_view(p, n));
      break;
    // OLE bytes are kept undecoded in text_ and returned as binary.
    case ColumnType::kOle:
      JET_RETURN_IF_ERROR(
          ReadLongValue(pager_, layout_, p, n, &lval_page_, &lval_read_, &text_[index]));
      *out = Value::Bytes(ValueKind::kBinary, text_[index]);
      break;
    // Two buffers are needed because DecodeText reads raw_[index] while writing text_[index].
    case ColumnType::kMemo:
      JET_RETURN_IF_ERROR(
          ReadLongValue(pager_, layout_, p, n, &lval_page_, &lval_read_, &raw_[index]));
      DecodeText(col, raw_[index].data(), raw_[index].size(), &text_[index]);
      *out = Value::Bytes(ValueKind::kText, text_[index]);
      break;
    default:
      *out = Value::Bytes(ValueKind::kUnsupported, std::string_view(p, n));
      break;
  }
  (void)page_no;
  return Status::OK();
}

}  // namespace jet

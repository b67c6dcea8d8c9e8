// Copyright 2026 Harrowfen. All rights reserved.
//
// RowEncoder: the stored bytes of one row of a Jet 4 / ACE table (column count,
// fixed area, variable values, their offset table and the null mask), from values
// already converted to their columns' kinds. Long values (Memo, OLE) are planned
// here and written by LongValueWriter; the encoder only places their in-row part.
// Buffers are kept between rows so encoding does not allocate once warm.

#ifndef TABLOQUILL_JET_WRITE_ROW_ENCODER_H_
#define TABLOQUILL_JET_WRITE_ROW_ENCODER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/layout.h"
#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace jet::write {

// Access keeps a long value in the row only up to this many bytes.
inline constexpr size_t kMaxInlineLongValue = 64;

class RowEncoder {
 public:
  // def must outlive the encoder.
  RowEncoder(const TableDef* def, const Layout& layout);

  // Stores the fields of values (in def->columns order). Memo and OLE fields receive
  // their content (encoded text, raw bytes); call SetLongValueField for each before
  // Build.
  Status SetValues(const std::vector<Value>& values);

  // Columns (indexes into def->columns) holding a non-null Memo or OLE value.
  const std::vector<size_t>& long_value_columns() const { return lv_columns_; }
  // The content of a long value set by SetValues.
  const std::string& long_value_content(size_t column) const { return fields_[column]; }
  // Which long values may stay in the row: short ones, as long as the row fits.
  // Sets inline_out[k] for long_value_columns()[k].
  void PlanLongValues(std::vector<uint8_t>* inline_out) const;
  // Replaces a long value's content with its in-row part (12-byte header, and the
  // data when kept inline).
  void SetLongValueField(size_t column, std::string field);

  // Row size with the fields as they are now.
  size_t RowSize() const;
  // Assembles the row. Fails when it is larger than a row may be.
  Status Build(std::string* row) const;

 private:
  void EncodeFixed(const ColumnDef& col, const Value& v, std::string* out) const;
  // A calculated column's result in its wrapper.
  void EncodeCalculated(const ColumnDef& col, const Value& v, std::string* out);

  const TableDef* def_;
  Layout layout_;
  uint16_t fixed_area_;              // bytes, padded as Access expects
  uint32_t var_slots_;               // variable-offset entries written per row
  std::vector<std::string> fields_;  // per column: stored bytes
  std::vector<uint8_t> present_;     // per column: null-mask bit
  std::vector<int> by_var_index_;    // variable slot -> column index, -1 for none
  std::vector<size_t> lv_columns_;
  std::string utf16_;  // scratch for text
};

// The in-row part of a long value kept in the row.
std::string InlineLongValue(std::string_view content);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_ROW_ENCODER_H_

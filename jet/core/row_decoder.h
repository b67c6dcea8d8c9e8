// Copyright 2026 Harrowfen. All rights reserved.
//
// Turns the bytes of one stored row into Values: column count, null mask, fixed area,
// variable area (Jet 3 one-byte offsets with their jump table, Jet 4 two-byte offsets)
// and long values. Buffers are kept between rows so steady-state decoding does not
// allocate.

#ifndef TABLOQUILL_JET_CORE_ROW_DECODER_H_
#define TABLOQUILL_JET_CORE_ROW_DECODER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout.h"
#include "core/pager.h"
#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace jet {

class RowDecoder {
 public:
  // def and pager must outlive the decoder. code_page applies to Jet 3 text.
  RowDecoder(const TableDef* def, const Layout& layout, Pager* pager, uint16_t code_page);

  // Decodes row[0..len) into values (one per column, in def->columns order). Text and
  // binary values point into row or into the decoder's buffers: both must stay
  // unchanged while the values are used.
  Status Decode(const char* row, size_t len, uint32_t page_no, std::vector<Value>* values);

  // The stored bytes of column i in the row last decoded (for Memo/OLE: the in-row long-value
  // header and any inline data); empty for Null, Yes/No and absent columns.
  std::string_view field(size_t i) const { return fields_[i]; }

 private:
  Status DecodeField(const ColumnDef& col, size_t index, const char* p, size_t n, uint32_t page_no,
                     Value* out);
  // A calculated column: the result inside its wrapper, decoded as its result type.
  Status DecodeCalculated(const ColumnDef& col, size_t index, const char* p, size_t n,
                          uint32_t page_no, Value* out);
  void DecodeText(const ColumnDef& col, const char* p, size_t n, std::string* out) const;
  Status VarOffsetsJet3(const char* row, size_t len, size_t mask_size, uint32_t* var_count,
                        uint32_t page_no);
  Status VarOffsetsJet4(const char* row, size_t len, size_t mask_size, uint32_t* var_count,
                        uint32_t page_no);

  const TableDef* def_;
  Layout layout_;
  Pager* pager_;
  uint16_t code_page_;
  std::vector<std::string> text_;  // per column: decoded text / long value bytes
  std::vector<std::string> raw_;   // per column: raw long-value bytes of memos
  std::string lval_page_;
  uint64_t lval_read_ = 0;  // bytes of LVAL rows read by this decoder (see ReadLongValue)
  std::vector<uint32_t> var_offsets_;     // var_offsets_[k] = start of variable slot k
  std::vector<std::string_view> fields_;  // per column: stored bytes in the last row
};

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_ROW_DECODER_H_

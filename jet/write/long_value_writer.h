// Copyright 2026 Harrowfen. All rights reserved.
//
// LongValueWriter: stores Memo and OLE values that do not stay in the row on LVAL
// pages of their column — one LVAL row when the value fits one, otherwise a chain of
// rows each pointing to the next — and returns the 12-byte header the row keeps.
// New LVAL pages are recorded in the column's two maps (owned and free space).
//
// Crash safety: the chain is written from its last piece to its first and every
// piece is in the file before the header that leads to it is returned, so a row never
// points at a value that is not there.

#ifndef TABLOQUILL_JET_WRITE_LONG_VALUE_WRITER_H_
#define TABLOQUILL_JET_WRITE_LONG_VALUE_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "jet/status.h"
#include "jet/table.h"
#include "write/page_space.h"

namespace jet::write {

// Largest LVAL row Access accepts, and the data a chained row carries after its
// 4-byte pointer to the next.
inline constexpr size_t kMaxLvalRow = 4076;
inline constexpr size_t kChainData = kMaxLvalRow - 4;

class LongValueWriter {
 public:
  // maps may be empty (older files keep no per-column maps).
  LongValueWriter(PageSpace* space, LongValueMaps maps);

  // Forgets the page in use; call when another program may have written.
  void Reset() {
    looked_ = false;
    page_ = 0;
  }

  // Writes content out of the row and sets *header to the in-row part.
  Status Write(std::string_view content, std::string* header);

 private:
  // Places one LVAL row and tells where it went.
  Status StoreRow(std::string_view row, RowRef* where);
  Status FindStartPage();

  PageSpace* space_;
  LongValueMaps maps_;
  bool looked_ = false;
  uint32_t page_ = 0;  // LVAL page taking rows, 0 for none
  std::string buf_;    // its content, as written
  std::string piece_;
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_LONG_VALUE_WRITER_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Rows of a data page: the slot table, row bounds, usage maps stored as rows.

#ifndef TABLOQUILL_JET_CORE_PAGE_ROWS_H_
#define TABLOQUILL_JET_CORE_PAGE_ROWS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/layout.h"
#include "core/pager.h"
#include "jet/status.h"
#include "jet/table.h"

namespace jet {

struct RowSpan {
  uint32_t start = 0;  // offset in the page
  uint32_t end = 0;    // one past the last byte
  uint16_t flags = 0;  // kRowDeleted / kRowOverflow
  uint32_t size() const { return end - start; }
};

// Number of slots on a data page, checked against the page size.
Status RowCountOf(const char* page, const Layout& layout, uint32_t page_no, uint32_t* count);

// Bounds of row `row` on a data page. Fails with Corruption when the slot table or
// the offsets do not fit the page.
Status FindRow(const char* page, const Layout& layout, uint32_t page_no, uint32_t row,
               RowSpan* span);

// Reads page `ref.page` into *buf and locates row `ref.row`, which must be live.
Status ReadRow(Pager* pager, const Layout& layout, RowRef ref, std::string* buf, RowSpan* span);

// Every page a usage map marks, ascending, limited to pages inside the file.
Status ReadUsageMap(Pager* pager, const Layout& layout, RowRef ref, std::vector<uint32_t>* pages);

std::string PageName(uint32_t page);  // "page 12", for messages

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_PAGE_ROWS_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Page images built whole in memory: data pages holding a list of rows, inline usage
// maps and the column layout of a new table. Used where the engine lays out pages
// from nothing (new databases, new tables) rather than changing pages in place.

#ifndef TABLOQUILL_JET_WRITE_PAGE_IMAGE_H_
#define TABLOQUILL_JET_WRITE_PAGE_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/layout.h"
#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace jet::write {

// Bytes of an inline usage-map row: type, start page, 64-byte bitmap.
inline constexpr size_t kInlineMapRowSize = 69;
// Pages one inline map row describes.
inline constexpr uint32_t kInlineMapPages = 64 * 8;

// An inline map (type 0) starting at `start` with the given pages set. Pages outside
// the map's window are InvalidArgument.
Status InlineMapRow(uint32_t start, const std::vector<uint32_t>& pages, std::string* row);

// A data page (type 0x01) owned by `owner` (a TDEF page, 0 for map holder pages) holding
// `rows` in order, row i in slot i. InvalidArgument when they do not fit.
Status DataPageImage(uint32_t owner, const std::vector<std::string>& rows, uint32_t page_size,
                     std::string* page);

// Free bytes left on a data page holding rows of these lengths.
size_t DataPageFree(const std::vector<size_t>& row_lengths, uint32_t page_size);

// Assigns column numbers, variable-offset slots and fixed-area offsets to columns given
// in their final order, and sets max_cols, num_var_cols and fixed_area. Fixed columns get
// consecutive offsets in column order (Yes/No columns take none); variable columns get
// slots in column order, as Access lays out new tables.
void LayOutColumns(TableDef* def);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_PAGE_IMAGE_H_

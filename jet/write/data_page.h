// Copyright 2026 Harrowfen. All rights reserved.
//
// Building and editing data pages (type 0x01): the header, the slot table at the
// start and the rows packed from the end of the page towards it. Table rows, long
// values (LVAL pages) and usage-map rows all live on such pages.

#ifndef TABLOQUILL_JET_WRITE_DATA_PAGE_H_
#define TABLOQUILL_JET_WRITE_DATA_PAGE_H_

#include <cstdint>
#include <string_view>

#include "core/layout.h"
#include "jet/status.h"

namespace jet::write {

// Access keeps at most this many rows on one page.
inline constexpr uint32_t kMaxRowsPerPage = 255;
// Owner field of long-value pages: "LVAL".
inline constexpr uint32_t kLvalOwner = 0x4C41564C;

// Fills page with an empty data page owned by owner (a TDEF page, or kLvalOwner).
void InitDataPage(const Layout& layout, uint32_t owner, char* page);

// Bytes a new row of row_size could use on page (0 when the slot table is full).
uint32_t RoomForRow(const Layout& layout, const char* page);
inline bool RowFits(const Layout& layout, const char* page, size_t row_size) {
  return row_size <= RoomForRow(layout, page);
}

// Where PlaceRow put a row, so a caller can write back only the bytes that changed.
struct Placement {
  uint32_t row = 0;         // slot number
  uint32_t start = 0;       // offset of the row in the page
  uint32_t header_end = 0;  // the header and slot table are bytes [0, header_end)
};

// Adds row at the low end of the free gap and a slot for it. REQUIRES: RowFits.
Placement PlaceRow(const Layout& layout, char* page, std::string_view row);

// Rebuilds page with row `row` replaced by bytes (which may be longer or shorter),
// every other row kept with its slot flags. Fails when the page cannot hold it.
Status ReplaceRow(const Layout& layout, char* page, uint32_t page_no, uint32_t row,
                  std::string_view bytes);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_DATA_PAGE_H_

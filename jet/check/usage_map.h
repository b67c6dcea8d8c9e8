// Copyright 2026 Harrowfen. All rights reserved.
//
// Usage maps read for checking: besides the pages a map marks, where the map itself lives
// (its holder page and, for reference maps, its bitmap pages) and which page numbers it
// describes at all.

#ifndef TABLOQUILL_JET_CHECK_USAGE_MAP_H_
#define TABLOQUILL_JET_CHECK_USAGE_MAP_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/layout.h"
#include "core/pager.h"
#include "jet/status.h"
#include "jet/table.h"

namespace jet::check {

struct MapContents {
  std::vector<uint32_t> marked;        // marked pages inside the file, ascending
  uint64_t marked_past_end = 0;        // marked page numbers at or past the end of the file
  uint32_t holder = 0;                 // the data page holding the map row
  std::vector<uint32_t> bitmap_pages;  // reference maps: their 0x05 pages
  std::vector<std::pair<uint64_t, uint64_t>> described;  // [first, end) ranges it covers
};

// Reads the map row at ref. `what` names the map in messages ("the owned-pages map of
// table 'T'"). On a fault returns Corruption and sets *fault_page.
Status ReadMapContents(Pager* pager, const Layout& layout, RowRef ref, const std::string& what,
                       MapContents* out, uint32_t* fault_page);

}  // namespace jet::check

#endif  // TABLOQUILL_JET_CHECK_USAGE_MAP_H_

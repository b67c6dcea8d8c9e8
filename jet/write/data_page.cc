// Copyright 2026 Harrowfen. All rights reserved.

#include "write/data_page.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/coding.h"
#include "core/page_rows.h"

namespace jet::write {

namespace {

// The lowest row start on the page: where the free gap ends.
uint32_t LowestRowStart(const Layout& layout, const char* page, uint32_t slots) {
  // Slot offsets below this end of the slot table cannot be row starts, so both the quick check
  // and the scan pass over them.
  uint32_t table_end = layout.data_slots + 2 * slots;
  if (slots == 0) return layout.page_size;
  // Rows are packed from the end, so the last slot is normally the lowest.
  uint16_t last = Get16(page + layout.data_slots + 2 * (slots - 1));
  // Quick path: when the last slot is a plain row at or below the slot before it, its offset is
  // the lowest start. For example, slots at 4000 and 3900 give 3900 without a scan.
  if (!(last & (kRowDeleted | kRowOverflow)) && (last & kRowOffsetMask) >= table_end) {
    uint32_t prev = slots > 1 ? Get16(page + layout.data_slots + 2 * (slots - 2)) & kRowOffsetMask
                              : layout.page_size;
    if ((last & kRowOffsetMask) <= prev) return last & kRowOffsetMask;
  }
  // Otherwise every slot is scanned; when no offset is usable, the free gap runs to the page end.
  uint32_t lowest = layout.page_size;
  for (uint32_t i = 0; i < slots; ++i) {
    uint32_t off = Get16(page + layout.data_slots + 2 * i) & kRowOffsetMask;
    if (off >= table_end && off < lowest) lowest = off;
  }
  return lowest;
}

// Rewrites the free-space count at byte 2 as the gap between the slot table and the lowest row, or
// 0 when they meet.
void SetFree(const Layout& layout, char* page, uint32_t slots) {
  uint32_t lowest = LowestRowStart(layout, page, slots);
  uint32_t table_end = layout.data_slots + 2 * slots;
  Put16(page + 2, static_cast<uint16_t>(lowest > table_end ? lowest - table_end : 0));
}

}  // namespace

// Zeroes the whole page first so the slot table and row area start empty; the free count then
// covers everything after the header.
void InitDataPage(const Layout& layout, uint32_t owner, char* page) {
  std::memset(page, 0, layout.page_size);
  page[0] = static_cast<char>(kPageData);
  page[1] = 0x01;
  Put16(page + 2, static_cast<uint16_t>(layout.page_size - layout.data_slots));
  Put32(page + 4, owner);
}

// The slot table is measured with one more slot, the one a new row would take, so the result is
// the bytes left for the row itself.
uint32_t RoomForRow(const Layout& layout, const char* page) {
  uint32_t slots = Get16(page + layout.data_row_count);
  if (slots >= kMaxRowsPerPage) return 0;
  uint32_t table_end = layout.data_slots + 2 * (slots + 1);
  uint32_t lowest = LowestRowStart(layout, page, slots);
  return lowest > table_end ? lowest - table_end : 0;
}

// The new slot carries no flags, and start is not checked against the slot table, so RowFits must
// hold beforehand.
Placement PlaceRow(const Layout& layout, char* page, std::string_view row) {
  uint32_t slots = Get16(page + layout.data_row_count);
  // For example, with the lowest row at 3900 and a 100-byte row, the new row goes at 3800.
  uint32_t start = LowestRowStart(layout, page, slots) - static_cast<uint32_t>(row.size());
  std::memcpy(page + start, row.data(), row.size());
  Put16(page + layout.data_slots + 2 * slots, static_cast<uint16_t>(start));
  Put16(page + layout.data_row_count, static_cast<uint16_t>(slots + 1));
  uint32_t table_end = layout.data_slots + 2 * (slots + 1);
  Put16(page + 2, static_cast<uint16_t>(start - table_end));
  return Placement{slots, start, table_end};
}

// Nothing on the page changes before both checks pass, so a refusal leaves the page as it was.
Status ReplaceRow(const Layout& layout, char* page, uint32_t page_no, uint32_t row,
                  std::string_view bytes) {
  uint32_t slots = 0;
  JET_RETURN_IF_ERROR(RowCountOf(page, layout, page_no, &slots));
  if (row >= slots) {
    return Status::Corruption("Row " + std::to_string(row) + " of " + PageName(page_no) +
                              " does not exist; the file is damaged.");
  }
  struct Kept {
    std::string bytes;
    uint16_t flags;
  };
  // Every row is copied out before any is moved, because repacking overwrites their old places.
  std::vector<Kept> rows(slots);
  uint64_t total = 0;
  for (uint32_t i = 0; i < slots; ++i) {
    RowSpan span;
    JET_RETURN_IF_ERROR(FindRow(page, layout, page_no, i, &span));
    rows[i].flags = span.flags;
    if (i == row) {
      rows[i].bytes.assign(bytes);
    } else {
      rows[i].bytes.assign(page + span.start, span.size());
    }
    total += rows[i].bytes.size();
  }
  uint32_t table_end = layout.data_slots + 2 * slots;
  // total is 64-bit, so the sum of row sizes cannot wrap before this comparison.
  if (table_end + total > layout.page_size) {
    return Status::NotSupported("The rows of " + PageName(page_no) + " no longer fit on it.");
  }
  // The zero-filled body also clears the bytes freed when the new row is shorter.
  std::string body(layout.page_size - table_end, '\0');
  uint32_t end = layout.page_size;
  // Slot 0 is packed at the page end and each later slot below it, so the last slot ends lowest,
  // the order LowestRowStart's quick path expects.
  for (uint32_t i = 0; i < slots; ++i) {
    uint32_t start = end - static_cast<uint32_t>(rows[i].bytes.size());
    std::memcpy(body.data() + (start - table_end), rows[i].bytes.data(), rows[i].bytes.size());
    // Each slot keeps its former flags, ORed onto its new offset.
    Put16(page + layout.data_slots + 2 * i, static_cast<uint16_t>(start | rows[i].flags));
    end = start;
  }
  std::memcpy(page + table_end, body.data(), body.size());
  SetFree(layout, page, slots);
  return Status::OK();
}

}  // namespace jet::write

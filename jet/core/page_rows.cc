// Copyright 2026 Harrowfen. All rights reserved.

#include "core/page_rows.h"

#include "core/coding.h"

namespace jet {

std::string PageName(uint32_t page) { return "page " + std::to_string(page); }

// The slot count is a 16-bit value at data_row_count, and each slot takes 2 bytes starting at
// data_slots. Example for Jet 4: n = 100 needs 14 + 200 = 214 bytes, which fits in 4096.
Status RowCountOf(const char* page, const Layout& layout, uint32_t page_no, uint32_t* count) {
  uint32_t n = Get16(page + layout.data_row_count);
  if (layout.data_slots + 2 * n > layout.page_size) {
    return Status::Corruption("The row table of " + PageName(page_no) +
                              " is larger than the page; the file is damaged.");
  }
  *count = n;
  return Status::OK();
}

// Rows are packed from the page end backward. Row 0 ends at the page end, and row i ends at row
// i-1's start offset. Example on Jet 3: slot0 = 1900 gives row 0 = 1900..2048, and slot1 = 1800
// gives row 1 = 1800..1900.
Status FindRow(const char* page, const Layout& layout, uint32_t page_no, uint32_t row,
               RowSpan* span) {
  uint32_t count = 0;
  JET_RETURN_IF_ERROR(RowCountOf(page, layout, page_no, &count));
  if (row >= count) {
    return Status::Corruption("Row " + std::to_string(row) + " of " + PageName(page_no) +
                              " does not exist; the file is damaged.");
  }
  uint16_t slot = Get16(page + layout.data_slots + 2 * row);
  // The low 13 bits are the offset; bits 0x8000 and 0x4000 are kept separately in flags.
  uint32_t start = slot & kRowOffsetMask;
  uint32_t end = row == 0 ? layout.page_size
                          : (Get16(page + layout.data_slots + 2 * (row - 1)) & kRowOffsetMask);
  span->flags = slot & (kRowDeleted | kRowOverflow);
  uint32_t table_end = layout.data_slots + 2 * count;
  // A live row must start after the slot table, end inside the page and not be reversed.
  if (start < table_end || end > layout.page_size || start > end) {
    if (span->flags & kRowDeleted) {  // deleted rows may keep stale offsets
      // A deleted row with bad offsets gets an empty span at the table end, so its size is 0
      // instead of failing.
      span->start = span->end = table_end;
      return Status::OK();
    }
    return Status::Corruption("Row " + std::to_string(row) + " of " + PageName(page_no) +
                              " lies outside the page; the file is damaged.");
  }
  span->start = start;
  span->end = end;
  return Status::OK();
}

Status ReadRow(Pager* pager, const Layout& layout, RowRef ref, std::string* buf, RowSpan* span) {
  // The buffer is resized to one page so callers can reuse a single string; the returned span
  // indexes into it.
  buf->resize(layout.page_size);
  JET_RETURN_IF_ERROR(pager->ReadPage(ref.page, buf->data()));
  if (Get8(buf->data()) != kPageData) {
    return Status::Corruption(
        PageName(ref.page) + " should hold data rows but is of another kind; the file is damaged.");
  }
  JET_RETURN_IF_ERROR(FindRow(buf->data(), layout, ref.page, ref.row, span));
  // A row reached through a pointer must be live, so a deleted one means the pointer is damaged.
  if (span->flags & kRowDeleted) {
    return Status::Corruption("Row " + std::to_string(ref.row) + " of " + PageName(ref.page) +
                              " is referenced but deleted; the file is damaged.");
  }
  return Status::OK();
}

// The row's first byte selects the form: 0 is a bitmap inside the row, and 1 is a list of bitmap
// pages. Pages come out ascending because bits are visited in page order.
Status ReadUsageMap(Pager* pager, const Layout& layout, RowRef ref, std::vector<uint32_t>* pages) {
  pages->clear();
  if (ref.empty()) return Status::OK();
  std::string holder;
  RowSpan span;
  JET_RETURN_IF_ERROR(ReadRow(pager, layout, ref, &holder, &span));
  const char* row = holder.data() + span.start;
  uint32_t len = span.size();
  if (len < 1) return Status::Corruption("The usage map on " + PageName(ref.page) + " is empty.");
  uint32_t limit = pager->page_count();
  uint8_t type = Get8(row);
  if (type == 0) {
    if (len < 5) {
      return Status::Corruption("The usage map on " + PageName(ref.page) + " is too short.");
    }
    // Inline form: the first page number sits at offset 1, and bit b of byte 5+j marks page start
    // + 8j + b. Example: start 100 with byte 6 = 0x05 gives pages 108 and 110.
    uint64_t start = Get32(row + 1);
    for (uint32_t byte = 5; byte < len; ++byte) {
      uint8_t bits = Get8(row + byte);
      if (bits == 0) continue;
      for (int b = 0; b < 8; ++b) {
        if (!(bits & (1u << b))) continue;
        uint64_t p = start + 8ull * (byte - 5) + b;
        // Marked pages at or past the page count are skipped silently rather than reported.
        if (p < limit) pages->push_back(static_cast<uint32_t>(p));
      }
    }
    return Status::OK();
  }
  if (type != 1) {
    return Status::Corruption("The usage map on " + PageName(ref.page) + " has unknown type " +
                              std::to_string(type) + ".");
  }
  // Reference map: a list of bitmap pages, each covering (page size - 4) * 8 pages.
  const uint64_t per_page = 8ull * (layout.page_size - 4);
  std::string bitmap(layout.page_size, '\0');
  // Each 4-byte entry after the type byte names one bitmap page. Entry k covers pages from
  // per_page * k, and a zero entry marks nothing in its range. Example on Jet 4: per_page = 8 *
  // 4092 = 32736.
  for (uint32_t k = 0; 1 + 4 * k + 4 <= len; ++k) {
    uint32_t map_page = Get32(row + 1 + 4 * k);
    if (map_page == 0) continue;
    JET_RETURN_IF_ERROR(pager->ReadPage(map_page, bitmap.data()));
    if (Get8(bitmap.data()) != kPageUsageBitmap) {
      return Status::Corruption(PageName(map_page) +
                                " should be a usage bitmap but is not; the file is damaged.");
    }
    // Bits start after the bitmap page's 4-byte header, matching the page size - 4 used for
    // per_page.
    for (uint32_t byte = 4; byte < layout.page_size; ++byte) {
      uint8_t bits = Get8(bitmap.data() + byte);
      if (bits == 0) continue;
      for (int b = 0; b < 8; ++b) {
        if (!(bits & (1u << b))) continue;
        uint64_t p = per_page * k + 8ull * (byte - 4) + b;
        if (p < limit) pages->push_back(static_cast<uint32_t>(p));
      }
    }
  }
  return Status::OK();
}

}  // namespace jet

// Copyright 2026 Harrowfen. All rights reserved.

#include "write/page_image.h"

#include <algorithm>
#include <cstring>

#include "core/coding.h"

namespace jet::write {

// Byte 0 stays 0 (the inline type), bytes 1-4 hold start and the bitmap begins at byte 5. With
// start 100, page 109 is bit 9: byte 6, bit 1.
Status InlineMapRow(uint32_t start, const std::vector<uint32_t>& pages, std::string* row) {
  row->assign(kInlineMapRowSize, '\0');
  Put32(&(*row)[1], start);
  for (uint32_t p : pages) {
    if (p < start || p - start >= kInlineMapPages) {
      return Status::InvalidArgument("Page " + std::to_string(p) +
                                     " lies outside the window of an inline usage map.");
    }
    const uint32_t bit = p - start;
    (*row)[5 + bit / 8] = static_cast<char>((*row)[5 + bit / 8] | (1 << (bit % 8)));
  }
  return Status::OK();
}

size_t DataPageFree(const std::vector<size_t>& row_lengths, uint32_t page_size) {
  size_t used = 14 + 2 * row_lengths.size();
  for (size_t n : row_lengths) used += n;
  // 14 header bytes plus a 2-byte slot per row. For rows of 100 and 200 bytes on a 4096-byte page:
  // 4096 - 318 = 3778. Overfull rows give 0 rather than wrapping.
  return used <= page_size ? page_size - used : 0;
}

Status DataPageImage(uint32_t owner, const std::vector<std::string>& rows, uint32_t page_size,
                     std::string* page) {
  size_t used = 14 + 2 * rows.size();
  for (const auto& r : rows) used += r.size();
  if (used > page_size || rows.size() > 255) {
    return Status::InvalidArgument("The rows do not fit on one data page.");
  }
  page->assign(page_size, '\0');
  char* p = page->data();
  p[0] = static_cast<char>(kPageData);
  p[1] = 0x01;
  Put16(p + 2, static_cast<uint16_t>(page_size - used));
  Put32(p + 4, owner);
  Put16(p + 12, static_cast<uint16_t>(rows.size()));
  // Rows are packed down from the page end, so row 0 lies last in the page; slot k records its
  // row's offset.
  size_t end = page_size;
  for (size_t k = 0; k < rows.size(); ++k) {
    end -= rows[k].size();
    std::memcpy(p + end, rows[k].data(), rows[k].size());
    Put16(p + 14 + 2 * k, static_cast<uint16_t>(end));
  }
  return Status::OK();
}

void LayOutColumns(TableDef* def) {
  uint16_t fixed = 0, var = 0;
  for (size_t k = 0; k < def->columns.size(); ++k) {
    ColumnDef& c = def->columns[k];
    c.number = static_cast<uint16_t>(k);
    c.order = static_cast<uint16_t>(k);
    if (c.fixed()) {
      // A fixed column takes the count of variable columns before it but does not advance it. For
      // Long(4), Text, Yes/No, Double(8): offsets 0, 0, 0, 4; var_index 0, 0, 1, 1; fixed_area 12.
      c.var_index = var;
      if (c.type() == ColumnType::kBoolean) {
        c.fixed_offset = 0;
      } else {
        c.fixed_offset = fixed;
        fixed = static_cast<uint16_t>(fixed + c.length);
      }
    } else {
      c.var_index = var++;
      c.fixed_offset = 0;
    }
  }
  def->max_cols = static_cast<uint16_t>(def->columns.size());
  def->num_var_cols = var;
  def->fixed_area = fixed;
}

}  // namespace jet::write

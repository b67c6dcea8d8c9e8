// Copyright 2026 Harrowfen. All rights reserved.

#include "check/usage_map.h"

#include "core/coding.h"
#include "core/page_rows.h"

namespace jet::check {

namespace {

// Bit i of byte j stands for page first + 8*j + i, least significant bit first. Pages at or past
// limit are only counted, not listed. For example, with first 64, byte 1 = 0x05 marks pages 72 and
// 74.
void AddBits(const char* bits, size_t bytes, uint64_t first, uint32_t limit, MapContents* out) {
  for (size_t j = 0; j < bytes; ++j) {
    uint8_t b = Get8(bits + j);
    if (b == 0) continue;
    for (int i = 0; i < 8; ++i) {
      if (!(b & (1u << i))) continue;
      uint64_t p = first + 8ull * j + i;
      if (p < limit) {
        out->marked.push_back(static_cast<uint32_t>(p));
      } else {
        ++out->marked_past_end;
      }
    }
  }
}

}  // namespace

// Reads the map row at ref and decodes it by its first byte. Type 0 holds the bitmap inline after
// a 32-bit start page. Type 1 lists bitmap pages, each covering a fixed run of pages.
Status ReadMapContents(Pager* pager, const Layout& layout, RowRef ref, const std::string& what,
                       MapContents* out, uint32_t* fault_page) {
  *out = MapContents{};
  auto fail = [&](uint32_t page, std::string message) {
    *fault_page = page;
    return Status::Corruption(std::move(message));
  };
  if (ref.page == 0 || ref.page >= pager->page_count()) {
    return fail(ref.page, what + " is said to be on " + PageName(ref.page) +
                              ", which lies outside the file.");
  }
  std::string holder;
  RowSpan span;
  Status s = ReadRow(pager, layout, ref, &holder, &span);
  if (!s.ok()) return fail(ref.page, what + " cannot be read: " + s.message());
  out->holder = ref.page;
  const char* row = holder.data() + span.start;
  const uint32_t len = span.size();
  const uint32_t limit = pager->page_count();
  if (len < 1) return fail(ref.page, what + " on " + PageName(ref.page) + " is empty.");
  const uint8_t type = Get8(row);
  if (type == 0) {
    if (len < 5) return fail(ref.page, what + " on " + PageName(ref.page) + " is too short.");
    uint64_t start = Get32(row + 1);
    // Each byte after the 5-byte header covers 8 pages from start. For example, start 100 and a
    // 13-byte row describe pages 100 to 163.
    out->described.emplace_back(start, start + 8ull * (len - 5));
    AddBits(row + 5, len - 5, start, limit, out);
    return Status::OK();
  }
  if (type != 1) {
    return fail(ref.page, what + " on " + PageName(ref.page) + " has unknown type " +
                              std::to_string(type) + ".");
  }
  // A bitmap page gives every byte after its 4-byte header to bits, so slot k covers pages
  // per_page*k up to per_page*(k+1). For example, 4096-byte pages give 32736 pages per slot.
  const uint64_t per_page = 8ull * (layout.page_size - 4);
  std::string bitmap(layout.page_size, '\0');
  // Slots are 4-byte page numbers after the type byte. A partial slot at the end of the row is
  // ignored.
  for (uint32_t k = 0; 1 + 4 * k + 4 <= len; ++k) {
    uint32_t map_page = Get32(row + 1 + 4 * k);
    // Access leaves negative numbers in unused slots (seen in a global map): no page.
    if (map_page == 0 || map_page >= 0x80000000u) continue;
    if (map_page >= limit) {
      return fail(ref.page, what + " on " + PageName(ref.page) + " names bitmap " +
                                PageName(map_page) + ", which lies outside the file.");
    }
    s = pager->ReadPage(map_page, bitmap.data());
    if (!s.ok()) return fail(map_page, s.message());
    // Each named bitmap page must carry the usage-bitmap page type in its first byte before its
    // bits are trusted.
    if (Get8(bitmap.data()) != kPageUsageBitmap) {
      return fail(map_page, PageName(map_page) + " should be a usage bitmap of " + what +
                                " but is a page of type " + std::to_string(Get8(bitmap.data())) +
                                ".");
    }
    out->bitmap_pages.push_back(map_page);
    out->described.emplace_back(per_page * k, per_page * (k + 1));
    AddBits(bitmap.data() + 4, layout.page_size - 4, per_page * k, limit, out);
  }
  return Status::OK();
}

}  // namespace jet::check

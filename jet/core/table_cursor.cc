// Copyright 2026 Harrowfen. All rights reserved.

#include "core/table_cursor.h"

#include <cstring>

#include "core/coding.h"
#include "core/page_rows.h"

namespace jet {

RowCursor::~RowCursor() = default;

// decoder_ is built from def_.get(), which is valid here only because def_ is declared before
// decoder_. page_ is allocated once at page size and reused for every page.
TableCursor::TableCursor(std::shared_ptr<const TableDef> def, Pager* pager, const Layout& layout,
                         uint16_t code_page)
    : def_(std::move(def)),
      pager_(pager),
      layout_(layout),
      decoder_(def_.get(), layout, pager, code_page),
      page_(layout.page_size, '\0') {
  values_.reserve(def_->columns.size());
}

// Fills pages_ from the table's owned-pages usage map. If the map lists no pages, the first Next()
// ends the scan.
Status TableCursor::Init() { return ReadUsageMap(pager_, layout_, def_->owned_pages, &pages_); }

// Each hop decodes a 4-byte row pointer, reads the target page into overflow_, checks that it is a
// data page and locates the row. The chain ends at a row that is not itself an overflow pointer.
// After kMaxOverflowHops hops the chain is reported as endless.
Status TableCursor::FollowOverflow(const char* data, size_t size, const char** row, size_t* len) {
  char ptr[4];
  for (int hop = 0; hop < kMaxOverflowHops; ++hop) {
    if (size < 4) {
      return Status::Corruption("An overflow row on " + PageName(page_no_) +
                                " is too short to point anywhere; the file is damaged.");
    }
    RowPointer at = RowPointer::Decode(data);
    overflow_.resize(layout_.page_size);
    JET_RETURN_IF_ERROR(pager_->ReadPage(at.page, overflow_.data()));
    if (Get8(overflow_.data()) != kPageData) {
      return Status::Corruption("An overflow row points to " + PageName(at.page) +
                                ", which holds no rows; the file is damaged.");
    }
    RowSpan span;
    JET_RETURN_IF_ERROR(FindRow(overflow_.data(), layout_, at.page, at.row, &span));
    data = overflow_.data() + span.start;
    size = span.size();
    if (!(span.flags & kRowOverflow) || (span.flags & kRowDeleted)) {
      // The moved row itself (flagged deleted so scans pass over it).
      *row = data;
      *len = size;
      return Status::OK();
    }
    // Another pointer: copy it out before the buffer is reused.
    if (size < 4) continue;  // reported at the top of the loop
    // The next ReadPage overwrites overflow_, so the 4 pointer bytes are copied to a local buffer
    // first.
    std::memcpy(ptr, data, 4);
    data = ptr;
    size = 4;
  }
  return Status::Corruption("A chain of overflow rows starting on " + PageName(page_no_) +
                            " does not end; the file is damaged.");
}

// Walks pages in usage-map order and rows in slot order. Any error is kept in status_ and marks
// the cursor done, so a false return is either the end of the table or a failure, told apart by
// status().
bool TableCursor::Next() {
  if (done_) return false;
  while (true) {
    if (!page_loaded_ || next_row_ >= rows_on_page_) {
      if (next_page_ >= pages_.size()) {
        done_ = true;
        return false;
      }
      page_no_ = pages_[next_page_++];
      page_loaded_ = false;
      Status s = pager_->ReadPage(page_no_, page_.data());
      if (!s.ok()) return Fail(std::move(s));
      // Only data pages owned by this table hold its rows.
      if (Get8(page_.data()) != kPageData || Get32(page_.data() + 4) != def_->tdef_page) continue;
      s = RowCountOf(page_.data(), layout_, page_no_, &rows_on_page_);
      if (!s.ok()) return Fail(std::move(s));
      next_row_ = 0;
      page_loaded_ = true;
      continue;
    }
    // next_row_ advances before the row is examined, so deleted rows and failures never revisit
    // the same slot.
    uint32_t r = next_row_++;
    RowSpan span;
    Status s = FindRow(page_.data(), layout_, page_no_, r, &span);
    if (!s.ok()) return Fail(std::move(s));
    if (span.flags & kRowDeleted) continue;
    const char* data = page_.data() + span.start;
    size_t len = span.size();
    if (span.flags & kRowOverflow) {
      s = FollowOverflow(data, len, &data, &len);
      if (!s.ok()) return Fail(std::move(s));
    }
    s = decoder_.Decode(data, len, page_no_, &values_);
    if (!s.ok()) return Fail(std::move(s));
    // The position is the page and slot where the scan found the row, even when its data came from
    // an overflow page. The slot is stored in 8 bits.
    position_ = RowRef{page_no_, static_cast<uint8_t>(r)};
    return true;
  }
}

}  // namespace jet

// Copyright 2026 Harrowfen. All rights reserved.

#include "core/long_value.h"

#include <algorithm>

#include "core/coding.h"
#include "core/page_rows.h"

namespace jet {

namespace {

// Reads one LVAL row through ReadRow and adds its size to the shared *stored_read. If that total
// ever passes the file's byte size (page count times page size), values must be reusing rows, so
// the scan stops with Corruption instead of walking them again.
Status ReadLvalRow(Pager* pager, const Layout& layout, RowPointer at, std::string* buf,
                   uint64_t* stored_read, RowSpan* span) {
  JET_RETURN_IF_ERROR(ReadRow(pager, layout, RowRef{at.page, at.row}, buf, span));
  *stored_read += span->size();
  if (*stored_read > uint64_t{pager->page_count()} * layout.page_size) {
    return Status::Corruption(
        "Memo or OLE values read back more stored bytes than the file "
        "holds (values share or loop over the rows on " +
        PageName(at.page) + "); the file is damaged.");
  }
  return Status::OK();
}

}  // namespace

Status ReadLongValue(Pager* pager, const Layout& layout, const char* field, size_t size,
                     std::string* page_buf, uint64_t* stored_read, std::string* out) {
  out->clear();
  // The first 12 bytes hold the length-and-kind word and, for stored values, a row pointer at
  // offset 4, so a shorter field cannot be decoded at all.
  if (size < kLongValueHeaderSize) {
    return Status::Corruption(
        "A memo or OLE value is shorter than its header; the file is damaged.");
  }
  // The low 30 bits give the declared length, and the top two bits give the storage kind: 0x80
  // means inline, 0x40 one LVAL row, and 0 a chain. Example: word 0x80000005 gives total 5, stored
  // inline.
  uint32_t word = Get32(field);
  uint32_t total = word & kLongValueLengthMask;
  uint8_t kind = static_cast<uint8_t>(word >> 24) & 0xC0;
  if (kind == kLongValueInline) {
    size_t avail = size - kLongValueHeaderSize;
    // A field holding fewer bytes than the declared length yields only the bytes present, with no
    // error.
    out->assign(field + kLongValueHeaderSize, std::min<size_t>(avail, total));
    return Status::OK();
  }
  RowPointer at = RowPointer::Decode(field + 4);
  // No value can be larger than the file that holds it.
  uint64_t file_bytes = uint64_t{pager->page_count()} * layout.page_size;
  // Checked before any reserve, so a damaged length cannot request an allocation larger than the
  // file.
  if (total > file_bytes) {
    return Status::Corruption("A memo or OLE value claims " + std::to_string(total) +
                              " bytes, more than the whole file; the file is damaged.");
  }
  RowSpan span;
  if (kind == kLongValueSingle) {
    JET_RETURN_IF_ERROR(ReadLvalRow(pager, layout, at, page_buf, stored_read, &span));
    // A single row has no link pointer, so the whole span is data; row bytes past total are
    // dropped.
    out->assign(page_buf->data() + span.start, std::min<size_t>(span.size(), total));
    return Status::OK();
  }
  if (kind != 0) {
    return Status::Corruption(
        "A memo or OLE value has an unknown storage kind; the file is damaged.");
  }
  // A chain: each row starts with the pointer to the next one. Every link must add
  // bytes and the total may not pass the declared length, so the walk ends.
  out->reserve(total);
  while (out->size() < total) {
    if (at.page == 0) {
      return Status::Corruption(
          "A memo or OLE value ends before its declared length; the file is damaged.");
    }
    JET_RETURN_IF_ERROR(ReadLvalRow(pager, layout, at, page_buf, stored_read, &span));
    // A row of 4 bytes or fewer holds only the link, so every accepted link adds at least one
    // byte.
    if (span.size() <= 4) {
      return Status::Corruption("A memo or OLE value has an empty link on " + PageName(at.page) +
                                "; the file is damaged.");
    }
    const char* row = page_buf->data() + span.start;
    RowPointer next = RowPointer::Decode(row);
    // Example: a 100-byte row with 30 bytes still wanted takes 30 of its 96 payload bytes, and the
    // loop ends.
    size_t take = std::min<size_t>(span.size() - 4, total - out->size());
    out->append(row + 4, take);
    at = next;
  }
  return Status::OK();
}

}  // namespace jet

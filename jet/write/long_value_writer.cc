// Copyright 2026 Harrowfen. All rights reserved.

#include "write/long_value_writer.h"

#include <vector>

#include "core/coding.h"
#include "core/long_value.h"
#include "write/data_page.h"

namespace jet::write {

namespace {

// A page with less room than this leaves the free-space map once a row misses it.
constexpr uint32_t kNearlyFull = 64;

}  // namespace

LongValueWriter::LongValueWriter(PageSpace* space, LongValueMaps maps)
    : space_(space), maps_(maps), buf_(space->page_size(), '\0') {}

Status LongValueWriter::FindStartPage() {
  looked_ = true;
  page_ = 0;
  if (maps_.free_space.empty()) return Status::OK();
  std::vector<uint32_t> pages;
  JET_RETURN_IF_ERROR(space_->MapPages(maps_.free_space, &pages));
  // The last few pages with room; an older one is not worth the reads.
  int tries = 0;
  for (auto it = pages.rbegin(); it != pages.rend() && tries < 4; ++it, ++tries) {
    JET_RETURN_IF_ERROR(space_->ReadPage(*it, buf_.data()));
    if (Get8(buf_.data()) == kPageData && Get32(buf_.data() + 4) == kLvalOwner) {
      page_ = *it;
      return Status::OK();
    }
  }
  return Status::OK();
}

Status LongValueWriter::StoreRow(std::string_view row, RowRef* where) {
  const Layout& layout = space_->layout();
  if (!looked_) JET_RETURN_IF_ERROR(FindStartPage());
  if (page_ != 0 && RowFits(layout, buf_.data(), row.size())) {
    Placement at = write::PlaceRow(layout, buf_.data(), row);
    // The row, then the slot and counts that make it part of the page.
    JET_RETURN_IF_ERROR(space_->WritePlacedRow(page_, buf_.data(), at.start,
                                               static_cast<uint32_t>(row.size()), at.header_end));
    *where = RowRef{page_, static_cast<uint8_t>(at.row)};
    return Status::OK();
  }
  if (page_ != 0 && RoomForRow(layout, buf_.data()) < kNearlyFull && !maps_.free_space.empty()) {
    JET_RETURN_IF_ERROR(space_->RemoveFromMap(maps_.free_space, page_));
  }
  std::string fresh(layout.page_size, '\0');
  InitDataPage(layout, kLvalOwner, fresh.data());
  Placement at = write::PlaceRow(layout, fresh.data(), row);
  uint32_t p = 0;
  JET_RETURN_IF_ERROR(space_->AllocatePage(maps_.owned, fresh.data(), &p));
  if (!maps_.free_space.empty()) JET_RETURN_IF_ERROR(space_->AddToMap(maps_.free_space, p));
  page_ = p;
  buf_ = std::move(fresh);
  *where = RowRef{p, static_cast<uint8_t>(at.row)};
  return Status::OK();
}

Status LongValueWriter::Write(std::string_view content, std::string* header) {
  if (content.size() > kLongValueLengthMask) {
    return Status::InvalidArgument("A long value of " + std::to_string(content.size()) +
                                   " bytes is larger than Access can store.");
  }
  header->assign(kLongValueHeaderSize, '\0');
  char* h = header->data();
  const uint32_t length = static_cast<uint32_t>(content.size());
  RowRef where;
  if (content.size() <= kMaxLvalRow) {
    JET_RETURN_IF_ERROR(StoreRow(content, &where));
    Put32(h, length | (uint32_t{kLongValueSingle} << 24));
  } else {
    // Last piece first, so each piece can point at the one after it.
    size_t pieces = (content.size() + kChainData - 1) / kChainData;
    RowRef next;
    for (size_t k = pieces; k-- > 0;) {
      std::string_view data = content.substr(k * kChainData, kChainData);
      piece_.assign(4, '\0');
      piece_[0] = static_cast<char>(next.row);
      Put24(piece_.data() + 1, next.page);
      piece_.append(data);
      JET_RETURN_IF_ERROR(StoreRow(piece_, &next));
    }
    where = next;
    Put32(h, length);
  }
  h[4] = static_cast<char>(where.row);
  Put24(h + 5, where.page);
  return Status::OK();
}

}  // namespace jet::write

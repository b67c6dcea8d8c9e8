// Copyright 2026 Harrowfen. All rights reserved.

#include "core/pager.h"

#include <algorithm>
#include <cstring>

#include "jet/database.h"

namespace jet {

namespace {

// 524288 -> "524,288".
std::string Grouped(uint64_t n) {
  // Inserts a comma every three digits, counting from the right; "1234" gets one at index 1.
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

// A size in the largest unit that states it exactly: "2 GB", "24 MB", "3,000 KB".
std::string SizeText(uint64_t bytes) {
  // Tries GB, then MB, and falls back to KB, which drops any remainder below 1 KB. Example: 4096
  // bytes gives "4 KB".
  if (bytes >= (uint64_t{1} << 30) && bytes % (uint64_t{1} << 30) == 0) {
    return Grouped(bytes >> 30) + " GB";
  }
  if (bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0) {
    return Grouped(bytes >> 20) + " MB";
  }
  return Grouped(bytes >> 10) + " KB";
}

}  // namespace

// Example: limit 16777215 with 4096-byte pages yields "67,108,860 KB (16,777,215 pages of 4 KB)",
// because the byte total is not a whole number of MB.
Status DatabaseFull(std::string_view what, uint32_t limit, uint32_t page_size) {
  return Status::InvalidArgument(
      std::string(what) + ": the database file would grow past " +
          SizeText(uint64_t{limit} * page_size) + " (" + Grouped(limit) + " pages of " +
          SizeText(page_size) +
          "), the largest file Access opens. Everything stored before it is kept.",
      kErrDatabaseFull);
}

// page_limit_ starts at kMaxPages - 1, the same cap set_page_limit enforces.
Pager::Pager(std::unique_ptr<File> file, uint32_t page_size, bool writable, uint32_t count)
    : file_(std::move(file)),
      page_size_(page_size),
      writable_(writable),
      page_count_(count),
      page_limit_(kMaxPages - 1) {}

Pager::~Pager() = default;

Status Pager::Open(std::unique_ptr<File> file, uint32_t page_size, bool writable,
                   std::unique_ptr<Pager>* result) {
  // n & (n - 1) clears the lowest set bit, so a zero result means exactly one bit was set.
  if (page_size == 0 || (page_size & (page_size - 1)) != 0) {
    return Status::InvalidArgument("Page size must be a power of two.");
  }
  uint64_t size = 0;
  JET_RETURN_IF_ERROR(file->Size(&size));
  // Integer division ignores a trailing partial page, and the count is capped at kMaxPages.
  uint64_t count = std::min<uint64_t>(size / page_size, kMaxPages);
  result->reset(new Pager(std::move(file), page_size, writable, static_cast<uint32_t>(count)));
  return Status::OK();
}

Status Pager::ReadPage(uint32_t page, char* buf) {
  if (page >= page_count_) {
    return Status::Corruption("The database refers to page " + std::to_string(page) +
                              ", which lies beyond the end of the file (" +
                              std::to_string(page_count_) + " pages); the file is damaged.");
  }
  // While buffering, the transaction's plain pages win over both overlay and file, and they skip
  // the codec because they are already plain.
  if (buffering_) {
    if (auto it = dirty_.find(page); it != dirty_.end()) {
      std::memcpy(buf, it->second.get(), page_size_);
      return Status::OK();
    }
  }
  size_t got = 0;
  // An overlay entry is used only when it is exactly one page long; otherwise the file is read.
  if (auto it = overlay_.find(page); it != overlay_.end() && it->second.size() == page_size_) {
    std::memcpy(buf, it->second.data(), page_size_);
    got = page_size_;
  } else {
    JET_RETURN_IF_ERROR(
        file_->Read(static_cast<uint64_t>(page) * page_size_, page_size_, buf, &got));
  }
  if (got != page_size_) {
    return Status::Corruption("Page " + std::to_string(page) +
                              " could not be read in full; the file is damaged or was cut short.");
  }
  // Overlay and file bytes are both in stored form, so both are decoded; page 0 never is.
  if (page != 0 && codec_) return codec_->Decode(page, buf, page_size_);
  return Status::OK();
}

Status Pager::CheckWritable(uint32_t page) const {
  if (!writable_) return Status::InvalidArgument("The database was opened for reading only.", 3027);
  // Writing at page_count_ appends, and anything further is refused, so the file never gets holes.
  if (page > page_count_) {
    return Status::InvalidArgument("Page " + std::to_string(page) +
                                   " cannot be written: pages are added one at a time at the end.");
  }
  // The limit only blocks appends; pages already in the file can still be rewritten at the limit.
  if (page == page_count_ && page >= page_limit_) {
    // Writers check for room before they change anything; this stops any that did not.
    return DatabaseFull("A page could not be added", page_limit_, page_size_);
  }
  return Status::OK();
}

Status Pager::WritePage(uint32_t page, const char* buf) {
  JET_RETURN_IF_ERROR(CheckWritable(page));
  if (buffering_) {
    // The first write to a page allocates its buffer, and later writes overwrite that same buffer.
    std::unique_ptr<char[]>& slot = dirty_[page];
    if (!slot) slot.reset(new char[page_size_]);
    std::memcpy(slot.get(), buf, page_size_);
  } else {
    JET_RETURN_IF_ERROR(WriteThrough(page, buf));
  }
  // Appends raise page_count_ even while buffering, so later reads and appends in the transaction
  // reach the new page through dirty_.
  if (page == page_count_) ++page_count_;
  return Status::OK();
}

Status Pager::WriteThrough(uint32_t page, const char* buf) {
  const char* data = buf;
  // scratch_ is reused, so the encoded copy is valid only until the next WriteThrough.
  if (page != 0 && codec_) {
    scratch_.resize(page_size_);
    JET_RETURN_IF_ERROR(codec_->Encode(page, buf, scratch_.data(), page_size_));
    data = scratch_.data();
  }
  return file_->Write(static_cast<uint64_t>(page) * page_size_, std::string_view(data, page_size_));
}

void Pager::BeginBuffering() {
  buffering_ = true;
  // Pages numbered from base_count_ on are the ones this transaction appends.
  base_count_ = page_count_;
  dirty_.clear();
}

void Pager::EndBuffering(uint32_t count) {
  buffering_ = false;
  dirty_.clear();
  // page_count_ comes from the caller, so pages appended while buffering disappear from reads
  // unless count includes them.
  page_count_ = count;
}

Status Pager::MutablePage(uint32_t page, char** data) {
  if (!buffering_ || page >= page_count_) {
    return Status::InvalidArgument("Page " + std::to_string(page) +
                                   " cannot be changed in place outside a transaction.");
  }
  JET_RETURN_IF_ERROR(CheckWritable(page));
  auto it = dirty_.find(page);
  if (it == dirty_.end()) {
    std::unique_ptr<char[]> fresh(new char[page_size_]);
    // Read through ReadPage, so the buffered copy is decoded plain before the caller edits it.
    JET_RETURN_IF_ERROR(ReadPage(page, fresh.get()));
    it = dirty_.emplace(page, std::move(fresh)).first;
  }
  *data = it->second.get();
  return Status::OK();
}

const char* Pager::BufferedPage(uint32_t page) const {
  auto it = dirty_.find(page);
  return it == dirty_.end() ? nullptr : it->second.get();
}

std::vector<uint32_t> Pager::BufferedNumbers() const {
  std::vector<uint32_t> pages;
  pages.reserve(dirty_.size());
  for (const auto& [page, data] : dirty_) pages.push_back(page);
  // dirty_ is an unordered_map, so the numbers are sorted to give ascending order.
  std::sort(pages.begin(), pages.end());
  return pages;
}

Status Pager::WriteBuffered(uint32_t page) {
  const char* data = BufferedPage(page);
  if (data == nullptr)
    return Status::InvalidArgument("Page " + std::to_string(page) + " is not buffered.");
  return WriteThrough(page, data);
}

Status Pager::AppendPage(const char* buf, uint32_t* page) {
  uint32_t n = page_count_;
  JET_RETURN_IF_ERROR(WritePage(n, buf));
  *page = n;
  return Status::OK();
}

Status Pager::Sync() { return file_->Sync(); }

Status Pager::Refresh() {
  // Pending buffered pages make the transaction's own page count authoritative, so the file size
  // is not re-read then.
  if (buffering_ && !dirty_.empty()) return Status::OK();  // the pages added are ours
  uint64_t size = 0;
  JET_RETURN_IF_ERROR(file_->Size(&size));
  page_count_ = static_cast<uint32_t>(std::min<uint64_t>(size / page_size_, kMaxPages));
  return Status::OK();
}

}  // namespace jet

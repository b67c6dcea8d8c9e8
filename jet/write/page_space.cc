// Copyright 2026 Harrowfen. All rights reserved.

#include "write/page_space.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/coding.h"
#include "core/page_rows.h"
#include "core/undo_journal.h"
#include "write/data_page.h"

namespace jet::write {

namespace {

bool IsGlobal(RowRef ref) { return ref.page == kGlobalMap.page && ref.row == kGlobalMap.row; }

// Pages one bitmap page of a reference map covers.
uint32_t PagesPerBitmap(uint32_t page_size) { return 8 * (page_size - 4); }

// How much a grown global map row covers beyond what it needs now, so it is not
// rewritten for every page the file gains.
constexpr uint32_t kGlobalGrowthBytes = 32;

}  // namespace

PageSpace::PageSpace(Database::Rep* rep)
    : rep_(rep),
      view_(rep->pager->codec() == nullptr ? rep->pager->file()->WritableView() : nullptr),
      scratch_(rep->layout.page_size, '\0'),
      note_(rep->env, rep->path),
      journal_(rep->env, rep->path, rep->layout.page_size) {}

uint32_t PageSpace::page_count() const { return rep_->pager->page_count(); }

Status PageSpace::Full(std::string_view what) const {
  return DatabaseFull(what, rep_->pager->page_limit(), page_size());
}

Status PageSpace::ReadPage(uint32_t page, char* buf) {
  if (view_ != nullptr && page < page_count() && !rep_->pager->buffering()) {
    std::memcpy(buf, view_ + static_cast<uint64_t>(page) * page_size(), page_size());
    return Status::OK();
  }
  return rep_->pager->ReadPage(page, buf);
}

Status PageSpace::ReadPart(uint32_t page, uint32_t offset, size_t n, char* buf) {
  if (page >= page_count() || offset + n > page_size()) {
    return Status::Corruption("A read of " + PageName(page) + " falls outside the file.");
  }
  const uint64_t at = static_cast<uint64_t>(page) * page_size() + offset;
  if (rep_->pager->buffering()) {
    if (const char* buffered = rep_->pager->BufferedPage(page)) {
      std::memcpy(buf, buffered + offset, n);
      return Status::OK();
    }
  }
  if (view_ != nullptr) {
    std::memcpy(buf, view_ + at, n);
    return Status::OK();
  }
  if (rep_->pager->codec() != nullptr) {
    std::string whole(page_size(), '\0');
    JET_RETURN_IF_ERROR(rep_->pager->ReadPage(page, whole.data()));
    std::memcpy(buf, whole.data() + offset, n);
    return Status::OK();
  }
  size_t got = 0;
  JET_RETURN_IF_ERROR(rep_->pager->file()->Read(at, n, buf, &got));
  if (got != n) return Status::Corruption(PageName(page) + " could not be read in full.");
  return Status::OK();
}

Status PageSpace::WritePage(uint32_t page, const char* buf) {
  return rep_->pager->WritePage(page, buf);
}

Status PageSpace::WritePart(uint32_t page, uint32_t offset, std::string_view bytes) {
  Pager* pager = rep_->pager.get();
  if (page >= pager->page_count() || offset + bytes.size() > page_size()) {
    return Status::InvalidArgument("A write to " + PageName(page) + " falls outside the file.");
  }
  if (pager->buffering()) {
    char* data = nullptr;
    JET_RETURN_IF_ERROR(pager->MutablePage(page, &data));
    std::memcpy(data + offset, bytes.data(), bytes.size());
    return Status::OK();
  }
  if (pager->codec() != nullptr && page != 0) {
    // Ciphers work on whole pages.
    std::string buf(page_size(), '\0');
    JET_RETURN_IF_ERROR(pager->ReadPage(page, buf.data()));
    std::memcpy(buf.data() + offset, bytes.data(), bytes.size());
    return pager->WritePage(page, buf.data());
  }
  if (!pager->writable()) {
    return Status::InvalidArgument("The database was opened for reading only.", 3027);
  }
  if (view_ != nullptr) {
    std::memcpy(view_ + static_cast<uint64_t>(page) * page_size() + offset, bytes.data(),
                bytes.size());
    return Status::OK();
  }
  return pager->file()->Write(static_cast<uint64_t>(page) * page_size() + offset, bytes);
}

Status PageSpace::WritePlacedRow(uint32_t page, const char* image, uint32_t row_start,
                                 uint32_t row_len, uint32_t header_end) {
  if (rep_->pager->codec() != nullptr && page != 0 && !rep_->pager->buffering()) {
    return WritePage(page, image);
  }
  JET_RETURN_IF_ERROR(WritePart(page, row_start, std::string_view(image + row_start, row_len)));
  return WritePart(page, 0, std::string_view(image, header_end));
}

Status PageSpace::Sync() { return rep_->pager->Sync(); }

Status PageSpace::Refresh() {
  JET_RETURN_IF_ERROR(rep_->pager->Refresh());
  rep_->info.page_count = rep_->pager->page_count();
  return Status::OK();
}

Status PageSpace::RecoverStoppedAllocation() {
  // Another copy of the program may have replaced either side file.
  note_.Release();
  journal_.Release();
  note_failed_ = false;
  bool found = false;
  PendingAllocation pending;
  JET_RETURN_IF_ERROR(note_.ReadPending(&found, &pending));
  if (!found) return Status::OK();
  const uint32_t p = pending.page;
  bool give_back = p > kCatalogPage && p < page_count() && !pending.owner_map.empty();
  if (give_back) {
    JET_RETURN_IF_ERROR(ReadPage(p, scratch_.data()));
    // Other bytes: the allocation never wrote the page, or the note is not this file's.
    give_back = PageHash(scratch_) == pending.content_hash;
  }
  std::vector<uint32_t> listed;
  if (give_back) {
    JET_RETURN_IF_ERROR(MapPages(kGlobalMap, &listed));
    give_back = !std::binary_search(listed.begin(), listed.end(), p);  // still free
  }
  if (give_back) {
    Status s = MapPages(pending.owner_map, &listed);
    // A map that cannot be read is not this file's (or not yet written): leave all alone.
    give_back = s.ok() && !std::binary_search(listed.begin(), listed.end(), p);
  }
  if (give_back) JET_RETURN_IF_ERROR(SetBit(kGlobalMap, p, true));
  note_used_ = true;
  return note_.ClearStored();
}

void PageSpace::TableChanging(uint32_t tdef_page) {
  for (ChangingTable& t : changing_) {
    if (t.tdef_page == tdef_page) {
      t.settled = false;
      return;
    }
  }
  changing_.push_back({tdef_page, false});
  if (note_failed_) return;
  std::vector<uint32_t> pages;
  for (const ChangingTable& t : changing_) pages.push_back(t.tdef_page);
  // Without the note (it cannot be written) a stopped insert's table is settled only by
  // the next writer of that table.
  if (note_.RecordTables(pages).ok()) {
    note_used_ = true;
  } else {
    note_failed_ = true;
  }
}

void PageSpace::TableSettled(uint32_t tdef_page) {
  for (ChangingTable& t : changing_) {
    if (t.tdef_page == tdef_page) t.settled = true;
  }
}

void PageSpace::ForgetSettledTables() {
  const size_t before = changing_.size();
  std::erase_if(changing_, [](const ChangingTable& t) { return t.settled; });
  if (changing_.size() == before || note_failed_) return;
  std::vector<uint32_t> pages;
  for (const ChangingTable& t : changing_) pages.push_back(t.tdef_page);
  Status s = note_.RecordTables(pages);
  (void)s;  // still named: the next writer settles a table that needs nothing
}

Status PageSpace::StoppedTables(std::vector<uint32_t>* tdef_pages) {
  // The note speaks for every writer now, this one's earlier holds of the lock included.
  changing_.clear();
  return note_.ReadTables(tdef_pages);
}

Status PageSpace::ClearStoppedTables() {
  note_used_ = true;
  return note_.RecordTables({});
}

Status PageSpace::LoadMapRow(RowRef ref, std::string* holder, uint32_t* start, uint32_t* len) {
  if (ref.empty()) return Status::InvalidArgument("No usage map was given.");
  RowSpan span;
  JET_RETURN_IF_ERROR(ReadRow(rep_->pager.get(), layout(), ref, holder, &span));
  if (span.size() < 5) {
    return Status::Corruption("The usage map on " + PageName(ref.page) + " is too short.");
  }
  *start = span.start;
  *len = span.size();
  return Status::OK();
}

Status PageSpace::AllocatePage(RowRef owner_map, const char* content, uint32_t* page) {
  uint32_t p = 0;
  JET_RETURN_IF_ERROR(FindFreePage(&p));
  if (p == 0) p = page_count();
  // Between the global map and the owner's map the page is used but listed nowhere;
  // the note lets the next writer give it back should this one stop there. Without a
  // note (it cannot be written) the worst case is that page left unused.
  // Inside a transaction the commit journal undoes the whole allocation instead.
  const bool noted =
      !owner_map.empty() && !note_failed_ && !rep_->pager->buffering() &&
      note_.Record({p, owner_map, PageHash(std::string_view(content, page_size()))}).ok();
  if (!owner_map.empty() && !noted) note_failed_ = true;
  note_used_ = note_used_ || noted;
  // Content first: until the maps below are written, nothing refers to the page.
  JET_RETURN_IF_ERROR(WritePage(p, content));
  JET_RETURN_IF_ERROR(SetBit(kGlobalMap, p, false));
  if (!owner_map.empty()) JET_RETURN_IF_ERROR(SetBit(owner_map, p, true));
  if (noted) JET_RETURN_IF_ERROR(note_.Clear());
  rep_->info.page_count = page_count();
  *page = p;
  return Status::OK();
}

Status PageSpace::AllocatePage(RowRef owner_map, uint32_t* page) {
  std::string blank(page_size(), '\0');
  return AllocatePage(owner_map, blank.data(), page);
}

Status PageSpace::AddToMap(RowRef map, uint32_t page) {
  if (IsGlobal(map)) return Status::InvalidArgument("The global map is kept by PageSpace itself.");
  return SetBit(map, page, true);
}

Status PageSpace::RemoveFromMap(RowRef map, uint32_t page) {
  if (IsGlobal(map)) return Status::InvalidArgument("The global map is kept by PageSpace itself.");
  return SetBit(map, page, false);
}

Status PageSpace::MapPages(RowRef map, std::vector<uint32_t>* pages) {
  return ReadUsageMap(rep_->pager.get(), layout(), map, pages);
}

Status PageSpace::FindFreePage(uint32_t* page) {
  *page = 0;
  std::string holder;
  uint32_t start = 0, len = 0;
  JET_RETURN_IF_ERROR(LoadMapRow(kGlobalMap, &holder, &start, &len));
  const char* row = holder.data() + start;
  const uint32_t count = page_count();
  // Pages 0-2 (header, global map, catalogue) are never free, whatever a map says.
  auto usable = [&](uint64_t p) { return p > kCatalogPage && p < count; };
  if (Get8(row) == 0) {
    uint64_t first = Get32(row + 1);
    for (uint32_t i = 5; i < len; ++i) {
      uint8_t bits = Get8(row + i);
      if (bits == 0) continue;
      for (int b = 0; b < 8; ++b) {
        uint64_t p = first + 8ull * (i - 5) + b;
        if (p >= count) return Status::OK();
        if ((bits >> b) & 1 && usable(p)) {
          *page = static_cast<uint32_t>(p);
          return Status::OK();
        }
      }
    }
    return Status::OK();
  }
  if (Get8(row) != 1) {
    return Status::Corruption("The global usage map on page 1 has an unknown type.");
  }
  const uint32_t per = PagesPerBitmap(page_size());
  std::string bitmap(page_size(), '\0');
  for (uint32_t k = 0; 1 + 4 * k + 4 <= len; ++k) {
    uint32_t bp = Get32(row + 1 + 4 * k);
    if (static_cast<uint64_t>(k) * per >= count) break;
    if (bp == 0 || bp >= count) continue;  // describes nothing
    JET_RETURN_IF_ERROR(ReadPage(bp, bitmap.data()));
    if (Get8(bitmap.data()) != kPageUsageBitmap) {
      return Status::Corruption(PageName(bp) + " should be a usage bitmap but is not.");
    }
    for (uint32_t i = 4; i < page_size(); ++i) {
      uint8_t bits = Get8(bitmap.data() + i);
      if (bits == 0) continue;
      for (int b = 0; b < 8; ++b) {
        uint64_t p = static_cast<uint64_t>(k) * per + 8ull * (i - 4) + b;
        if ((bits >> b) & 1 && usable(p)) {
          *page = static_cast<uint32_t>(p);
          return Status::OK();
        }
      }
    }
  }
  return Status::OK();
}

Status PageSpace::SetBit(RowRef ref, uint32_t page, bool value) {
  std::string holder;
  uint32_t start = 0, len = 0;
  JET_RETURN_IF_ERROR(LoadMapRow(ref, &holder, &start, &len));
  switch (Get8(holder.data() + start)) {
    case 0:
      return SetBitInline(ref, &holder, start, len, page, value);
    case 1:
      return SetBitReference(ref, &holder, start, len, page, value);
    default:
      return Status::Corruption("The usage map on " + PageName(ref.page) + " has an unknown type.");
  }
}

Status PageSpace::SetBitInline(RowRef ref, std::string* holder, uint32_t start, uint32_t len,
                               uint32_t page, bool value) {
  char* row = holder->data() + start;
  uint32_t first = Get32(row + 1);
  uint64_t bits = 8ull * (len - 5);
  if (page >= first && page - first < bits) {
    uint32_t i = (page - first) / 8;
    uint8_t mask = static_cast<uint8_t>(1u << ((page - first) % 8));
    uint8_t old = Get8(row + 5 + i);
    uint8_t now = value ? (old | mask) : (old & ~mask);
    if (now == old) return Status::OK();
    row[5 + i] = static_cast<char>(now);
    return WritePart(ref.page, start + 5 + i, std::string_view(row + 5 + i, 1));
  }
  if (IsGlobal(ref)) {
    // Pages the global map does not describe are never handed out as free, so only
    // a page past its end that becomes used is worth describing.
    if (value || page < first) return Status::OK();
    return GrowGlobalMap(holder, start, len, page);
  }
  if (!value) return Status::OK();  // outside the window: not a member anyway
  return RelocateInline(ref, holder, start, len, page);
}

Status PageSpace::GrowGlobalMap(std::string* holder, uint32_t start, uint32_t len, uint32_t page) {
  const char* row = holder->data() + start;
  uint32_t first = Get32(row + 1);
  uint32_t need = (page - first) / 8 + 1;  // bitmap bytes that reach page
  uint32_t room = Get16(holder->data() + 2);
  uint32_t have = len - 5;
  uint32_t want = need + kGlobalGrowthBytes;
  if (want - have > room) want = need;
  if (want - have > room) return MakeGlobalMapReference(holder, start, len, page);
  std::string grown(row, len);
  grown.resize(5 + want, '\0');
  const uint32_t count = page_count();
  for (uint64_t p = first + 8ull * have; p < first + 8ull * want; ++p) {
    // Pages past the end of the file are free; pages inside it that no map described
    // are taken.
    if (p >= count && p != page) {
      uint64_t bit = p - first;
      grown[5 + bit / 8] = static_cast<char>(grown[5 + bit / 8] | (1u << (bit % 8)));
    }
  }
  JET_RETURN_IF_ERROR(ReplaceRow(layout(), holder->data(), kGlobalMap.page, kGlobalMap.row, grown));
  return WritePage(kGlobalMap.page, holder->data());
}

Status PageSpace::MakeGlobalMapReference(std::string* holder, uint32_t start, uint32_t len,
                                         uint32_t page) {
  // Page 1 holds no longer inline map (about 125 MB of file): the row becomes a list of
  // bitmap pages, as Access's own large files have it. It keeps its length, so nothing
  // else on page 1 moves; the pointers it has no bitmap for describe nothing.
  const uint32_t per = PagesPerBitmap(page_size());
  const uint32_t slots = (len - 1) / 4;
  const uint32_t last = page / per;
  if (last >= slots) return Status::OK();  // cannot describe it; left as used
  const std::string old(holder->data() + start, len);
  const uint64_t first = Get32(old.data() + 1);
  auto was_free = [&](uint64_t p) {
    if (p < first || p - first >= 8ull * (len - 5) || p == page) return false;
    const uint64_t bit = p - first;
    return ((Get8(old.data() + 5 + bit / 8) >> (bit % 8)) & 1) != 0;
  };
  std::vector<uint32_t> wanted, pages;
  for (uint32_t k = 0; k <= last; ++k) wanted.push_back(k);
  // The bitmap pages come first; until the row below names them nothing refers to them.
  JET_RETURN_IF_ERROR(AppendGlobalBitmaps(wanted, was_free, &pages));
  std::string row(len, '\0');
  row[0] = 0x01;
  for (uint32_t k = 0; k <= last; ++k) Put32(row.data() + 1 + 4 * k, pages[k]);
  JET_RETURN_IF_ERROR(ReplaceRow(layout(), holder->data(), kGlobalMap.page, kGlobalMap.row, row));
  return WritePage(kGlobalMap.page, holder->data());
}

Status PageSpace::AppendGlobalBitmaps(const std::vector<uint32_t>& slots,
                                      const std::function<bool(uint64_t)>& was_free,
                                      std::vector<uint32_t>* pages) {
  const uint32_t per = PagesPerBitmap(page_size());
  const uint32_t first_new = page_count();
  const uint64_t end = uint64_t{first_new} + slots.size();  // the file's end afterwards
  pages->clear();
  std::string bm(page_size(), '\0');
  for (size_t i = 0; i < slots.size(); ++i) {
    std::fill(bm.begin(), bm.end(), '\0');
    bm[0] = static_cast<char>(kPageUsageBitmap);
    bm[1] = 0x01;
    const uint64_t base = uint64_t{slots[i]} * per;
    for (uint32_t bit = 0; bit < per; ++bit) {
      const uint64_t p = base + bit;
      if (p >= end || (p < first_new && was_free(p))) {
        bm[4 + bit / 8] = static_cast<char>(bm[4 + bit / 8] | (1u << (bit % 8)));
      }
    }
    const uint32_t bp = first_new + static_cast<uint32_t>(i);
    JET_RETURN_IF_ERROR(WritePage(bp, bm.data()));
    pages->push_back(bp);
  }
  rep_->info.page_count = page_count();
  return Status::OK();
}

Status PageSpace::RelocateInline(RowRef ref, std::string* holder, uint32_t start, uint32_t len,
                                 uint32_t page) {
  std::vector<uint32_t> members;
  {
    const char* row = holder->data() + start;
    uint64_t first = Get32(row + 1);
    for (uint32_t i = 5; i < len; ++i) {
      uint8_t bits = Get8(row + i);
      for (int b = 0; b < 8; ++b) {
        if ((bits >> b) & 1) members.push_back(static_cast<uint32_t>(first + 8ull * (i - 5) + b));
      }
    }
  }
  members.push_back(page);
  std::sort(members.begin(), members.end());
  const uint32_t lo = members.front() & ~7u;
  const uint64_t bits = 8ull * (len - 5);
  std::string fresh(len, '\0');
  if (members.back() - lo < bits) {
    // Every page fits one window: move it (to a multiple of 8, as Access expects).
    Put32(fresh.data() + 1, lo);
    for (uint32_t p : members) {
      uint32_t bit = p - lo;
      fresh[5 + bit / 8] = static_cast<char>(fresh[5 + bit / 8] | (1u << (bit % 8)));
    }
    return RewriteMapRow(ref.page, *holder, start, fresh);
  }
  // Promote to a reference map: bitmap pages first, then the row that points to them.
  const uint32_t per = PagesPerBitmap(page_size());
  const uint32_t slots = (len - 1) / 4;
  std::map<uint32_t, std::string> bitmaps;
  for (uint32_t p : members) {
    uint32_t k = p / per;
    if (k >= slots) {
      return Status::NotSupported("The usage map on " + PageName(ref.page) +
                                  " cannot describe a page as far as " + PageName(p) + ".");
    }
    std::string& bm = bitmaps[k];
    if (bm.empty()) {
      bm.assign(page_size(), '\0');
      bm[0] = static_cast<char>(kPageUsageBitmap);
      bm[1] = 0x01;
    }
    uint32_t bit = p % per;
    bm[4 + bit / 8] = static_cast<char>(bm[4 + bit / 8] | (1u << (bit % 8)));
  }
  fresh[0] = 0x01;
  for (auto& [k, bm] : bitmaps) {
    uint32_t bp = 0;
    JET_RETURN_IF_ERROR(AllocatePage(RowRef{}, bm.data(), &bp));
    Put32(fresh.data() + 1 + 4 * k, bp);
  }
  return RewriteMapRow(ref.page, *holder, start, fresh);
}

Status PageSpace::RewriteMapRow(uint32_t page, const std::string& holder, uint32_t start,
                                std::string_view row) {
  Status s = WritePart(page, start, row);
  if (s.ok()) return s;
  // Every byte of the row changes meaning at once (its kind, its first page, its bits): a
  // write cut short would leave a map that lists pages at random, so the row as it was goes
  // back at once.
  Status restored = WritePart(page, start, std::string_view(holder).substr(start, row.size()));
  (void)restored;  // the first failure is the one to report
  return s;
}

Status PageSpace::SetBitReference(RowRef ref, std::string* holder, uint32_t start, uint32_t len,
                                  uint32_t page, bool value) {
  const uint32_t per = PagesPerBitmap(page_size());
  const uint32_t k = page / per;
  const bool global = IsGlobal(ref);
  const char* row = holder->data() + start;
  if (1 + 4 * k + 4 > len) {
    if (global || !value) return Status::OK();
    return Status::NotSupported("The usage map on " + PageName(ref.page) +
                                " cannot describe a page as far as " + PageName(page) + ".");
  }
  uint32_t bp = Get32(row + 1 + 4 * k);
  // Access has left global maps whose unused pointers hold junk past the file.
  if (global && bp >= page_count()) bp = 0;
  const uint32_t bit = page % per;
  const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
  if (bp == 0) {
    // No bitmap page yet: nothing in its range is described (so not free, and no
    // member). Only adding a member needs one; for the global map, a page of the range
    // coming into use means the file has grown into it: describe the range from now on.
    // (A set bit is a free page in the global map, a member in the others.)
    if (global == value) return Status::OK();
    if (global) {
      std::vector<uint32_t> pages;
      JET_RETURN_IF_ERROR(AppendGlobalBitmaps(
          {k}, [](uint64_t) { return false; }, &pages));
      bp = pages[0];
    } else {
      std::string bm(page_size(), '\0');
      bm[0] = static_cast<char>(kPageUsageBitmap);
      bm[1] = 0x01;
      bm[4 + bit / 8] = static_cast<char>(mask);
      JET_RETURN_IF_ERROR(AllocatePage(RowRef{}, bm.data(), &bp));
    }
    char ptr[4];
    Put32(ptr, bp);
    return WritePart(ref.page, start + 1 + 4 * k, std::string_view(ptr, 4));
  }
  JET_RETURN_IF_ERROR(ReadPage(bp, scratch_.data()));
  if (Get8(scratch_.data()) != kPageUsageBitmap) {
    return Status::Corruption(PageName(bp) + " should be a usage bitmap but is not.");
  }
  uint8_t old = Get8(scratch_.data() + 4 + bit / 8);
  uint8_t now = value ? (old | mask) : (old & ~mask);
  if (now == old) return Status::OK();
  char b = static_cast<char>(now);
  return WritePart(bp, 4 + bit / 8, std::string_view(&b, 1));
}

}  // namespace jet::write

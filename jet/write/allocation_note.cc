// Copyright 2026 Harrowfen. All rights reserved.

#include "write/allocation_note.h"

#include <cstring>
#include <string_view>

#include "core/coding.h"
#include "core/undo_journal.h"

namespace jet::write {

namespace {

constexpr std::string_view kMagic = "TQALLOC1";
// Magic 8, page 4, owner map page 4 and row 4, content hash 8 make 28 bytes, and the 8-byte
// PageHash after them makes a 36-byte record.
constexpr size_t kBodySize = 8 + 4 + 4 + 4 + 8;
constexpr size_t kRecordSize = kBodySize + 8;

constexpr std::string_view kTablesMagic = "TQTABLE1";
// The tables record starts at byte 36, so rewriting the allocation record at byte 0 never touches
// it.
constexpr size_t kTablesAt = kRecordSize;  // right after the allocation record

}  // namespace

std::string AllocationNotePath(const std::string& database_path) {
  return database_path + ".tqalloc";
}

AllocationNote::AllocationNote(Env* env, std::string database_path)
    : env_(env), path_(AllocationNotePath(database_path)) {}

AllocationNote::~AllocationNote() = default;

Status AllocationNote::Open() {
  if (file_) return Status::OK();
  FileOptions options;
  options.writable = true;
  options.create = true;
  return env_->OpenFile(path_, options, &file_);
}

Status AllocationNote::Record(const PendingAllocation& pending) {
  JET_RETURN_IF_ERROR(Open());
  char record[kRecordSize];
  std::memcpy(record, kMagic.data(), kMagic.size());
  Put32(record + 8, pending.page);
  Put32(record + 12, pending.owner_map.page);
  Put32(record + 16, pending.owner_map.row);
  Put64(record + 20, pending.content_hash);
  // The check hash covers bytes 0 to 27, magic included, so a zeroed or torn record fails when
  // read back.
  Put64(record + kBodySize, PageHash(std::string_view(record, kBodySize)));
  // active_ is set before the write, so even after a failed write Clear still zeroes the slot.
  active_ = true;
  return file_->Write(0, std::string_view(record, kRecordSize));
}

// Only a note this object recorded is zeroed here; a record left by a stopped writer needs
// ClearStored.
Status AllocationNote::Clear() { return active_ ? ClearStored() : Status::OK(); }

Status AllocationNote::ClearStored() {
  JET_RETURN_IF_ERROR(Open());
  active_ = false;
  // Thirty-six zero bytes go over the allocation record only; the tables record at byte 36 is left
  // as it was.
  return file_->Write(0, std::string(kRecordSize, '\0'));
}

void AllocationNote::Release() {
  file_.reset();
  active_ = false;
}

void AllocationNote::RemoveIfIdle() {
  bool found = false;
  PendingAllocation pending;
  // A read error, a live allocation or a named table keeps the file in place.
  if (!ReadPending(&found, &pending).ok() || found) return;
  std::vector<uint32_t> tables;
  if (!ReadTables(&tables).ok() || !tables.empty()) return;
  // The handle is closed before deleting, and the next Open creates the file again.
  file_.reset();
  Status removed = env_->DeleteFile(path_);
  (void)removed;  // absent already, or left behind recording nothing: harmless
}

Status AllocationNote::ReadPending(bool* found, PendingAllocation* pending) {
  *found = false;
  if (!env_->FileExists(path_)) return Status::OK();
  std::string bytes;
  JET_RETURN_IF_ERROR(ReadWholeFile(env_, path_, &bytes));
  // A record cut short or damaged is treated as none: the allocation it named cannot be
  // told apart from pages in use.
  if (bytes.size() < kRecordSize || bytes.compare(0, kMagic.size(), kMagic) != 0) {
    return Status::OK();
  }
  if (Get64(bytes.data() + kBodySize) != PageHash(std::string_view(bytes.data(), kBodySize))) {
    return Status::OK();
  }
  pending->page = Get32(bytes.data() + 8);
  pending->owner_map.page = Get32(bytes.data() + 12);
  // Stored in four bytes but kept only as its low byte.
  pending->owner_map.row = static_cast<uint8_t>(Get32(bytes.data() + 16));
  pending->content_hash = Get64(bytes.data() + 20);
  *found = true;
  return Status::OK();
}

Status AllocationNote::RecordTables(const std::vector<uint32_t>& tdef_pages) {
  JET_RETURN_IF_ERROR(Open());
  std::string record(kTablesMagic);
  // Magic, a 4-byte count and 4 bytes per page: for two tables that is 8 + 4 + 8 = 20 bytes, and
  // the 8-byte hash makes 28 written at byte 36.
  record.resize(record.size() + 4 + 4 * tdef_pages.size());
  char* at = record.data() + kTablesMagic.size();
  Put32(at, static_cast<uint32_t>(tdef_pages.size()));
  for (size_t k = 0; k < tdef_pages.size(); ++k) Put32(at + 4 + 4 * k, tdef_pages[k]);
  char hash[8];
  Put64(hash, PageHash(record));
  record.append(hash, sizeof hash);
  // Written over any record before it; the count says where this one ends.
  return file_->Write(kTablesAt, record);
}

Status AllocationNote::ReadTables(std::vector<uint32_t>* tdef_pages) {
  tdef_pages->clear();
  if (!env_->FileExists(path_)) return Status::OK();
  std::string bytes;
  JET_RETURN_IF_ERROR(ReadWholeFile(env_, path_, &bytes));
  // A record cut short or damaged names no table: its tables' counters stay as they are,
  // as they would have without the note.
  const size_t head = kTablesAt + kTablesMagic.size() + 4;
  // head is 36 + 8 + 4 = 48, where the first page number sits; with the trailing hash at least 56
  // bytes are needed, even for a count of zero.
  if (bytes.size() < head + 8 || bytes.compare(kTablesAt, kTablesMagic.size(), kTablesMagic) != 0) {
    return Status::OK();
  }
  const uint64_t count = Get32(bytes.data() + kTablesAt + kTablesMagic.size());
  // Caps the count by the bytes present before a hash: a 64-byte file allows at most (64 - 56) / 4
  // = 2 pages, so a damaged count never reads past the end.
  if (count > (bytes.size() - head - 8) / 4) return Status::OK();
  const size_t end = head + 4 * count;
  // The hash spans from the tables magic to the last page, the same bytes RecordTables hashed; any
  // bytes after it, left by a longer earlier record, are ignored.
  if (Get64(bytes.data() + end) !=
      PageHash(std::string_view(bytes.data() + kTablesAt, end - kTablesAt))) {
    return Status::OK();
  }
  for (uint64_t k = 0; k < count; ++k) tdef_pages->push_back(Get32(bytes.data() + head + 4 * k));
  return Status::OK();
}

}  // namespace jet::write

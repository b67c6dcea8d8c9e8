// Copyright 2026 Harrowfen. All rights reserved.

#include "write/allocation_note.h"

#include <cstring>
#include <string_view>

#include "core/coding.h"
#include "core/undo_journal.h"

namespace jet::write {

namespace {

constexpr std::string_view kMagic = "TQALLOC1";
constexpr size_t kBodySize = 8 + 4 + 4 + 4 + 8;
constexpr size_t kRecordSize = kBodySize + 8;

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
  Put64(record + kBodySize, PageHash(std::string_view(record, kBodySize)));
  active_ = true;
  return file_->Write(0, std::string_view(record, kRecordSize));
}

Status AllocationNote::Clear() { return active_ ? ClearStored() : Status::OK(); }

Status AllocationNote::ClearStored() {
  JET_RETURN_IF_ERROR(Open());
  active_ = false;
  return file_->Write(0, std::string(kRecordSize, '\0'));
}

void AllocationNote::Release() {
  file_.reset();
  active_ = false;
}

void AllocationNote::RemoveIfIdle() {
  bool found = false;
  PendingAllocation pending;
  if (!ReadPending(&found, &pending).ok() || found) return;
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
  pending->owner_map.row = static_cast<uint8_t>(Get32(bytes.data() + 16));
  pending->content_hash = Get64(bytes.data() + 20);
  *found = true;
  return Status::OK();
}

}  // namespace jet::write

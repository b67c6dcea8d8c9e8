// Copyright 2026 Harrowfen. All rights reserved.

#include "write/undo_journal_file.h"

#include <string_view>
#include <utility>

namespace jet::write {

namespace {

// Zeroes over the journal's magic: enough for it never to decode again.
constexpr char kVoid[8] = {};

}  // namespace

UndoJournalFile::UndoJournalFile(Env* env, std::string database_path, uint32_t page_size)
    : env_(env), path_(UndoJournalPath(database_path)), page_size_(page_size) {}

Status UndoJournalFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (!file_) {
    FileOptions options;
    options.writable = true;
    options.create = true;
    JET_RETURN_IF_ERROR(env_->OpenFile(path_, options, &file_));
    used_ = true;
  }
  // Written over whatever an earlier change left: a journal says how long it is, and a
  // longer one's remains past that end are ignored. A stop part way through the write
  // leaves bytes whose closing hash does not match, which count as no journal.
  return file_->Write(offset, bytes);
}

Status UndoJournalFile::Sync() { return file_ ? file_->Sync() : Status::OK(); }

Status UndoJournalFile::Void() {
  if (!file_) return Status::OK();
  return file_->Write(0, std::string_view(kVoid, sizeof kVoid));
}

void UndoJournalFile::RemoveIfVoid() {
  file_.reset();
  if (!env_->FileExists(path_)) return;
  std::string bytes;
  JournalPages pages;
  if (!ReadWholeFile(env_, path_, &bytes).ok() || DecodeUndoJournal(bytes, page_size_, &pages)) {
    return;  // a change stopped part way: the next writer needs it
  }
  Status removed = env_->DeleteFile(path_);
  (void)removed;  // left behind holding no journal: harmless
}

}  // namespace jet::write

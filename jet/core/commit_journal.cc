// Copyright 2026 Harrowfen. All rights reserved.

#include "core/commit_journal.h"

#include "core/coding.h"
#include "core/undo_journal.h"

namespace jet {

namespace {

// Eight bytes at offset 0. The head's fixed offsets (page size at 8, start count at 12, nonce at
// 16, identity at 24, head hash at 32) all depend on this length.
constexpr std::string_view kMagic = "TQTXN001";

void Append32(std::string* out, uint32_t v) {
  char b[4];
  Put32(b, v);
  out->append(b, 4);
}

void Append64(std::string* out, uint64_t v) {
  char b[8];
  Put64(b, v);
  out->append(b, 8);
}

}  // namespace

// Writes 8 + 4 + 4 + 8 + 8 = 32 bytes, then their hash, which makes kCommitJournalHeadSize (40).
// The hash covers only bytes from `start`, so a head can follow earlier bytes in *out.
void AppendCommitJournalHead(const CommitJournalHead& head, std::string* out) {
  const std::size_t start = out->size();
  out->append(kMagic);
  Append32(out, head.page_size);
  Append32(out, head.base_count);
  Append64(out, head.nonce);
  Append64(out, head.identity);
  Append64(out, PageHash(std::string_view(*out).substr(start, 32)));
}

// A record is 4 + stored.size() + 8 bytes. Xoring the nonce into the hash makes a record from an
// earlier journal fail the check in a journal with another nonce. The decoder steps by the page
// size, so `stored` must be exactly one page.
void AppendCommitJournalPage(uint64_t nonce, uint32_t page, std::string_view stored,
                             std::string* out) {
  const std::size_t start = out->size();
  Append32(out, page);
  out->append(stored);
  Append64(out, PageHash(std::string_view(*out).substr(start)) ^ nonce);
}

bool DecodeCommitJournal(std::string_view bytes, uint32_t page_size, CommitJournalHead* head,
                         std::map<uint32_t, std::string>* pages) {
  pages->clear();
  if (bytes.size() < kCommitJournalHeadSize || bytes.substr(0, kMagic.size()) != kMagic) {
    return false;
  }
  if (Get64(bytes.data() + 32) != PageHash(bytes.substr(0, 32))) return false;
  head->page_size = Get32(bytes.data() + 8);
  head->base_count = Get32(bytes.data() + 12);
  head->nonce = Get64(bytes.data() + 16);
  head->identity = Get64(bytes.data() + 24);
  if (head->page_size != page_size) return false;
  // For example, 4096-byte pages give 4108-byte records. A tail shorter than that is never read.
  const std::size_t record = 4 + std::size_t{page_size} + 8;
  for (std::size_t at = kCommitJournalHeadSize; at + record <= bytes.size(); at += record) {
    std::string_view body = bytes.substr(at, 4 + page_size);
    // The first bad record ends the scan, so nothing after it is taken even if it would check.
    if ((PageHash(body) ^ head->nonce) != Get64(bytes.data() + at + 4 + page_size)) break;
    // emplace leaves an existing key alone, so the earliest record of a page wins.
    pages->emplace(Get32(body.data()), std::string(body.substr(4)));
  }
  return true;
}

}  // namespace jet

// Copyright 2026 Harrowfen. All rights reserved.
//
// The commit journal: how a write transaction keeps its promise of all or nothing. Before
// a commit (or a transaction that outgrew its memory) rewrites any page the file already
// had, the page's stored bytes go to the side file "<database>.tqundo", after a head that
// records how many pages the file had when the transaction began. A journal left behind
// means its writer stopped while pages were being written: readers see the journaled pages
// as the journal holds them, and the next writer puts them back and cuts the file to its
// former length, which returns the database to its last completed commit.
//
// Layout (little-endian): "TQTXN001", page size (4), page count at the start (4), a nonce
// (8), the PageHash of page 0's stored bytes (8), the PageHash of those 32 bytes (8); then
// records of page number (4), stored bytes (page size) and the PageHash of both xor the
// nonce (8). Records are appended as the transaction goes; a record cut short or left by
// an earlier journal in the same file (another nonce) ends the journal. A record is always
// complete before its page is rewritten, so the ones that end a journal changed nothing.
// The writer voids a journal by zeroing its magic, as for the undo journal.

#ifndef TABLOQUILL_JET_CORE_COMMIT_JOURNAL_H_
#define TABLOQUILL_JET_CORE_COMMIT_JOURNAL_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace jet {

struct CommitJournalHead {
  uint32_t page_size = 0;
  uint32_t base_count = 0;  // pages in the file when the transaction began
  uint64_t nonce = 0;
  uint64_t identity = 0;  // PageHash of page 0's stored bytes
};

inline constexpr std::size_t kCommitJournalHeadSize = 40;

void AppendCommitJournalHead(const CommitJournalHead& head, std::string* out);
void AppendCommitJournalPage(uint64_t nonce, uint32_t page, std::string_view stored,
                             std::string* out);

// False when the bytes do not start with a whole head for pages of this size. Otherwise
// fills *pages with every complete record (the first of a page when it comes twice).
bool DecodeCommitJournal(std::string_view bytes, uint32_t page_size, CommitJournalHead* head,
                         std::map<uint32_t, std::string>* pages);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_COMMIT_JOURNAL_H_

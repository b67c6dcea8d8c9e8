// Copyright 2026 Harrowfen. All rights reserved.

#include "core/undo_journal.h"

#include <algorithm>
#include <cstring>

#include "core/coding.h"

namespace jet {

namespace {

constexpr std::string_view kMagic = "TQUNDO03";

// Low byte first, as the journal layout requires.
void Put32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

void Put64(std::string* out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

// Reads four little-endian bytes at `at` with no bounds check; DecodeUndoJournal checks the length
// before each read.
uint32_t Get32(std::string_view b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  }
  return v;
}

uint64_t Get64(std::string_view b, std::size_t at) {
  return Get32(b, at) | (uint64_t{Get32(b, at + 4)} << 32);
}

}  // namespace

uint64_t PageHash(std::string_view plain) {
  // Eight bytes at a time in four independent lanes: a split hashes several whole pages,
  // and a byte-at-a-time hash was a sizeable part of an indexed insert.
  auto mix = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  };
  uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                      0x082EFA98EC4E6C89ull};
  const char* p = plain.data();
  std::size_t n = plain.size();
  // Each 32-byte block feeds one 8-byte word to each lane, so the four chains do not depend on one
  // another.
  for (; n >= 32; p += 32, n -= 32) {
    for (int i = 0; i < 4; ++i) lane[i] = mix(lane[i], jet::Get64(p + 8 * i));
  }
  // Seeding with the length keeps apart inputs that differ only by trailing zero bytes: "a" and
  // "a\0" pad to the same tail word but start from sizes 1 and 2.
  uint64_t h = plain.size();
  for (uint64_t v : lane) h = mix(h, v);
  for (; n >= 8; p += 8, n -= 8) h = mix(h, jet::Get64(p));
  if (n > 0) {
    // The last 1 to 7 bytes are zero-padded to a full word.
    char tail[8] = {};
    std::memcpy(tail, p, n);
    h = mix(h, jet::Get64(tail));
  }
  // Final avalanche (MurmurHash3's 64-bit finaliser constants).
  h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
  h = (h ^ (h >> 33)) * 0xC4CEB93FE53E4F23ull;
  return h ^ (h >> 33);
}

std::string UndoJournalPath(const std::string& database_path) { return database_path + ".tqundo"; }

void UndoJournalBuilder::Start(uint32_t page_size, uint32_t pages) {
  page_size_ = page_size;
  out_.clear();
  // Reserves the header (magic, size, count), 20 bytes of number and two hashes plus the page for
  // each announced entry, and the 8-byte closing hash.
  out_.reserve(kMagic.size() + 8 + std::size_t{pages} * (20 + page_size) + 8);
  out_ += kMagic;
  Put32(&out_, page_size);
  Put32(&out_, pages);
}

char* UndoJournalBuilder::AddPage(uint32_t number, uint64_t before_hash, uint64_t after_hash) {
  Put32(&out_, number);
  Put64(&out_, before_hash);
  Put64(&out_, after_hash);
  // resize fills the new page slot with zero bytes. The returned pointer points into out_, so the
  // caller fills it before the next AddPage or Finish.
  out_.resize(out_.size() + page_size_);
  return out_.data() + out_.size() - page_size_;
}

std::string_view UndoJournalBuilder::Finish() {
  // The closing hash covers the magic, the header and every entry; the returned view points into
  // out_ and lasts until the next Start.
  Put64(&out_, PageHash(out_));
  return out_;
}

std::string EncodeUndoJournal(uint32_t page_size, const JournalPages& pages) {
  UndoJournalBuilder builder;
  builder.Start(page_size, static_cast<uint32_t>(pages.size()));
  for (const auto& [number, page] : pages) {
    char* stored = builder.AddPage(number, page.before_hash, page.after_hash);
    // A stored copy shorter than page_size leaves the rest of the slot zero; a longer one is cut
    // to page_size.
    std::memcpy(stored, page.stored.data(), std::min<std::size_t>(page.stored.size(), page_size));
  }
  return std::string(builder.Finish());
}

bool DecodeUndoJournal(std::string_view bytes, uint32_t page_size, JournalPages* pages) {
  pages->clear();
  const std::size_t head = kMagic.size() + 8;
  const uint64_t entry = 4 + 16 + uint64_t{page_size};
  // Needs at least the header and a closing hash. A voided journal, whose magic is zeroed, fails
  // here.
  if (bytes.size() < head + 8 || bytes.substr(0, kMagic.size()) != kMagic) return false;
  if (Get32(bytes, kMagic.size()) != page_size) return false;
  const uint64_t count = Get32(bytes, kMagic.size() + 4);
  // A journal file is reused: bytes past this journal's end are an earlier one's.
  if (bytes.size() < head + count * entry + 8) return false;
  const std::size_t body = head + count * entry;
  if (Get64(bytes, body) != PageHash(bytes.substr(0, body))) return false;
  std::size_t at = head;
  for (uint64_t i = 0; i < count; ++i, at += entry) {
    // When a page number repeats in the file, only its last entry is kept, since every entry lands
    // on the same map key.
    JournalPage& page = (*pages)[Get32(bytes, at)];
    page.before_hash = Get64(bytes, at + 4);
    page.after_hash = Get64(bytes, at + 12);
    page.stored = std::string(bytes.substr(at + 20, page_size));
  }
  return true;
}

bool JournalMatches(const JournalPages& pages, uint32_t page_count,
                    const std::function<Status(uint32_t page, std::string* plain)>& read_plain) {
  std::string plain;
  for (const auto& [number, page] : pages) {
    // Page 0, numbers at or past page_count and any page that fails to read all refuse the journal
    // outright.
    if (number == 0 || number >= page_count || !read_plain(number, &plain).ok()) return false;
    const uint64_t now = PageHash(plain);
    if (now != page.before_hash && now != page.after_hash) return false;
  }
  // An empty journal names no page to match, so it never counts.
  return !pages.empty();
}

}  // namespace jet

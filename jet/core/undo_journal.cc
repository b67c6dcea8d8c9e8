// Copyright 2026 Harrowfen. All rights reserved.

#include "core/undo_journal.h"

namespace jet {

namespace {

constexpr std::string_view kMagic = "TQUNDO02";

void Put32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

void Put64(std::string* out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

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
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : plain) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

std::string UndoJournalPath(const std::string& database_path) { return database_path + ".tqundo"; }

std::string EncodeUndoJournal(uint32_t page_size, const JournalPages& pages) {
  std::string out(kMagic);
  Put32(&out, page_size);
  Put32(&out, static_cast<uint32_t>(pages.size()));
  for (const auto& [number, page] : pages) {
    Put32(&out, number);
    Put64(&out, page.before_hash);
    Put64(&out, page.after_hash);
    out += page.stored;
  }
  Put64(&out, PageHash(out));
  return out;
}

bool DecodeUndoJournal(std::string_view bytes, uint32_t page_size, JournalPages* pages) {
  pages->clear();
  const std::size_t head = kMagic.size() + 8;
  const uint64_t entry = 4 + 16 + uint64_t{page_size};
  if (bytes.size() < head + 8 || bytes.substr(0, kMagic.size()) != kMagic) return false;
  if (Get32(bytes, kMagic.size()) != page_size) return false;
  const uint64_t count = Get32(bytes, kMagic.size() + 4);
  if (bytes.size() != head + count * entry + 8) return false;
  const std::size_t body = bytes.size() - 8;
  if (Get64(bytes, body) != PageHash(bytes.substr(0, body))) return false;
  std::size_t at = head;
  for (uint64_t i = 0; i < count; ++i, at += entry) {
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
    if (number == 0 || number >= page_count || !read_plain(number, &plain).ok()) return false;
    const uint64_t now = PageHash(plain);
    if (now != page.before_hash && now != page.after_hash) return false;
  }
  return !pages.empty();
}

}  // namespace jet

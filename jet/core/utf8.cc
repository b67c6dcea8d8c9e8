// Copyright 2026 Harrowfen. All rights reserved.

#include "core/utf8.h"

#include <cstdint>
#include <cstring>

namespace jet {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t FindInvalidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Fast path: eight ASCII bytes at once.
    if (i + 8 <= n) {
      uint64_t word;
      // memcpy reads the eight bytes without needing alignment; a word with no high bit set is all
      // ASCII.
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // On a bad sequence, returns the offset of its lead byte, not of the byte inside it that is
    // wrong.
    const size_t len = Utf8SequenceLength(p + i, p + n);
    if (len == 0) return i;
    i += len;
  }
  return n;
}

size_t CharacterPosition(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  size_t chars = 0;
  for (size_t i = 0; i < offset; ++i) {
    // Counts the lead bytes before offset; e.g. "éx" with offset 2 counts one (the é's C3) and
    // returns 2.
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) ++chars;
  }
  return chars + 1;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsContinuation(c)) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string_view Utf8Prefix(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // Steps back until text[end] begins a character; e.g. "aé" with max_bytes 2 finds A9 at index 2,
  // backs to 1 and returns "a".
  size_t end = max_bytes;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  return text.substr(0, end);
}

}  // namespace jet

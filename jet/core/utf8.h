// Copyright 2026 Harrowfen. All rights reserved.
//
// The few UTF-8 facts the statement parser and the name rules need.

#ifndef TABLOQUILL_JET_CORE_UTF8_H_
#define TABLOQUILL_JET_CORE_UTF8_H_

#include <cstddef>
#include <string_view>

namespace jet {

// The length (2 to 4) of the well-formed multi-byte sequence that starts at `p` (whose
// first byte is 0x80 or above), or 0 when it is ill-formed or cut short by `end`.
inline size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // no overlong forms
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < len) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
  }
  return len;
}

// Returns the byte offset of the first byte that does not begin or continue a well-formed
// UTF-8 sequence (overlong forms, surrogates and values above U+10FFFF are ill-formed), or
// text.size() when the whole text is well formed. Runs of ASCII are checked 8 bytes at a time.
size_t FindInvalidUtf8(std::string_view text);

// The 1-based position of the character that starts at byte `offset`, counting characters
// (not bytes) from the start of `text`. Used for messages only.
size_t CharacterPosition(std::string_view text, size_t offset);

// The length of well-formed UTF-8 `text` in UTF-16 code units (a character above U+FFFF
// counts twice), which is how Access measures names.
size_t Utf16Length(std::string_view text);

// The longest prefix of `text` of at most `max_bytes` bytes that does not cut a character.
std::string_view Utf8Prefix(std::string_view text, size_t max_bytes);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_UTF8_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// The few UTF-8 facts the parser and the name rules need. Statement text is UTF-8.

#ifndef TABLOQUILL_JET_SQL_UTF8_H_
#define TABLOQUILL_JET_SQL_UTF8_H_

#include <cstddef>
#include <string_view>

namespace jet::sql {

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

}  // namespace jet::sql

#endif  // TABLOQUILL_JET_SQL_UTF8_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Text values in their stored Jet 4 / ACE form: UTF-16LE, or "Unicode compression"
// (FF FE, then one byte per character, a 00 byte switching to two-byte characters and
// back) when the column allows it and the result is shorter, as Access does.

#ifndef TABLOQUILL_JET_WRITE_TEXT_ENCODE_H_
#define TABLOQUILL_JET_WRITE_TEXT_ENCODE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace jet::write {

// Access never compresses longer values.
inline constexpr size_t kMaxCompressedChars = 1024;

// Appends the UTF-16LE form of utf8 to *out and returns the number of UTF-16 code
// units. Bytes that are not valid UTF-8 become U+FFFD.
size_t AppendUtf16FromUtf8(std::string_view utf8, std::string* out);

// Replaces *out with the stored form of a text value given as UTF-16LE bytes.
// compressible: the column carries the Unicode-compression flag.
void EncodeStoredText(std::string_view utf16, bool compressible, std::string* out);

// As EncodeStoredText, from UTF-8 (scratch holds the UTF-16 form when one is needed).
void EncodeStoredTextUtf8(std::string_view utf8, bool compressible, std::string* out,
                          std::string* scratch);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_TEXT_ENCODE_H_

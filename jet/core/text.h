// Copyright 2026 Harrowfen. All rights reserved.
//
// Text as stored in the file, turned into UTF-8: UTF-16LE, Jet 4 "Unicode
// compression", and Jet 3's 8-bit code-page text.

#ifndef TABLOQUILL_JET_CORE_TEXT_H_
#define TABLOQUILL_JET_CORE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace jet {

void AppendUtf8(uint32_t code_point, std::string* out);
// Appends UTF-16LE (n bytes; an odd last byte is dropped). Unpaired surrogates
// become U+FFFD.
void AppendUtf16Le(const char* p, size_t n, std::string* out);
// Replaces *out with a Jet 4 text value: compressed when it starts with FF FE.
void DecodeJet4Text(const char* p, size_t n, std::string* out);
// Replaces *out with 8-bit text in the given Windows code page (1252 and plain
// Latin-1 are mapped exactly; other code pages are read as 1252).
void DecodeCodePageText(const char* p, size_t n, uint16_t code_page, std::string* out);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_TEXT_H_

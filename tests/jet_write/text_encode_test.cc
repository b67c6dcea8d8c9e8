// Copyright 2026 Harrowfen. All rights reserved.

#include "write/text_encode.h"

#include <gtest/gtest.h>

#include <string>

namespace jet::write {
namespace {

std::string Repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Texts from UTF-8 are stored exactly as the same text given as UTF-16, whichever way the
// UTF-8 path takes (one Latin-1 run, or through UTF-16).
TEST(TextEncodeTest, Utf8IsStoredAsTheSameTextInUtf16) {
  const std::string kTexts[] = {
      "",
      "a",
      "ab",
      "abc",
      "\xC3\xA9",            // é: one character in two bytes
      "\xC3\xA9\xC3\xA9\xC3\xA9",
      "Z\xC3\xBCrich",       // Zürich
      "\xC3\xBF\xC3\xBF\xC3\xBF",  // ÿÿÿ
      "\xC2\x80\xC2\xA0x",   // the lowest two-byte characters
      "\xC4\x80\x61\x62",    // Ā: the first character past Latin-1
      "\xE4\xB8\xAD\xE6\x96\x87 abc",  // 中文 abc
      "\xC3\xA9\xE4\xB8\xAD\xC3\xA9",
      std::string("a\0b", 3),      // a NUL is never compressed
      "ab\xC3",              // cut short
      "ab\xC3(cd",           // a broken two-byte form
      "ab\xFF" "cd",
      "\xF0\x9F\x98\x80 smile",
      Repeat("a", 1024),
      Repeat("a", 1025),
      Repeat("\xC3\xA9", 1024),
      Repeat("\xC3\xA9", 1025),
      Repeat("\xC3\xA9", 3000),
  };
  for (const std::string& text : kTexts) {
    for (bool compressible : {true, false}) {
      SCOPED_TRACE(testing::Message() << "text of " << text.size() << " bytes starting \""
                                      << text.substr(0, 12) << "\", compressible " << compressible);
      std::string utf16;
      AppendUtf16FromUtf8(text, &utf16);
      std::string want, got, scratch;
      EncodeStoredText(utf16, compressible, &want);
      got = "left over from the row before";
      EncodeStoredTextUtf8(text, compressible, &got, &scratch);
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
}  // namespace jet::write

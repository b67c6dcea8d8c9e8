// Copyright 2026 Harrowfen. All rights reserved.

#include "sql/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace jet::sql {
namespace {

TEST(Utf8Test, FindsTheFirstIllFormedByte) {
  const std::pair<std::string, size_t> cases[] = {
      {"", 0},
      {"plain ascii", 11},
      {"é東🙂", 9},
      {"\xc3", 0},              // cut short
      {"ab\xc3(", 2},           // lead byte without continuation
      {"\x80", 0},              // stray continuation
      {"\xc0\x80", 0},          // overlong NUL
      {"\xe0\x80\x80", 0},      // overlong three-byte form
      {"\xed\xa0\x80", 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0},
      {"\xff", 0},
      {"0123456789abc\xff", 13},  // past the eight-byte fast path
      {"01234567\xe6\x9d\xb1x\x80", 12},
  };
  for (const auto& [text, offset] : cases) {
    EXPECT_EQ(FindInvalidUtf8(text), offset) << text;
  }
}

TEST(Utf8Test, PositionsLengthsAndPrefixes) {
  const std::string s = "aé東🙂b";
  EXPECT_EQ(CharacterPosition(s, 0), 1u);
  EXPECT_EQ(CharacterPosition(s, 1), 2u);
  EXPECT_EQ(CharacterPosition(s, 3), 3u);
  EXPECT_EQ(CharacterPosition(s, 10), 5u);
  EXPECT_EQ(CharacterPosition(s, s.size()), 6u);
  EXPECT_EQ(Utf16Length(s), 6u);  // the emoji takes two units
  EXPECT_EQ(Utf8Prefix(s, 2), "a");
  EXPECT_EQ(Utf8Prefix(s, 3), "aé");
  EXPECT_EQ(Utf8Prefix(s, 100), s);
}

}  // namespace
}  // namespace jet::sql

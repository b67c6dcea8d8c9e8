// Copyright 2026 Harrowfen. All rights reserved.

#include "sql/names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace jet::sql {
namespace {

using ::testing::HasSubstr;

// Repeat builds a name from n copies of s. With a multi-byte s such as "é" or an emoji, the byte
// count grows faster than the character count, which lets the cases below show which count the 64
// limit uses.
std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The limit counts UTF-16 units. 64 "é" (128 bytes) and 32 emoji (64 units) pass, while 33 emoji
// (66 units) fail below. Leading spaces are refused, but a trailing space, comma, equals sign,
// double quote and most punctuation are accepted.
TEST(NamesTest, AcceptedNames) {
  const std::string ok[] = {
      "NewTable1",
      "a",
      Repeat("x", 64),
      Repeat("é", 64),     // 64 characters, 128 bytes
      Repeat("🙂", 32),  // 64 UTF-16 code units
      "Order Details",
      "trailing space ",
      "a,b",
      "=x",
      "say \"hi\"",
      "#1 $ % & ' ( ) * + - / : ; < > ? @ ^ _ { | } ~",
      "Größe 東京",
  };
  for (const std::string& name : ok) {
    EXPECT_TRUE(ValidateAccessName(name, NameKind::kTable).ok()) << name;
  }
}

// says is a fragment that must appear somewhere in the message, not the whole message.
struct RefusedName {
  std::string name;
  const char* says;
};

// Character positions count from 1 by characters. In "éé." the dot is reported at character 3
// although it is byte 5, while invalid UTF-8 in "bad\xff" is reported by byte (4).
TEST(NamesTest, RefusedNamesSayWhichRule) {
  const RefusedName cases[] = {
      {"", "cannot be empty"},
      {Repeat("x", 65), "65 characters and at most 64"},
      {Repeat("🙂", 33), "66 characters"},
      {" lead", "must not begin with a space"},
      {"a.b", "holds \".\" at character 2"},
      {"a!b", "holds \"!\""},
      {"a`b", "holds \"`\""},
      {"[ab", "holds \"[\" at character 1"},
      {"ab]", "holds \"]\" at character 3"},
      {"éé.", "at character 3"},
      {"tab\there", "control character 9 at character 4"},
      {std::string("nul\0x", 5), "control character 0"},
      {"line\nbreak", "control character 10"},
      {"bad\xff", "not valid UTF-8 text (byte 4)"},
  };
  for (const RefusedName& c : cases) {
    Status s = ValidateAccessName(c.name, NameKind::kColumn);
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.code(), StatusCode::kInvalidArgument);
    EXPECT_EQ(s.number(), kErrInvalidName);
    // Every case uses kColumn, so every message must say "column name".
    EXPECT_THAT(s.message(), HasSubstr("column name")) << s.message();
    EXPECT_THAT(s.message(), HasSubstr(c.says)) << s.message();
    // The message never carries the raw control character.
    EXPECT_EQ(s.message().find('\t'), std::string::npos);
    EXPECT_EQ(s.message().find('\n'), std::string::npos);
  }
}

// The kind changes only the wording of the message; the same name is refused for both kinds.
TEST(NamesTest, MessageNamesTheKind) {
  EXPECT_THAT(ValidateAccessName("a.b", NameKind::kTable).message(), HasSubstr("table name"));
  EXPECT_THAT(ValidateAccessName("a.b", NameKind::kIndex).message(), HasSubstr("index name"));
}

}  // namespace
}  // namespace jet::sql

// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/text_key.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace jet::keys {
namespace {

using testing::Hex;
using testing::SharedDir;
using testing::ToHex;

// A conversion failure fails the test, but whatever was converted is still returned.
std::u16string U16(std::string_view utf8) {
  std::u16string out;
  EXPECT_TRUE(Utf8ToUtf16(utf8, &out)) << utf8;
  return out;
}

// Keys are compared as hex strings, so a mismatch prints readably.
std::string Key(std::string_view utf8, TextCollation c, bool ascending = true) {
  std::vector<uint8_t> out;
  AppendTextKeyUnchecked(U16(utf8), c, ascending, &out);
  return ToHex(out);
}

// Parses and reprints quoted hex so spacing and letter case match ToHex output exactly.
std::string Norm(std::string_view hex) { return ToHex(Hex(hex)); }

struct Example {
  const char* text;
  const char* legacy;
  const char* general;  // nullptr when the notes give only the legacy key
};

// Keys Access wrote, as quoted in the format notes.
const Example kExamples[] = {
    {"NewTable1", "7F 62 51 73 6D 4A 4C 5E 51 38 01 00",
     "7F 0E 70 0E 21 0E A4 0E 99 0E 02 0E 09 0E 48 0E 21 0D 19 01 00"},
    {"newtable1", "7F 62 51 73 6D 4A 4C 5E 51 38 01 00",
     "7F 0E 70 0E 21 0E A4 0E 99 0E 02 0E 09 0E 48 0E 21 0D 19 01 00"},
    {"Sales 2021", "7F 6B 4A 5E 51 6B 07 3A 36 3A 38 01 00",
     "7F 0E 91 0E 02 0E 48 0E 21 0E 91 07 02 0D 1A 0D 17 0D 1A 0D 19 01 00"},
    {"Sales 2021  ", "7F 6B 4A 5E 51 6B 07 3A 36 3A 38 01 00",
     "7F 0E 91 0E 02 0E 48 0E 21 0E 91 07 02 0D 1A 0D 17 0D 1A 0D 19 01 00"},
    {"a.b", "7F 4A 1C 4C 01 00", "7F 0E 02 07 33 0E 09 01 00"},
    {"O'Brien", "7F 64 4C 69 59 51 62 01 01 01 01 80 0B 06 80 00",
     "7F 0E 7C 0E 09 0E 8A 0E 32 0E 21 0E 70 01 01 01 01 80 0B 06 80 00"},
    {"O''Brien", "7F 64 4C 69 59 51 62 01 01 01 01 80 0B 06 80 80 0B 06 80 00",
     "7F 0E 7C 0E 09 0E 8A 0E 32 0E 21 0E 70 01 01 01 01 80 0B 06 80 80 0B 06 80 00"},
    {"a-b", "7F 4A 4C 01 01 01 01 80 0B 06 82 00", nullptr},
    {"Ab-c'd", "7F 4A 4C 4D 4F 01 01 01 01 80 0F 06 82 80 13 06 80 00", nullptr},
    {"\xC3\x84", "7F 4A 01 13 00", "7F 0E 02 01 13 00"},  // Ä
    {"\xC3\xA9", "7F 51 01 0E 00", "7F 0E 21 01 0E 00"},  // é
    {"", "7F 01 00", "7F 01 00"},
    {"DataAccessPages", "7F 4F 4A 6D 4A 4A 4D 4D 51 6B 6B 66 4A 55 51 6B 01 00", nullptr},
    // An expanding "ß" counts two positions for the hyphen records after it (an Access-made
    // General legacy file).
    {"NuNuCa Nu\xC3\x9F-Nougat-Creme",
     "7F 62 6F 62 6F 4D 4A 07 62 6F 6B 6B 62 64 6F 55 4A 6D 4D 69 51 60 51 01 01 01 01 80 33 06 82 "
     "80 4B 06 82 00",
     nullptr},
    // Emoji keyed by the surrogate rule (Access 2010 "General" file).
    {"a\xF0\x9F\x98\x80"
     "a",
     nullptr, "7F 0E 02 B0 3F B6 FC 0E 02 01 02 3F 3F 00"},
};

TEST(TextKeyTest, WorkedExamplesMatchAccess) {
  for (const auto& ex : kExamples) {
    // Only quoted keys are checked: the emoji row has no legacy key, and several rows have no
    // general key.
    if (ex.legacy) {
      EXPECT_EQ(Key(ex.text, TextCollation::kGeneralLegacy), Norm(ex.legacy)) << ex.text;
    }
    if (ex.general) {
      EXPECT_EQ(Key(ex.text, TextCollation::kGeneral), Norm(ex.general)) << ex.text;
    }
  }
}

TEST(TextKeyTest, DescendingKeysInvertTheBody) {
  // Descending keys flip the flag to 0x80 and complement every following byte (0x62 to 0x9D, 0x01
  // to 0xFE, the closing 0x00 to 0xFF). A new 0x00 then ends the key, making it one byte longer
  // than the ascending one.
  EXPECT_EQ(Key("NewTable1", TextCollation::kGeneralLegacy, false),
            Norm("80 9D AE 8C 92 B5 B3 A1 AE C7 FE FF 00"));
  EXPECT_EQ(Key("O'Brien", TextCollation::kGeneralLegacy, false),
            Norm("80 9B B3 96 A6 AE 9D FE FE FE FE 7F F4 F9 7F FF 00"));
}

TEST(TextKeyTest, OnlyTheFirst255UnitsCount) {
  // Text past 255 UTF-16 units is ignored, so 300 'x' key the same as 255 under both collations.
  std::u16string long_text(300, u'x');
  std::u16string cut(255, u'x');
  for (auto c : {TextCollation::kGeneralLegacy, TextCollation::kGeneral}) {
    std::vector<uint8_t> a, b;
    AppendTextKeyUnchecked(long_text, c, true, &a);
    AppendTextKeyUnchecked(cut, c, true, &b);
    EXPECT_EQ(a, b);
  }
  // An apostrophe at index 250: its position field needs the full 16 bits (83 EF).
  std::u16string text(250, u'a');
  text += u"'b";
  std::vector<uint8_t> key;
  AppendTextKeyUnchecked(text, TextCollation::kGeneralLegacy, true, &key);
  ASSERT_GE(key.size(), 5u);
  EXPECT_EQ(ToHex({key.end() - 5, key.end()}), "83 EF 06 80 00");
}

// The expected problem and the UTF-16 unit at which it must be reported.
struct CheckCase {
  const char* text;
  TextCollation collation;
  TextKeyProblem problem;
  std::size_t unit_index;
};

TEST(TextKeyTest, CheckRefusesOnlyCharactersWithoutKnownWeight) {
  const auto kLeg = TextCollation::kGeneralLegacy;
  const auto kGen = TextCollation::kGeneral;
  // unit_index counts UTF-16 units. The third character of "ab..." sits at 2, and the emoji after
  // "a" starts at 1 with its high surrogate.
  const CheckCase cases[] = {
      {"Hello, World", kLeg, TextKeyProblem::kNone, 0},
      {"Stra\xC3\x9F"
       "e",
       kLeg, TextKeyProblem::kNone, 0},  // ß alone is fine
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", kGen, TextKeyProblem::kNone, 0},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", kGen, TextKeyProblem::kNone, 0},  // 東京
      {"caf\xC3\xA9-bar", kGen, TextKeyProblem::kNone, 0},
      // Expanding characters before accents, hyphens and soft hyphens are keyed exactly.
      {"Stra\xC3\x9F"
       "e-Nord",
       kLeg, TextKeyProblem::kNone, 0},
      {"\xC3\x86"
       "bl\xC3\xA9",
       kGen, TextKeyProblem::kNone, 0},
      {"soft\xC2\xAD"
       "hyphen",
       kGen, TextKeyProblem::kNone, 0},
      // Circled katakana: the measured weight is not the one Access uses.
      {"ab\xE3\x8B\x90", kGen, TextKeyProblem::kUnsupportedCharacter, 2},
      {"a\xF0\x9F\x98\x80", kLeg, TextKeyProblem::kUnsupportedCharacter, 1},
      {"a\xF0\x9F\x98\x80", kGen, TextKeyProblem::kNone, 0},
  };
  for (const auto& c : cases) {
    TextKeyCheck check = CheckTextKey(U16(c.text), c.collation);
    EXPECT_EQ(check.problem, c.problem) << c.text;
    // unit_index and Describe are checked only when a problem is expected.
    if (c.problem != TextKeyProblem::kNone) {
      EXPECT_EQ(check.unit_index, c.unit_index) << c.text;
      EXPECT_FALSE(check.Describe().empty());
    }
  }
  // Lone surrogates are refused in both orders; problems past unit 255 do not count.
  std::u16string lone = u"ab";
  // 0xD83D is a high surrogate with no low surrogate after it.
  lone += static_cast<char16_t>(0xD83D);
  lone += u"c";
  EXPECT_EQ(CheckTextKey(lone, kGen).problem, TextKeyProblem::kUnsupportedCharacter);
  std::u16string late(255, u'a');
  late += static_cast<char16_t>(0xD83D);
  // At unit 255 the lone surrogate lies past the counted text, so the string still encodes
  // exactly.
  EXPECT_TRUE(CanEncodeTextExactly(late, kGen));
}

TEST(TextKeyTest, AppendTextKeyRefusesAndLeavesOutputAlone) {
  // The existing byte 0x42 shows that a refused append leaves the output untouched.
  std::vector<uint8_t> out = {0x42};
  Status s = AppendTextKey(U16("x\xF0\x9F\x98\x80"), TextCollation::kGeneralLegacy, true, &out);
  EXPECT_EQ(s.code(), StatusCode::kInvalidArgument);
  // The message names the refused code point.
  EXPECT_NE(s.message().find("U+1F600"), std::string::npos) << s.message();
  EXPECT_EQ(out, std::vector<uint8_t>{0x42});
  ASSERT_TRUE(AppendTextKey(U16("ok"), TextCollation::kGeneral, true, &out).ok());
  // Success appends 1 flag byte, 2 bytes for each of the two letters under General (as in the
  // "a.b" example), and the closing 01 00: 8 bytes with the 0x42.
  EXPECT_EQ(out.size(), 1u + 1u + 4u + 2u);
}

TEST(TextKeyTest, CaseFoldsAndAccentsSortAfterBaseLetter) {
  for (auto c : {TextCollation::kGeneralLegacy, TextCollation::kGeneral}) {
    EXPECT_EQ(Key("abc", c), Key("ABC", c));
    // é keys after e and before f under both collations.
    EXPECT_LT(Key("e", c), Key("\xC3\xA9", c));
    EXPECT_LT(Key("\xC3\xA9", c), Key("f", c));
  }
}

// ---- Every character against the measured reference tables ----

struct RefLine {
  // kind starts as 'X', which the expected-key builders treat as an ignored character. '?' is
  // reserved for an empty line.
  char kind = 'X';
  // Inline bytes go before the 0x01 separator and extra bytes after it.
  std::vector<uint8_t> inline_bytes, extra;
  bool flag_one = false;
};

// Pads an odd-length hex field with a leading 0, so "E" reads as 0x0E.
std::vector<uint8_t> Field(const std::string& f) { return Hex(f.size() % 2 ? "0" + f : f); }

RefLine ParseRefLine(const std::string& line) {
  RefLine r;
  // The first character is the kind; the comma-separated fields after it depend on the kind.
  r.kind = line.empty() ? '?' : line[0];
  std::vector<std::string> fields;
  std::stringstream ss(line.substr(1));
  std::string f;
  while (std::getline(ss, f, ',')) fields.push_back(f);
  // getline yields no field after a trailing comma, so an empty one is added for fields.at() to
  // find.
  if (!line.empty() && line.back() == ',') fields.push_back("");
  switch (r.kind) {
    case 'S':
      r.inline_bytes = Field(fields.at(0));
      break;
    case 'I':
      r.inline_bytes = Field(fields.at(0));
      r.extra = Field(fields.at(1));
      break;
    case 'U':
    case 'P':
      r.extra = Field(fields.at(0));
      break;
    case 'Z':
      r.inline_bytes = Field(fields.at(0));
      r.extra = Field(fields.at(1));
      r.flag_one = fields.at(2) == "1";
      break;
    default:
      break;
  }
  return r;
}

// Loads base + ext files into one line per code unit (surrogates left empty).
bool LoadReference(const std::string& base, const std::string& ext,
                   std::vector<std::string>* lines) {
  auto dir = SharedDir() / "format" / "data";
  std::ifstream b(dir / base), e(dir / ext);
  if (!b || !e) return false;
  lines->assign(0x10000, "");
  std::string line;
  // The base file gives U+0000 to U+00FF, one line each.
  for (int cp = 0; cp < 256 && std::getline(b, line); ++cp) (*lines)[cp] = line;
  int k = 0;
  while (std::getline(e, line)) {
    if (line.empty()) continue;
    // Ext line k is code unit 0x100 + k up to k = 0xD6FF (U+D7FF). After that, 0x800 more skips
    // the surrogates, so k = 0xD700 lands on U+E000. Blank lines do not advance k.
    int cp = k < 0xD700 ? 0x100 + k : 0x100 + k + 0x800;
    if (cp > 0xFFFF) return false;
    (*lines)[cp] = line;
    ++k;
  }
  // Exactly 0x10000 - 0x100 - 0x800 = 63232 ext lines must be read.
  return k == 63232;
}

std::vector<uint8_t> TrimExtra(std::vector<uint8_t> e) {
  while (!e.empty() && e.back() <= 0x02) e.pop_back();
  return e;
}

void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& b) {
  out->insert(out->end(), b.begin(), b.end());
}

// The key of a one-character string, worked out from the reference line directly.
std::vector<uint8_t> ExpectedSingle(const RefLine& r) {
  // 0x7F opens every ascending key, and the 0x00 below closes it.
  std::vector<uint8_t> k = {0x7F};
  switch (r.kind) {
    case 'S':
      Append(&k, r.inline_bytes);
      k.push_back(0x01);
      break;
    case 'I':
      Append(&k, r.inline_bytes);
      k.push_back(0x01);
      Append(&k, TrimExtra(r.extra));
      break;
    case 'U':
      // 'U' has no inline bytes: a fixed 7-byte run precedes its extra bytes, which are kept
      // untrimmed.
      Append(&k, {0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06});
      Append(&k, r.extra);
      break;
    case 'P':
      k.push_back(0x01);
      Append(&k, TrimExtra(r.extra));
      break;
    case 'Z':
      Append(&k, r.inline_bytes);
      k.push_back(0x01);
      Append(&k, TrimExtra(r.extra));
      // 'Z' ends with a fixed trailer after its trimmed extra bytes, with 0xA0 inserted only when
      // its third field was "1".
      Append(&k, {0x01, 0x01});
      if (r.flag_one) k.push_back(0xA0);
      Append(&k, {0xFF, 0x02, 0x80, 0xFF, 0x80});
      break;
    default:  // ignored
      // An ignored character adds nothing but the separator, leaving 7F 01 00, the empty string's
      // key.
      k.push_back(0x01);
      break;
  }
  k.push_back(0x00);
  return k;
}

// The key of the character between two "é" for characters with inline bytes: exposes extra
// bytes that a one-character key trims away (a trailing 02 placeholder), and shows that once the
// extra section has begun every character holds one byte of it, whatever it expands to.
std::vector<uint8_t> ExpectedBetweenAccents(const RefLine& r, const RefLine& e_acute) {
  std::vector<uint8_t> k = {0x7F};
  Append(&k, e_acute.inline_bytes);
  // The inline bytes of all three characters come first, in text order.
  Append(&k, r.inline_bytes);
  Append(&k, e_acute.inline_bytes);
  k.push_back(0x01);
  std::vector<uint8_t> extra = e_acute.extra;
  // A character with no extra bytes still takes one (02), so the second é's extra bytes stay in
  // third place.
  Append(&extra, r.extra.empty() ? std::vector<uint8_t>{0x02} : r.extra);
  Append(&extra, e_acute.extra);
  // Only the end is trimmed; a 02 placeholder in the middle survives.
  Append(&k, TrimExtra(extra));
  if (r.kind == 'Z') {
    Append(&k, {0x01, 0x01});
    if (r.flag_one) k.push_back(0xA0);
    Append(&k, {0xFF, 0x02, 0x80, 0xFF, 0x80});
  }
  k.push_back(0x00);
  return k;
}

void CheckEveryCharacter(const std::string& base, const std::string& ext, TextCollation c) {
  std::vector<std::string> lines;
  if (!LoadReference(base, ext, &lines)) {
    // Missing tables skip the test instead of failing it.
    GTEST_SKIP() << "reference tables not found under TQ_SHARED_DIR/format/data";
  }
  // é (U+00E9) surrounds each character in the second check.
  const RefLine e_acute = ParseRefLine(lines[0xE9]);
  int checked = 0, failures = 0;
  for (int cp = 0; cp < 0x10000; ++cp) {
    // Surrogates have no reference line of their own and are skipped.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    RefLine r = ParseRefLine(lines[cp]);
    ASSERT_NE(r.kind, '?') << "no reference line for U+" << std::hex << cp;
    std::u16string text(1, static_cast<char16_t>(cp));
    std::vector<uint8_t> got;
    AppendTextKeyUnchecked(text, c, true, &got);
    // A lone space keys like the empty string, just as the trailing spaces of "Sales 2021  " add
    // nothing above.
    std::vector<uint8_t> want = cp == 0x20 ? Hex("7F 01 00") : ExpectedSingle(r);
    bool ok = got == want;
    // Only kinds with inline bytes get the between-accents check, and never the space.
    if ((r.kind == 'S' || r.kind == 'I' || r.kind == 'Z') && cp != 0x20) {
      std::vector<uint8_t> got2;
      AppendTextKeyUnchecked(u"\u00E9" + text + u"\u00E9", c, true, &got2);
      ok = ok && got2 == ExpectedBetweenAccents(r, e_acute);
    }
    // Every failure is counted, but only the first ten are printed.
    if (!ok && ++failures <= 10) {
      ADD_FAILURE() << "U+" << std::hex << cp << " (" << lines[cp] << "): got " << ToHex(got)
                    << ", want " << ToHex(want);
    }
    ++checked;
  }
  EXPECT_EQ(failures, 0);
  // 0x10000 - 0x800 = 63488 code units: each non-surrogate unit must have been checked.
  EXPECT_EQ(checked, 0x10000 - 0x800);
}

TEST(TextKeyTest, EveryCharacterMatchesGeneralLegacyReference) {
  CheckEveryCharacter("index_codes_genleg.txt", "index_codes_ext_genleg.txt",
                      TextCollation::kGeneralLegacy);
}

TEST(TextKeyTest, EveryCharacterMatchesGeneralReference) {
  CheckEveryCharacter("index_codes_gen.txt", "index_codes_ext_gen.txt", TextCollation::kGeneral);
}

}  // namespace
}  // namespace jet::keys

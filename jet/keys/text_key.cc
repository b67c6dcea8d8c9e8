// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/text_key.h"

#include <cstdio>

#include "keys/collation_table.h"

namespace jet::keys {

namespace {

using internal::CharCodes;
using internal::CharKind;
using internal::CollationTable;

constexpr uint8_t kEndText = 0x01;
constexpr uint8_t kEndKey = 0x00;
constexpr uint8_t kExtraPlaceholder = 0x02;
constexpr uint8_t kUnprintMidfix = 0x06;
constexpr uint8_t kCrazyStart = 0x80;
constexpr uint8_t kCrazyOne = 0x02;
constexpr uint8_t kCrazyTwo = 0x03;
constexpr uint8_t kCrazySuffix[] = {0xFF, 0x02, 0x80, 0xFF, 0x80};
constexpr uint8_t kCrazyUnprintSuffix = 0xFF;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The circled katakana (U+32D0..U+32FE) have a measured weight that Access is reported not to
// use, and no Access-written key settles theirs: no weight is known.
bool IsCircledKatakana(char16_t u) { return u >= 0x32D0 && u <= 0x32FE; }

const CollationTable& TableFor(TextCollation collation) {
  return collation == TextCollation::kGeneral ? CollationTable::General()
                                              : CollationTable::GeneralLegacy();
}

// Surrogates have no table line; their weights follow a formula measured on ACE keys.
CharCodes SurrogateCodes(char16_t u) {
  CharCodes c;
  c.kind = CharKind::kInternational;
  uint32_t weight;
  if (IsHighSurrogate(u)) {
    weight = u - 10238u;
  } else {
    uint32_t r = (u - 0xDC00u) % 1024u;
    uint32_t d = r < 8 ? 9992 : r < 262 ? 9990 : r < 516 ? 9988 : r < 770 ? 9986 : 9984;
    weight = u - d;
  }
  c.inline_len = 2;
  c.inline_bytes[0] = static_cast<uint8_t>(weight >> 8);
  c.inline_bytes[1] = static_cast<uint8_t>(weight);
  c.extra_len = 1;
  c.extra[0] = 0x3F;
  return c;
}

CharCodes CodesFor(const CollationTable& table, char16_t u) {
  CharCodes c = table.Lookup(u);
  if (c.kind == CharKind::kSurrogate) return SurrogateCodes(u);
  return c;
}

// How many sort elements a character's inline bytes hold. Characters that sort as several
// letters (ß = "ss", Æ = "ae", Œ, Þ, Ĳ, ligatures) hold more than one; while the diacritic
// section is still empty, later sections count their positions in these elements.
class ElementCounter {
 public:
  explicit ElementCounter(TextCollation collation) : collation_(collation) {
    const CollationTable& table = TableFor(collation);
    if (collation == TextCollation::kGeneralLegacy) {
      // General legacy mixes one-byte weights (letters, digits, common punctuation) with
      // two-byte ones whose first byte is never a weight of its own; the one-byte weights
      // are exactly those some character has as its whole inline part.
      for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        const CharCodes c = table.Lookup(static_cast<char16_t>(u));
        if (c.inline_len == 1) single_byte_weight_[c.inline_bytes[0]] = true;
      }
    }
    for (uint32_t u = 0; u < 256; ++u) {
      direct_[u] = static_cast<uint8_t>(Count(table.Lookup(static_cast<char16_t>(u))));
    }
  }

  static const ElementCounter& For(TextCollation collation) {
    static const ElementCounter legacy(TextCollation::kGeneralLegacy);
    static const ElementCounter general(TextCollation::kGeneral);
    return collation == TextCollation::kGeneral ? general : legacy;
  }

  std::size_t Direct(char16_t unit) const { return direct_[unit]; }

  std::size_t Count(const CharCodes& c) const {
    std::size_t elements = 0;
    for (std::size_t i = 0; i < c.inline_len; i += WidthAt(c, i)) ++elements;
    return elements;
  }

 private:
  std::size_t WidthAt(const CharCodes& c, std::size_t i) const {
    if (collation_ == TextCollation::kGeneral) {
      // Two-byte (script, weight) pairs; Han ideographs take one four-byte weight led by FD.
      return c.inline_bytes[i] == 0xFD ? 4 : 2;
    }
    return single_byte_weight_[c.inline_bytes[i]] ? 1 : 2;
  }

  TextCollation collation_;
  bool single_byte_weight_[256] = {};
  uint8_t direct_[256] = {};
};

void Invert(std::vector<uint8_t>* out, std::size_t from) {
  for (std::size_t i = from; i < out->size(); ++i) (*out)[i] = static_cast<uint8_t>(~(*out)[i]);
}

}  // namespace

std::u16string_view IndexedText(std::u16string_view text) {
  if (text.size() > kMaxIndexedTextUnits) text = text.substr(0, kMaxIndexedTextUnits);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

std::string TextKeyCheck::Describe() const {
  char buf[200];
  switch (problem) {
    case TextKeyProblem::kNone:
      return "the text can be indexed";
    case TextKeyProblem::kUnsupportedCharacter:
      std::snprintf(buf, sizeof buf,
                    "character U+%04X at position %zu has no known index weight in this "
                    "sort order",
                    static_cast<unsigned>(character), unit_index + 1);
      return buf;
  }
  return "unknown text key problem";
}

TextKeyCheck CheckTextKey(std::u16string_view text, TextCollation collation) {
  std::u16string_view s = IndexedText(text);
  TextKeyCheck check;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t u = s[i];
    auto report = [&](char32_t ch) {
      check.problem = TextKeyProblem::kUnsupportedCharacter;
      check.unit_index = i;
      check.character = ch;
      return check;
    };
    if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      bool paired = IsHighSurrogate(u) && i + 1 < s.size() && IsLowSurrogate(s[i + 1]);
      if (!paired || collation == TextCollation::kGeneralLegacy) {
        char32_t cp = paired ? 0x10000 + ((u - 0xD800u) << 10) + (s[i + 1] - 0xDC00u) : u;
        return report(cp);
      }
      ++i;  // the low half is keyed by the same rule
      continue;
    }
    if (IsCircledKatakana(u)) return report(u);
  }
  return check;
}

void AppendTextKeyUnchecked(std::u16string_view text, TextCollation collation, bool ascending,
                            std::vector<uint8_t>* out) {
  const CollationTable& table = TableFor(collation);
  const ElementCounter& elements = ElementCounter::For(collation);
  std::u16string_view s = IndexedText(text);

  out->push_back(ascending ? 0x7F : 0x80);
  const std::size_t body = out->size();

  std::vector<uint8_t> extra;    // the diacritic section
  std::size_t extra_chars = 0;   // characters the extra section stands for
  bool extra_started = false;    // set by the first character that touches it
  bool unprint_prefix = false;   // extra begins with a modifier byte that is not a position
  std::vector<uint8_t> unprint;  // the unprintable section
  std::vector<uint8_t> crazy;    // two-bit kana codes
  // The position the next character takes in the extra and unprintable sections. Until the
  // extra section starts, each character that wrote inline bytes advances it by its number of
  // sort elements; from then on by one, as the extra section keeps one byte per character.
  std::size_t position = 0;

  for (char16_t u : s) {
    // Most characters of most text: inline bytes and nothing else.
    if (const CharCodes* d = table.Direct(u);
        d != nullptr && d->inline_len > 0 &&
        (d->kind == CharKind::kSimple ||
         (d->kind == CharKind::kInternational && d->extra_len == 0))) {
      for (uint8_t k = 0; k < d->inline_len; ++k) out->push_back(d->inline_bytes[k]);
      position += extra_started ? 1 : elements.Direct(u);
      continue;
    }
    CharCodes c = CodesFor(table, u);
    const std::size_t here = position;
    if (c.inline_len > 0) {
      out->insert(out->end(), c.inline_bytes, c.inline_bytes + c.inline_len);
    }
    switch (c.kind) {
      case CharKind::kSimple:
      case CharKind::kIgnored:
      case CharKind::kSurrogate:
        break;
      case CharKind::kInternational:
      case CharKind::kKana:
      case CharKind::kExtraModifier: {
        // Kana without extra bytes and zero modifiers leave the section alone.
        if (c.extra_len == 0 || (c.kind == CharKind::kExtraModifier && c.extra[0] == 0)) break;
        extra_started = true;
        if (extra_chars < here) {
          extra.insert(extra.end(), here - extra_chars, kExtraPlaceholder);
          extra_chars = here;
        }
        if (c.kind != CharKind::kExtraModifier) {
          extra.insert(extra.end(), c.extra, c.extra + c.extra_len);
          ++extra_chars;
        } else if (!extra.empty()) {
          extra.back() = static_cast<uint8_t>(extra.back() + c.extra[0]);
        } else {
          extra.push_back(c.extra[0]);
          unprint_prefix = true;
        }
        break;
      }
      case CharKind::kUnprintable: {
        std::size_t q = here;
        if (extra_started) q = extra.size() + (here - extra_chars) - (unprint_prefix ? 1 : 0);
        uint16_t pos = static_cast<uint16_t>(0x8000u | (7u + 4u * q));
        unprint.push_back(static_cast<uint8_t>(pos >> 8));
        unprint.push_back(static_cast<uint8_t>(pos));
        unprint.push_back(kUnprintMidfix);
        unprint.insert(unprint.end(), c.extra, c.extra + c.extra_len);
        break;
      }
    }
    if (c.kind == CharKind::kKana) crazy.push_back(c.crazy_flag_one ? kCrazyOne : kCrazyTwo);
    // A character that starts the extra section holds one byte of it, whatever it expands to.
    if (c.inline_len > 0) position += extra_started ? 1 : elements.Count(c);
  }

  out->push_back(kEndText);
  while (!extra.empty() && extra.back() <= kExtraPlaceholder) extra.pop_back();
  out->insert(out->end(), extra.begin(), extra.end());
  if (!crazy.empty() || !unprint.empty()) {
    out->push_back(kEndText);
    out->push_back(kEndText);
    if (!crazy.empty()) {
      while (!crazy.empty() && crazy.back() == kCrazyTwo) crazy.pop_back();
      // Three two-bit codes per byte, first code in the high bits.
      for (std::size_t i = 0; i < crazy.size(); i += 3) {
        uint8_t b = kCrazyStart;
        for (std::size_t j = 0; j < 3 && i + j < crazy.size(); ++j) {
          b = static_cast<uint8_t>(b | (crazy[i + j] << (4 - 2 * j)));
        }
        out->push_back(b);
      }
      out->insert(out->end(), std::begin(kCrazySuffix), std::end(kCrazySuffix));
      if (!unprint.empty()) out->push_back(kCrazyUnprintSuffix);
    }
    if (!unprint.empty()) {
      out->push_back(kEndText);
      out->insert(out->end(), unprint.begin(), unprint.end());
    }
  }
  if (!ascending) {
    // Descending keys invert the body together with one terminator, then end again.
    out->push_back(kEndKey);
    Invert(out, body);
  }
  out->push_back(kEndKey);
}

Status AppendTextKey(std::u16string_view text, TextCollation collation, bool ascending,
                     std::vector<uint8_t>* out) {
  TextKeyCheck check = CheckTextKey(text, collation);
  if (!check.exact()) return Status::InvalidArgument("Cannot index this text: " + check.Describe());
  AppendTextKeyUnchecked(text, collation, ascending, out);
  return Status::OK();
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string* out) {
  out->clear();
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    int extra;
    if (b < 0x80) {
      cp = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= utf8.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cb = static_cast<unsigned char>(utf8[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cb & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace jet::keys

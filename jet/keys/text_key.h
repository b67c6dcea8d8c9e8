// Copyright 2026 Harrowfen. All rights reserved.
//
// Index keys of Text and Memo values in the two sort orders the engine writes: "General
// legacy" (Jet 4 .mdb, many .accdb) and "General" (ACE 2010+). A key folds case and puts
// accents, apostrophes/hyphens and kana marks into trailing sections, as Access does.
//
// Only the first 255 code units of a value are indexed, and trailing spaces are dropped.
// A few characters have no known weight; CheckTextKey reports them so the caller can refuse
// the value (a wrong key makes a row unreachable through the index in Access).

#ifndef TABLOQUILL_JET_KEYS_TEXT_KEY_H_
#define TABLOQUILL_JET_KEYS_TEXT_KEY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/status.h"

namespace jet::keys {

enum class TextCollation : uint8_t {
  kGeneralLegacy,  // sort order 1033 version 0
  kGeneral,        // sort order 1033 version 1
};

// Number of code units of a value that take part in its key.
inline constexpr std::size_t kMaxIndexedTextUnits = 255;

// The part of `text` a key is built from: at most 255 code units, trailing U+0020 removed.
std::u16string_view IndexedText(std::u16string_view text);

enum class TextKeyProblem : uint8_t {
  kNone,
  // No known weight: an astral character in General legacy, a lone surrogate, or a circled
  // katakana (whose measured weight Access is reported not to use).
  kUnsupportedCharacter,
};

struct TextKeyCheck {
  TextKeyProblem problem = TextKeyProblem::kNone;
  std::size_t unit_index = 0;  // code unit in the indexed text where the problem is
  char32_t character = 0;      // the offending character (a full code point when paired)

  bool exact() const { return problem == TextKeyProblem::kNone; }
  // A sentence for the user, e.g. "character U+00AD at position 4 ...".
  std::string Describe() const;
};

// Tells whether the key of `text` can be written exactly; reports the first problem.
TextKeyCheck CheckTextKey(std::u16string_view text, TextCollation collation);
inline bool CanEncodeTextExactly(std::u16string_view text, TextCollation collation) {
  return CheckTextKey(text, collation).exact();
}

// Appends the column key (flag byte included) of a non-null text value. Refuses with
// InvalidArgument, appending nothing, when CheckTextKey finds a problem.
Status AppendTextKey(std::u16string_view text, TextCollation collation, bool ascending,
                     std::vector<uint8_t>* out);

// Same, without the check: characters without a known weight are keyed as the measured tables
// (or the surrogate formula) give them. For the checker, tests and diagnostics; never for
// writing.
void AppendTextKeyUnchecked(std::u16string_view text, TextCollation collation, bool ascending,
                            std::vector<uint8_t>* out);

// Converts UTF-8 to UTF-16; false on malformed input.
bool Utf8ToUtf16(std::string_view utf8, std::u16string* out);

}  // namespace jet::keys

#endif  // TABLOQUILL_JET_KEYS_TEXT_KEY_H_

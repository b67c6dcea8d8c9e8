// Copyright 2026 Harrowfen. All rights reserved.
//
// Per-character text-key codes of the two writable sort orders, decoded from the generated
// run-length tables (general_legacy_table.cc, general_table.cc). Internal to the keys layer.

#ifndef TABLOQUILL_JET_KEYS_COLLATION_TABLE_H_
#define TABLOQUILL_JET_KEYS_COLLATION_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jet::keys::internal {

// How one UTF-16 code unit contributes to a text key.
enum class CharKind : uint8_t {
  kIgnored = 0,        // contributes nothing
  kSimple = 1,         // inline bytes only
  kInternational = 2,  // inline bytes and extra (diacritic) bytes
  kUnprintable = 3,    // a record in the unprintable section (code bytes in `extra`)
  kExtraModifier = 4,  // adds extra[0] to the last extra byte
  kKana = 5,           // inline, optional extra bytes and a two-bit crazy code
  kSurrogate = 6,      // computed by the encoder, not stored in the tables
};

struct CharCodes {
  CharKind kind = CharKind::kIgnored;
  bool crazy_flag_one = false;  // kana: crazy code 2 (flag "1") instead of 3
  uint8_t inline_len = 0;
  uint8_t extra_len = 0;
  uint8_t inline_bytes[8] = {};
  uint8_t extra[8] = {};
};

class CollationTable {
 public:
  // Both tables are decoded once, on first use, and live for the whole program.
  static const CollationTable& GeneralLegacy();
  static const CollationTable& General();

  CharCodes Lookup(char16_t unit) const { return unit < kDirect ? direct_[unit] : LookupRun(unit); }
  // The codes of a unit below 256 without a copy; nullptr for others.
  const CharCodes* Direct(char16_t unit) const { return unit < kDirect ? &direct_[unit] : nullptr; }

  // Decodes a generated stream; false when it is malformed or does not cover 0..0xFFFF.
  static bool Decode(const unsigned char* data, std::size_t size, CollationTable* out);

 private:
  struct Run {
    uint32_t first = 0;
    bool step = false;  // inline bytes count up by one per code unit
    CharCodes codes;
  };
  // Code units below this are looked up directly: most text is Latin.
  static constexpr uint32_t kDirect = 256;

  CharCodes LookupRun(char16_t unit) const;

  std::vector<Run> runs_;
  CharCodes direct_[kDirect];
};

extern const unsigned char kGeneralLegacyRuns[];
extern const std::size_t kGeneralLegacyRunsSize;
extern const unsigned char kGeneralRuns[];
extern const std::size_t kGeneralRunsSize;

}  // namespace jet::keys::internal

#endif  // TABLOQUILL_JET_KEYS_COLLATION_TABLE_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Index keys of the non-text column types. An index key is the concatenation of one column
// key per index column; each column key starts with a flag byte (present/NULL, ascending or
// descending) followed by bytes that compare, as unsigned bytes, in the column's order.
// Descending columns store the value bytes inverted.

#ifndef TABLOQUILL_JET_KEYS_COLUMN_KEY_H_
#define TABLOQUILL_JET_KEYS_COLUMN_KEY_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "jet/status.h"

namespace jet::keys {

// Flag bytes that start every column key.
inline constexpr uint8_t kKeyFlagAscending = 0x7F;
inline constexpr uint8_t kKeyFlagDescending = 0x80;
inline constexpr uint8_t kKeyFlagNullAscending = 0x00;
inline constexpr uint8_t kKeyFlagNullDescending = 0xFF;

// Longest whole index key we write. Access stores longer keys truncated with a checksum; we
// refuse them instead.
inline constexpr std::size_t kMaxIndexKeyLength = 510;

// Column type codes as stored in the table definition.
enum class KeyColumnType : uint8_t {
  kBoolean = 0x01,
  kByte = 0x02,
  kInteger = 0x03,
  kLong = 0x04,
  kCurrency = 0x05,
  kSingle = 0x06,
  kDouble = 0x07,
  kDateTime = 0x08,
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
  kGuid = 0x0F,
  kNumeric = 0x10,
  kBigInt = 0x13,
  kExtDateTime = 0x14,
};

// Whether a column of this type can be part of an index we write.
bool IsIndexableType(KeyColumnType type);

// A NULL value: the flag byte alone.
void AppendNullKey(bool ascending, std::vector<uint8_t>* out);

// Yes/No. A Yes/No column cannot be NULL; callers pass false for a missing value. The layout
// (flag, then 00 for Yes / FF for No) is the one Jackcess writes; no Access-made file with a
// Yes/No index was available to confirm it.
void AppendBooleanKey(bool value, bool ascending, std::vector<uint8_t>* out);

void AppendByteKey(uint8_t value, bool ascending, std::vector<uint8_t>* out);
void AppendIntegerKey(int16_t value, bool ascending, std::vector<uint8_t>* out);
void AppendLongKey(int32_t value, bool ascending, std::vector<uint8_t>* out);
// Currency passes its stored integer (value × 10000); Large Number its value.
void AppendInt64Key(int64_t value, bool ascending, std::vector<uint8_t>* out);
void AppendSingleKey(float value, bool ascending, std::vector<uint8_t>* out);
// Double, and Date/Time as its stored OLE date.
void AppendDoubleKey(double value, bool ascending, std::vector<uint8_t>* out);

// GUID from its 16 stored bytes (first three fields little-endian, as in the row).
void AppendGuidKey(std::span<const uint8_t, 16> stored, bool ascending, std::vector<uint8_t>* out);

// Binary: 8-byte groups joined by 0x09, the last one zero-padded and followed by its length.
void AppendBinaryKey(std::span<const uint8_t> value, bool ascending, std::vector<uint8_t>* out);

// Decimal/Numeric from its 17 stored bytes (sign byte 0x80 for negative, then the magnitude
// as four little-endian 32-bit words, most significant word first). Descending keys differ
// between Jet 4 (.mdb) and ACE (.accdb): pass ace = true for .accdb files.
Status AppendNumericKey(std::span<const uint8_t> stored, bool ascending, bool ace,
                        std::vector<uint8_t>* out);

// Date/Time Extended from its 42 stored bytes: five 8-byte groups each followed by 0x09, the
// last two bytes, then 00 00 00 00 00 00 02 (inverted when descending; the 0x09 separators
// never are).
void AppendExtDateKey(std::span<const uint8_t, 42> stored, bool ascending,
                      std::vector<uint8_t>* out);

// InvalidArgument when a finished index key is longer than we can write.
Status CheckIndexKeyLength(std::span<const uint8_t> key);

}  // namespace jet::keys

#endif  // TABLOQUILL_JET_KEYS_COLUMN_KEY_H_

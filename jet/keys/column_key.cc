// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/column_key.h"

#include <bit>
#include <string>

namespace jet::keys {

namespace {

// Present keys compare above ascending NULLs (0x7F over 0x00) and below descending NULLs (0x80
// under 0xFF), since a NULL key is the flag byte alone.
void Flag(bool ascending, std::vector<uint8_t>* out) {
  out->push_back(ascending ? kKeyFlagAscending : kKeyFlagDescending);
}

// Appends `bytes` as they are (ascending) or inverted (descending).
void Body(const uint8_t* bytes, std::size_t n, bool ascending, std::vector<uint8_t>* out) {
  for (std::size_t i = 0; i < n; ++i) {
    out->push_back(ascending ? bytes[i] : static_cast<uint8_t>(~bytes[i]));
  }
}

// Signed integers: big-endian with the sign bit flipped, so negatives sort first.
void SignedKey(uint64_t bits, int width, bool ascending, std::vector<uint8_t>* out) {
  uint8_t b[8];
  // Byte i takes the bits shifted by 8 × (width − 1 − i), so the most significant byte comes
  // first.
  for (int i = 0; i < width; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * (width - 1 - i)));
  // For example, int16 −1 is FF FF and becomes 7F FF, while 0 is 00 00 and becomes 80 00, so −1
  // sorts below 0.
  b[0] ^= 0x80;
  Flag(ascending, out);
  Body(b, width, ascending, out);
}

// IEEE floats: positives get the sign bit set, negatives are inverted whole.
void FloatKey(uint64_t bits, int width, bool ascending, std::vector<uint8_t>* out) {
  uint8_t b[8];
  for (int i = 0; i < width; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * (width - 1 - i)));
  // Inverting a negative reverses its order, since a larger magnitude has larger bits. For
  // example, −1.0f (BF 80 00 00) becomes 40 7F FF FF and 1.0f (3F 80 00 00) becomes BF 80 00 00.
  if (b[0] & 0x80) {
    for (int i = 0; i < width; ++i) b[i] = static_cast<uint8_t>(~b[i]);
  } else {
    b[0] |= 0x80;
  }
  Flag(ascending, out);
  Body(b, width, ascending, out);
}

}  // namespace

bool IsIndexableType(KeyColumnType type) {
  switch (type) {
    case KeyColumnType::kOle:
      return false;
    case KeyColumnType::kBoolean:
    case KeyColumnType::kByte:
    case KeyColumnType::kInteger:
    case KeyColumnType::kLong:
    case KeyColumnType::kCurrency:
    case KeyColumnType::kSingle:
    case KeyColumnType::kDouble:
    case KeyColumnType::kDateTime:
    case KeyColumnType::kBinary:
    case KeyColumnType::kText:
    case KeyColumnType::kMemo:
    case KeyColumnType::kGuid:
    case KeyColumnType::kNumeric:
    case KeyColumnType::kBigInt:
    case KeyColumnType::kExtDateTime:
      return true;
  }
  // A value outside the enum falls out of the switch and is refused.
  return false;
}

void AppendNullKey(bool ascending, std::vector<uint8_t>* out) {
  out->push_back(ascending ? kKeyFlagNullAscending : kKeyFlagNullDescending);
}

void AppendBooleanKey(bool value, bool ascending, std::vector<uint8_t>* out) {
  Flag(ascending, out);
  // Yes is 00 and No is FF, so Yes sorts before No in ascending order.
  uint8_t b = value ? 0x00 : 0xFF;
  Body(&b, 1, ascending, out);
}

void AppendByteKey(uint8_t value, bool ascending, std::vector<uint8_t>* out) {
  Flag(ascending, out);
  Body(&value, 1, ascending, out);
}

void AppendIntegerKey(int16_t value, bool ascending, std::vector<uint8_t>* out) {
  SignedKey(static_cast<uint16_t>(value), 2, ascending, out);
}

void AppendLongKey(int32_t value, bool ascending, std::vector<uint8_t>* out) {
  SignedKey(static_cast<uint32_t>(value), 4, ascending, out);
}

void AppendInt64Key(int64_t value, bool ascending, std::vector<uint8_t>* out) {
  SignedKey(static_cast<uint64_t>(value), 8, ascending, out);
}

void AppendSingleKey(float value, bool ascending, std::vector<uint8_t>* out) {
  FloatKey(std::bit_cast<uint32_t>(value), 4, ascending, out);
}

void AppendDoubleKey(double value, bool ascending, std::vector<uint8_t>* out) {
  FloatKey(std::bit_cast<uint64_t>(value), 8, ascending, out);
}

void AppendGuidKey(std::span<const uint8_t, 16> stored, bool ascending, std::vector<uint8_t>* out) {
  // Printed order: the three leading fields big-endian, the last eight bytes as stored.
  const uint8_t printed[16] = {
      stored[3], stored[2], stored[1],  stored[0],  stored[5],  stored[4],  stored[7],  stored[6],
      stored[8], stored[9], stored[10], stored[11], stored[12], stored[13], stored[14], stored[15]};
  // The 16 bytes give one group of 8, the 0x09 separator, then a last group of 8 followed by its
  // length 8.
  AppendBinaryKey(printed, ascending, out);
}

void AppendExtDateKey(std::span<const uint8_t, 42> stored, bool ascending,
                      std::vector<uint8_t>* out) {
  Flag(ascending, out);
  for (int group = 0; group < 5; ++group) {
    Body(stored.data() + 8 * group, 8, ascending, out);
    // The separator is pushed directly rather than through Body, so it is never inverted.
    out->push_back(0x09);
  }
  Body(stored.data() + 40, 2, ascending, out);
  static const uint8_t kTrailer[7] = {0, 0, 0, 0, 0, 0, 2};
  Body(kTrailer, 7, ascending, out);
}

void AppendBinaryKey(std::span<const uint8_t> value, bool ascending, std::vector<uint8_t>* out) {
  Flag(ascending, out);
  constexpr uint8_t kMoreFollows = 0x09;
  std::size_t pos = 0;
  // An empty value never enters the loop and leaves the flag alone. A value of exactly 8 bytes is
  // not over 8, so it becomes one padded group with length byte 8.
  while (pos < value.size()) {
    std::size_t n = value.size() - pos;
    if (n > 8) {
      Body(value.data() + pos, 8, ascending, out);
      out->push_back(kMoreFollows);
      pos += 8;
      continue;
    }
    uint8_t last[9] = {};
    for (std::size_t i = 0; i < n; ++i) last[i] = value[pos + i];
    // For example, 10 bytes give 8 bytes and 0x09, then 2 bytes, 6 zero bytes and the length 2.
    // The length byte goes through Body, so it is inverted when descending.
    last[8] = static_cast<uint8_t>(n);
    Body(last, 9, ascending, out);
    pos += n;
  }
}

Status AppendNumericKey(std::span<const uint8_t> stored, bool ascending, bool ace,
                        std::vector<uint8_t>* out) {
  if (stored.size() != 17) {
    return Status::InvalidArgument("A Decimal value must have 17 bytes, not " +
                                   std::to_string(stored.size()));
  }
  // Magnitude: four little-endian words, most significant word first, to 16 big-endian bytes.
  uint8_t magnitude[16];
  bool zero = true;
  for (int w = 0; w < 4; ++w) {
    for (int i = 0; i < 4; ++i) {
      // Within word w the four stored bytes are reversed: stored[1+4w+3] comes first.
      magnitude[4 * w + i] = stored[1 + 4 * w + (3 - i)];
      zero = zero && magnitude[4 * w + i] == 0;
    }
  }
  // An all-zero magnitude is never negative, whatever its sign byte says, so −0 and 0 give the
  // same key.
  bool negative = (stored[0] & 0x80) != 0 && !zero;
  // Non-negative: FF + magnitude; negative: 00 + inverted magnitude. Descending inverts the
  // magnitude only; Jet 4 keeps the sign byte of the ascending form, ACE inverts it too.
  bool invert_magnitude = negative == ascending;
  uint8_t sign = negative ? 0x00 : 0xFF;
  // For example, a descending non-negative keeps sign FF under Jet 4 but gets 00 under ACE.
  if (!ascending && ace) sign = static_cast<uint8_t>(~sign);
  Flag(ascending, out);
  out->push_back(sign);
  Body(magnitude, 16, !invert_magnitude, out);
  return Status::OK();
}

Status CheckIndexKeyLength(std::span<const uint8_t> key) {
  // A key of exactly kMaxIndexKeyLength bytes is accepted.
  if (key.size() <= kMaxIndexKeyLength) return Status::OK();
  return Status::InvalidArgument("The index key is " + std::to_string(key.size()) +
                                 " bytes long; at most " + std::to_string(kMaxIndexKeyLength) +
                                 " bytes can be written");
}

}  // namespace jet::keys

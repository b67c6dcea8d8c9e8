// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/column_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "test_util.h"

namespace jet::keys {
namespace {

using testing::Hex;
using testing::ToHex;
using Bytes = std::vector<uint8_t>;

// Runs one append call on an empty buffer and returns the bytes as spaced hex, so each expectation
// below shows the exact key.
template <typename F>
std::string K(F append) {
  Bytes out;
  append(&out);
  return ToHex(out);
}

// Ascending keys start with 7F and descending keys with 80; a fixed-size value follows big-endian
// with its sign bit flipped, and descending inverts every value byte: 19 is 00 00 00 13, flipped
// to 80 00 00 13, then inverted to 7F FF FF EC. A null is the single byte 00 (FF descending).
TEST(ColumnKeyTest, WorkedExamples) {
  EXPECT_EQ(K([](Bytes* o) { AppendLongKey(19, true, o); }), "7F 80 00 00 13");
  EXPECT_EQ(K([](Bytes* o) { AppendLongKey(19, false, o); }), "80 7F FF FF EC");
  EXPECT_EQ(K([](Bytes* o) { AppendLongKey(0x0F000001, true, o); }), "7F 8F 00 00 01");
  EXPECT_EQ(K([](Bytes* o) { AppendLongKey(std::numeric_limits<int32_t>::min(), true, o); }),
            "7F 00 00 00 00");
  EXPECT_EQ(K([](Bytes* o) { AppendLongKey(-1, true, o); }), "7F 7F FF FF FF");
  EXPECT_EQ(K([](Bytes* o) { AppendIntegerKey(1, true, o); }), "7F 80 01");
  EXPECT_EQ(K([](Bytes* o) { AppendByteKey(5, false, o); }), "80 FA");
  EXPECT_EQ(K([](Bytes* o) { AppendNullKey(true, o); }), "00");
  EXPECT_EQ(K([](Bytes* o) { AppendNullKey(false, o); }), "FF");
  EXPECT_EQ(K([](Bytes* o) { AppendBooleanKey(true, true, o); }), "7F 00");
  EXPECT_EQ(K([](Bytes* o) { AppendBooleanKey(false, true, o); }), "7F FF");
  EXPECT_EQ(K([](Bytes* o) { AppendBooleanKey(true, false, o); }), "80 FF");
  // 1.0 is 3F F0 00..., so flipping the sign bit gives BF F0; for -1.0 (BF F0 00...) every bit is
  // inverted instead, giving 40 0F FF..., which puts negatives below positives and larger negative
  // magnitudes lower.
  EXPECT_EQ(K([](Bytes* o) { AppendDoubleKey(1.0, true, o); }), "7F BF F0 00 00 00 00 00 00");
  EXPECT_EQ(K([](Bytes* o) { AppendDoubleKey(-1.0, true, o); }), "7F 40 0F FF FF FF FF FF FF");
  EXPECT_EQ(K([](Bytes* o) { AppendInt64Key(35000, true, o); }), "7F 80 00 00 00 00 00 88 B8");
}

TEST(ColumnKeyTest, BinaryAndGuidLayout) {
  EXPECT_EQ(K([](Bytes* o) { AppendBinaryKey({}, true, o); }), "7F");
  Bytes three = Hex("01 02 03");
  // Binary values are cut into 8-byte blocks padded with zeros. A full block with more bytes after
  // it is tagged 09, and the final block is tagged with its used length, so three bytes end in 03,
  // and nine bytes give a tagged block of eight followed by 09 00 ... 00 01.
  EXPECT_EQ(K([&](Bytes* o) { AppendBinaryKey(three, true, o); }), "7F 01 02 03 00 00 00 00 00 03");
  Bytes nine = Hex("01 02 03 04 05 06 07 08 09");
  EXPECT_EQ(K([&](Bytes* o) { AppendBinaryKey(nine, true, o); }),
            "7F 01 02 03 04 05 06 07 08 09 09 00 00 00 00 00 00 00 01");
  // Descending inverts the data and the final length, giving 03 to FC, but leaves 09 tags
  // unchanged, as the GUID case below also shows.
  EXPECT_EQ(K([&](Bytes* o) { AppendBinaryKey(three, false, o); }),
            "80 FE FD FC FF FF FF FF FF FC");
  // {00112233-4455-6677-8899-AABBCCDDEEFF} as stored in a row.
  Bytes stored = Hex("33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF");
  // The first three GUID fields are stored little-endian; the key puts them back in printed order
  // and then uses the two-block binary layout, ending 09 ... 08.
  std::span<const uint8_t, 16> guid(stored.data(), 16);
  EXPECT_EQ(K([&](Bytes* o) { AppendGuidKey(guid, true, o); }),
            "7F 00 11 22 33 44 55 66 77 09 88 99 AA BB CC DD EE FF 08");
  EXPECT_EQ(K([&](Bytes* o) { AppendGuidKey(guid, false, o); }),
            "80 FF EE DD CC BB AA 99 88 09 77 66 55 44 33 22 11 00 F7");
}

// Checks that keys order like the values (reversed for descending) over random pairs.
template <typename T>
void ExpectOrderPreserving(const std::vector<T>& values,
                           const std::function<void(T, bool, Bytes*)>& append) {
  // Each adjacent pair is checked in both directions against std::vector's lexicographic byte
  // order; the unary plus prints uint8_t values as numbers rather than characters.
  for (bool asc : {true, false}) {
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      T a = values[i], b = values[i + 1];
      Bytes ka, kb;
      append(a, asc, &ka);
      append(b, asc, &kb);
      bool value_less = asc ? a < b : b < a;
      bool key_less = ka < kb;
      ASSERT_EQ(value_less, key_less) << "asc=" << asc << " " << +a << " vs " << +b;
      // Equal values, which the sorted copy produces whenever a value repeats, must give equal
      // keys.
      ASSERT_EQ(a == b, ka == kb);
    }
  }
}

template <typename T>
std::vector<T> RandomIntegers(std::mt19937_64& rng, int n) {
  // Extremes, zero, one and minus one are always included; for uint8_t, minus one becomes 255, so
  // the maximum appears twice.
  std::vector<T> v = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), 0, 1,
                      static_cast<T>(-1)};
  std::uniform_int_distribution<int64_t> d(std::numeric_limits<T>::min(),
                                           std::numeric_limits<T>::max());
  for (int i = 0; i < n; ++i) v.push_back(static_cast<T>(d(rng)));
  // Pair values with their neighbours too: sort a copy and interleave.
  std::vector<T> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  // The random half pairs distant values, while the sorted half pairs close neighbours, so both
  // large and one-step differences are compared.
  v.insert(v.end(), sorted.begin(), sorted.end());
  return v;
}

template <typename T>
std::vector<T> RandomFloats(std::mt19937_64& rng, int n) {
  // Edge values include the smallest normal of each sign, the smallest denormal and both
  // infinities; no NaN is generated.
  std::vector<T> v = {0,
                      1,
                      -1,
                      std::numeric_limits<T>::max(),
                      std::numeric_limits<T>::lowest(),
                      std::numeric_limits<T>::min(),
                      -std::numeric_limits<T>::min(),
                      std::numeric_limits<T>::denorm_min(),
                      std::numeric_limits<T>::infinity(),
                      -std::numeric_limits<T>::infinity()};
  std::uniform_real_distribution<double> mant(-1, 1);
  std::uniform_int_distribution<int> exp(-60, 60);
  // ldexp scales a mantissa in [-1, 1) by 2 to a power from -60 to 60, spreading values over many
  // exponents of both signs.
  for (int i = 0; i < n; ++i) v.push_back(static_cast<T>(std::ldexp(mant(rng), exp(rng))));
  std::vector<T> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  v.insert(v.end(), sorted.begin(), sorted.end());
  return v;
}

TEST(ColumnKeyTest, NumericKeysPreserveOrder) {
  std::mt19937_64 rng(20260513);
  ExpectOrderPreserving<uint8_t>(RandomIntegers<uint8_t>(rng, 500), AppendByteKey);
  ExpectOrderPreserving<int16_t>(RandomIntegers<int16_t>(rng, 2000), AppendIntegerKey);
  ExpectOrderPreserving<int32_t>(RandomIntegers<int32_t>(rng, 2000), AppendLongKey);
  ExpectOrderPreserving<int64_t>(RandomIntegers<int64_t>(rng, 2000), AppendInt64Key);
  ExpectOrderPreserving<float>(RandomFloats<float>(rng, 2000), AppendSingleKey);
  ExpectOrderPreserving<double>(RandomFloats<double>(rng, 2000), AppendDoubleKey);
}

// A Decimal in its stored form from a sign and a 128-bit magnitude (hi, lo).
Bytes StoredDecimal(bool negative, uint64_t hi, uint64_t lo) {
  // Byte 0 holds the sign (80 for negative) and bytes 1 to 16 hold four 32-bit words, most
  // significant first, each little-endian, so lo = 1 puts 01 in byte 13.
  Bytes s(17, 0);
  s[0] = negative ? 0x80 : 0x00;
  const uint32_t words[4] = {static_cast<uint32_t>(hi >> 32), static_cast<uint32_t>(hi),
                             static_cast<uint32_t>(lo >> 32), static_cast<uint32_t>(lo)};
  for (int w = 0; w < 4; ++w) {
    for (int i = 0; i < 4; ++i) s[1 + 4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
  }
  return s;
}

TEST(ColumnKeyTest, DecimalKeys) {
  Bytes one = StoredDecimal(false, 0, 1);
  Bytes key;
  ASSERT_TRUE(AppendNumericKey(one, true, true, &key).ok());
  // The expected key is 7F, then FF for a positive sign, then the 128-bit magnitude big-endian.
  EXPECT_EQ(ToHex(key), "7F FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01");

  // Ascending and ACE descending order like the values over random signed magnitudes.
  std::mt19937_64 rng(7);
  struct Value {
    bool neg;
    uint64_t hi, lo;
    long double approx() const {
      // The long double sum can round two different magnitudes to the same value, so pairs with
      // equal approximations are skipped below.
      long double m = static_cast<long double>(hi) * 18446744073709551616.0L + lo;
      return neg ? -m : m;
    }
  };
  std::vector<Value> values;
  for (int i = 0; i < 1000; ++i) {
    // About one value in four gets a nonzero high word of at most 24 bits; the rest fit in the low
    // 64 bits.
    values.push_back({(rng() & 1) != 0, rng() % 4 == 0 ? rng() >> 40 : 0, rng()});
  }
  for (bool asc : {true, false}) {
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      const Value& a = values[i];
      const Value& b = values[i + 1];
      Bytes ka, kb;
      ASSERT_TRUE(AppendNumericKey(StoredDecimal(a.neg, a.hi, a.lo), asc, true, &ka).ok());
      ASSERT_TRUE(AppendNumericKey(StoredDecimal(b.neg, b.hi, b.lo), asc, true, &kb).ok());
      if (a.approx() == b.approx()) continue;
      EXPECT_EQ(asc ? a.approx() < b.approx() : b.approx() < a.approx(), ka < kb);
    }
  }
  // Jet 4 descending keeps the ascending sign byte: negatives sort after positives within
  // their sign group reversal (the engine's quirk, reproduced on purpose).
  Bytes neg = StoredDecimal(true, 0, 5), pos = StoredDecimal(false, 0, 5);
  Bytes kn, kp;
  // With false as the third argument, a descending key keeps the ascending sign byte: 00 for the
  // negative value and FF for the positive one.
  ASSERT_TRUE(AppendNumericKey(neg, false, false, &kn).ok());
  ASSERT_TRUE(AppendNumericKey(pos, false, false, &kp).ok());
  EXPECT_EQ(kn[1], 0x00);
  EXPECT_EQ(kp[1], 0xFF);
  // A 16-byte buffer, one byte short of the stored form, is refused.
  EXPECT_EQ(AppendNumericKey(Bytes(16, 0), true, true, &key).code(), StatusCode::kInvalidArgument);
}

TEST(ColumnKeyTest, KeyLengthLimit) {
  // 510 bytes is the longest key accepted; one more is refused.
  EXPECT_TRUE(CheckIndexKeyLength(Bytes(510, 1)).ok());
  EXPECT_EQ(CheckIndexKeyLength(Bytes(511, 1)).code(), StatusCode::kInvalidArgument);
}

}  // namespace
}  // namespace jet::keys

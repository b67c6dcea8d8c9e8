// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/civil_date.h"
#include "core/ext_date.h"

namespace jet {

namespace {

// __extension__ keeps pedantic warnings off this non-standard 128-bit type.
__extension__ typedef unsigned __int128 Uint128;

std::string UnsignedToString(Uint128 v) {
  char buf[48];
  int n = 0;
  do {
    // Digits come out least significant first and are reversed below; the do-while yields "0" for
    // zero. 48 bytes hold the 39 digits of the largest 128-bit value.
    buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  std::string s;
  s.reserve(n);
  while (n > 0) s.push_back(buf[--n]);
  return s;
}

std::string WithScale(bool negative, Uint128 magnitude, unsigned scale) {
  std::string digits = UnsignedToString(magnitude);
  if (scale > 0) {
    // Left-pads with zeros so at least one digit comes before the point; e.g. magnitude 5 at scale
    // 4 becomes "00005", then "0.0005".
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
  }
  // A zero magnitude never gets a sign, so a negative zero prints as "0" or "0.0000".
  if (negative && magnitude != 0) digits.insert(0, 1, '-');
  return digits;
}

}  // namespace

std::string FormatMoney(int64_t scaled) {
  bool negative = scaled < 0;
  // Adding one before negating keeps INT64_MIN in range; e.g. -12345 gives mag 12345 and prints
  // "-1.2345".
  Uint128 mag = negative ? static_cast<Uint128>(-(scaled + 1)) + 1 : static_cast<Uint128>(scaled);
  return WithScale(negative, mag, 4);
}

std::string FormatDecimal(const Decimal& d) {
  // hi and lo are joined into one 128-bit magnitude; scale places the decimal point.
  Uint128 mag = (static_cast<Uint128>(d.hi) << 64) | d.lo;
  return WithScale(d.negative, mag, d.scale);
}

std::string FormatBigInt(int64_t v) { return std::to_string(v); }

std::string FormatDateTime(double days) {
  // Beyond year +-9999 Access has no dates; clamp so arithmetic stays defined.
  if (!std::isfinite(days) || days > 2958466.0 || days < -657435.0) return "invalid date";
  double whole = std::trunc(days);
  int64_t day = static_cast<int64_t>(whole);
  // The time of day is the fraction's absolute value, so the sign affects only the day; -1.25 is
  // day -1 at 06:00.
  int64_t ms = std::llround(std::fabs(days - whole) * 86400000.0);
  // Rounding to milliseconds can reach a full day; e.g. a fraction of 0.9999999999 rounds to
  // 86400000 ms, which rolls over to 00:00:00.000 of the next day.
  if (ms >= 86400000) {
    ms -= 86400000;
    day += 1;
  }
  int64_t y;
  unsigned m, d;
  CivilFromDays(day + kAccessDateOrigin, &y, &m, &d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<long long>(y),
                m, d, static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
  return buf;
}

std::string FormatExtDateTime(int64_t ticks, int fraction_digits) {
  if (ticks < 0 || ticks > kExtTicksMax) return "invalid date";
  int64_t y;
  unsigned m, d;
  ExtCivilFromDays(ticks / kExtTicksPerDay, &y, &m, &d);
  // Seconds of the day come from the ticks left after whole days.
  const int64_t second = ticks % kExtTicksPerDay / kExtTicksPerSecond;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d,
                static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                static_cast<int>(second % 60));
  std::string s = buf;
  if (fraction_digits > 0) {
    // The sub-second ticks are zero-padded to seven digits and then cut, not rounded, to
    // fraction_digits, at most 7.
    std::snprintf(buf, sizeof buf, "%07d", static_cast<int>(ticks % kExtTicksPerSecond));
    s.push_back('.');
    s.append(buf, static_cast<size_t>(std::min(fraction_digits, 7)));
  }
  return s;
}

std::string FormatGuid(std::string_view g) {
  // Any length other than 16 is shown as plain hex.
  if (g.size() != 16) return ToHex(g);
  auto b = [&](int i) { return static_cast<unsigned>(static_cast<uint8_t>(g[i])); };
  char buf[64];
  // The first three groups print their bytes reversed from storage order; the last two print in
  // stored order.
  std::snprintf(buf, sizeof buf,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b(3),
                b(2), b(1), b(0), b(5), b(4), b(7), b(6), b(8), b(9), b(10), b(11), b(12), b(13),
                b(14), b(15));
  return buf;
}

std::string ToHex(std::string_view bytes) {
  // Two lowercase digits per byte, high nibble first.
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.resize(bytes.size() * 2);
  for (size_t k = 0; k < bytes.size(); ++k) {
    uint8_t c = static_cast<uint8_t>(bytes[k]);
    s[2 * k] = kDigits[c >> 4];
    s[2 * k + 1] = kDigits[c & 15];
  }
  return s;
}

}  // namespace jet

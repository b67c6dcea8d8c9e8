// Copyright 2026 Harrowfen. All rights reserved.

#include "core/calculated.h"

#include <algorithm>

#include "core/coding.h"

namespace jet {

namespace {

constexpr size_t kLengthAt = 16;
constexpr size_t kResultAt = 20;

}  // namespace

std::string_view UnwrapCalculated(std::string_view stored) {
  if (stored.size() < kResultAt) return stored;
  size_t len = Get32(stored.data() + kLengthAt);
  return stored.substr(kResultAt, std::min(len, stored.size() - kResultAt));
}

void WrapCalculated(std::string_view result, std::string* out) {
  size_t at = out->size();
  out->append(kResultAt, '\0');
  Put32(out->data() + at + kLengthAt, static_cast<uint32_t>(result.size()));
  out->append(result);
  out->append(kCalculatedOverhead - kResultAt, '\0');
}

bool DecodeCalculatedDecimal(std::string_view data, Decimal* out) {
  // 16-bit length of what follows it, scale, sign, then the magnitude: its bytes in
  // groups, a leading 4-byte group when the length is not a multiple of 8, each group
  // little-endian, the most significant group first.
  if (data.size() < 4) return false;
  size_t total = Get16(data.data());
  size_t n = (total > 2 ? total : data.size()) - 2;
  n = std::min<size_t>(n / 4 * 4, 16);
  if (4 + n > data.size()) n = (data.size() - 4) / 4 * 4;
  const uint8_t scale = Get8(data.data() + 2);
  if (scale > 28) return false;
  Decimal d;
  d.scale = scale;
  d.negative = Get8(data.data() + 3) != 0;
  const char* p = data.data() + 4;
  __extension__ unsigned __int128 mag = 0;
  size_t pos = 0;
  if (n % 8 != 0) {
    mag = Get32(p);
    pos = 4;
  }
  for (; pos + 8 <= n; pos += 8) mag = (mag << 64) | Get64(p + pos);
  d.hi = static_cast<uint64_t>(mag >> 64);
  d.lo = static_cast<uint64_t>(mag);
  *out = d;
  return true;
}

void EncodeCalculatedDecimal(const Decimal& d, std::string* out) {
  char buf[20];
  Put16(buf, 18);
  buf[2] = static_cast<char>(d.scale);
  buf[3] = static_cast<char>(d.negative && (d.hi | d.lo) != 0 ? 0x80 : 0);
  Put64(buf + 4, d.hi);
  Put64(buf + 12, d.lo);
  out->append(buf, sizeof buf);
}

}  // namespace jet

// Copyright 2026 Harrowfen. All rights reserved.

#include "expr/decimal.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace jet::expr {

namespace {

// The largest magnitude a Dec may hold, 2^96 - 1; each result below is checked against it before
// it is stored.
constexpr U128 kMax96 = (U128{1} << 96) - 1;

// An unsigned integer of 384 bits, enough for a 96-bit magnitude times 10^57.
struct Big {
  // Twelve 32-bit words give 384 bits. From fills only words 0 to 3, and the rest start at zero.
  std::array<uint32_t, 12> w{};  // least significant first

  static Big From(U128 v) {
    Big b;
    for (int i = 0; i < 4; ++i) b.w[i] = static_cast<uint32_t>(v >> (32 * i));
    return b;
  }
  bool zero() const {
    for (uint32_t x : w) {
      if (x) return false;
    }
    return true;
  }
  // A value fits 96 bits only when words 3 to 11 are zero, so only words 0 to 2 may be set.
  bool fits96() const {
    for (size_t i = 3; i < w.size(); ++i) {
      if (w[i]) return false;
    }
    return true;
  }
  U128 low128() const {
    U128 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 32) | w[i];
    return v;
  }
  // Multiplies in place by a 32-bit factor. A carry out of the top word is dropped, so callers
  // keep their products below 2^384.
  void mul_small(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t& x : w) {
      uint64_t t = uint64_t{x} * m + carry;
      x = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  // Divides in place from the top word down and returns the remainder. DecimalToString divides by
  // 10 this way to take off one digit at a time.
  uint32_t div_small(uint32_t d) {
    uint64_t rem = 0;
    for (int i = static_cast<int>(w.size()) - 1; i >= 0; --i) {
      uint64_t t = (rem << 32) | w[i];
      w[i] = static_cast<uint32_t>(t / d);
      rem = t % d;
    }
    return static_cast<uint32_t>(rem);
  }
  // Gives the index of the highest set bit plus one, or 0 for zero. For example, w[0] = 5 gives 32
  // - clz(5) = 32 - 29 = 3.
  int bits() const {
    for (int i = static_cast<int>(w.size()) - 1; i >= 0; --i) {
      if (w[i]) return 32 * i + 32 - __builtin_clz(w[i]);
    }
    return 0;
  }
  bool bit(int k) const { return (w[k / 32] >> (k % 32)) & 1; }
  void shl1() {
    uint32_t carry = 0;
    for (uint32_t& x : w) {
      uint32_t next = x >> 31;
      x = (x << 1) | carry;
      carry = next;
    }
  }
};

int Compare(const Big& a, const Big& b) {
  for (int i = static_cast<int>(a.w.size()) - 1; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

// The final carry is dropped. Callers add values that stay far below 2^384.
Big Add(const Big& a, const Big& b) {
  Big r;
  uint64_t carry = 0;
  for (size_t i = 0; i < a.w.size(); ++i) {
    uint64_t t = uint64_t{a.w[i]} + b.w[i] + carry;
    r.w[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  return r;
}

// a - b, REQUIRES a >= b.
Big Sub(const Big& a, const Big& b) {
  Big r;
  int64_t borrow = 0;
  for (size_t i = 0; i < a.w.size(); ++i) {
    // When t is negative, the borrow becomes 1 and 2^32 is added back, so the word wraps the way
    // unsigned subtraction would.
    int64_t t = int64_t{a.w[i]} - b.w[i] - borrow;
    borrow = t < 0;
    r.w[i] = static_cast<uint32_t>(t + (borrow << 32));
  }
  return r;
}

// Schoolbook multiplication. Partial products past word 11 are discarded, and words of a that are
// zero are skipped.
Big Mul(const Big& a, const Big& b) {
  Big r;
  for (size_t i = 0; i < a.w.size(); ++i) {
    if (!a.w[i]) continue;
    uint64_t carry = 0;
    for (size_t j = 0; i + j < r.w.size(); ++j) {
      uint64_t t = uint64_t{a.w[i]} * b.w[j] + r.w[i + j] + carry;
      r.w[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  return r;
}

// Quotient and remainder, REQUIRES d != 0.
void DivMod(const Big& n, const Big& d, Big* q, Big* rem) {
  // Binary long division: the bits of n are shifted into r from the top, and whenever r reaches d,
  // d is subtracted and quotient bit k is set.
  Big quotient, r;
  for (int k = n.bits() - 1; k >= 0; --k) {
    r.shl1();
    if (n.bit(k)) r.w[0] |= 1;
    if (Compare(r, d) >= 0) {
      r = Sub(r, d);
      quotient.w[k / 32] |= 1u << (k % 32);
    }
  }
  *q = quotient;
  *rem = r;
}

// 10^n is built by repeated multiplication. The largest power used, 10^57, needs about 190 bits.
Big Pow10(int n) {
  Big b = Big::From(1);
  for (int i = 0; i < n; ++i) b.mul_small(10);
  return b;
}

// The magnitude at `scale` as a Dec: drops digits (half to even; `sticky` says digits
// already dropped were not all zero) until it fits 96 bits and scale 28.
bool Normalize(Big mag, int scale, bool negative, bool sticky, Dec* out) {
  // A scale above 28 forces at least that many digits off first. For example, scale 30 gives drop
  // = 2.
  int drop = 0;
  if (scale > kMaxDecimalScale) drop = scale - kMaxDecimalScale;
  // Digits to drop so the magnitude fits: estimated from its bits, then checked.
  while (true) {
    Big q = mag, rem;
    bool more_sticky = sticky;
    if (drop > 0) {
      Big p = Pow10(drop);
      // Each pass divides the original magnitude, not the one rounded by the pass before, so
      // rounding happens exactly once.
      DivMod(mag, p, &q, &rem);
      Big twice = Add(rem, rem);
      int c = Compare(twice, p);
      // This rounds half to even. A remainder of exactly half rounds up only when earlier dropped
      // digits were nonzero (sticky) or when q is odd. For example, 12345 with drop 1 gives q =
      // 1234 and rem = 5, so it stays 1234; 12355 gives q = 1235, which is odd, so it becomes
      // 1236.
      bool up = c > 0 || (c == 0 && (more_sticky || (q.w[0] & 1)));
      if (up) q = Add(q, Big::From(1));
      if (!rem.zero()) more_sticky = true;
    }
    if (q.fits96() && q.low128() <= kMax96) {
      if (scale - drop < 0) return false;
      // A rounded or exact zero never keeps the negative sign.
      out->negative = negative && q.low128() != 0;
      out->scale = static_cast<uint8_t>(scale - drop);
      out->magnitude = q.low128();
      return true;
    }
    // Once no fractional digits are left to drop, the value is too large at scale 0, and false
    // reports overflow.
    if (scale - drop <= 0) return false;
    ++drop;
  }
}

// Raises the magnitude to the wider scale by multiplying by 10 once per extra digit. A target at
// or below d.scale leaves it unchanged.
Big Aligned(const Dec& d, int scale) {
  Big b = Big::From(d.magnitude);
  for (int i = d.scale; i < scale; ++i) b.mul_small(10);
  return b;
}

// b's sign is passed on its own, so subtraction is this call with the sign flipped. With unlike
// signs, the smaller magnitude is taken from the larger, and the result takes the larger one's
// sign. For example, 1.5 + -2.25 aligns to 150 and 225 at scale 2 and gives -0.75.
bool AddSigned(const Dec& a, bool b_negative, const Dec& b, Dec* out) {
  int scale = a.scale > b.scale ? a.scale : b.scale;
  Big x = Aligned(a, scale), y = Aligned(b, scale);
  if (a.negative == b_negative) return Normalize(Add(x, y), scale, a.negative, false, out);
  int c = Compare(x, y);
  // Equal magnitudes give zero here, and Normalize then clears its sign.
  if (c >= 0) return Normalize(Sub(x, y), scale, a.negative, false, out);
  return Normalize(Sub(y, x), scale, b_negative, false, out);
}

}  // namespace

bool DecimalAdd(const Dec& a, const Dec& b, Dec* out) { return AddSigned(a, b.negative, b, out); }

bool DecimalSubtract(const Dec& a, const Dec& b, Dec* out) {
  return AddSigned(a, !b.negative, b, out);
}

// The product of two 96-bit magnitudes needs up to 192 bits, and its scale is the sum of the two
// scales (up to 56). Normalize drops the extra digits. For example, 0.5 * 0.5 gives 25 at scale 2.
bool DecimalMultiply(const Dec& a, const Dec& b, Dec* out) {
  Big p = Mul(Big::From(a.magnitude), Big::From(b.magnitude));
  return Normalize(p, a.scale + b.scale, a.negative != b.negative, false, out);
}

bool DecimalDivide(const Dec& a, const Dec& b, Dec* out) {
  if (b.magnitude == 0) return false;
  // One digit beyond the largest scale, so the last kept digit is rounded.
  const int k = kMaxDecimalScale + 1 - a.scale + b.scale;
  // The quotient's scale is a.scale + k - b.scale = 29. Because a.scale is at most 28, k is at
  // least 1 and at most 57.
  Big n = Big::From(a.magnitude);
  for (int i = 0; i < k; ++i) n.mul_small(10);
  Big q, rem;
  DivMod(n, Big::From(b.magnitude), &q, &rem);
  // The nonzero remainder is passed as sticky, so a 29th digit of exactly 5 still rounds up when
  // more digits followed it.
  if (!Normalize(q, kMaxDecimalScale + 1, a.negative != b.negative, !rem.zero(), out)) {
    return false;
  }
  // For example, 1 / 4 would be 0.25000… at scale 28. Trimming trailing zeros leaves 25 at scale
  // 2.
  while (out->scale > 0 && out->magnitude % 10 == 0) {
    out->magnitude /= 10;
    --out->scale;
  }
  return true;
}

int DecimalCompare(const Dec& a, const Dec& b) {
  // A negative zero is treated as positive, so -0 and 0 compare equal.
  bool an = a.negative && a.magnitude != 0, bn = b.negative && b.magnitude != 0;
  if (an != bn) return an ? -1 : 1;
  int scale = a.scale > b.scale ? a.scale : b.scale;
  int c = Compare(Aligned(a, scale), Aligned(b, scale));
  // For two negatives, the larger magnitude is the smaller value, so the magnitude comparison is
  // reversed.
  return an ? -c : c;
}

Dec DecimalFromInt(int64_t v) {
  Dec d;
  d.negative = v < 0;
  // Writing -(v + 1) + 1 avoids negating INT64_MIN in 64 bits.
  d.magnitude = v < 0 ? static_cast<U128>(-(v + 1)) + 1 : static_cast<U128>(v);
  return d;
}

Dec DecimalFromCurrency(int64_t scaled) {
  Dec d = DecimalFromInt(scaled);
  d.scale = 4;
  return d;
}

bool DecimalFromDouble(double v, Dec* out) {
  // Rejects NaN, infinities and magnitudes at or beyond the bound.
  if (!std::isfinite(v) || std::fabs(v) >= 7.9228162514264337593543950335e28) return false;
  if (v == 0) {
    *out = Dec();
    return true;
  }
  char buf[40];
  // One digit before the point and 14 after give 15 significant digits. For example, 0.1 prints as
  // 1.00000000000000e-01, which is 15 digits with exponent -1.
  std::snprintf(buf, sizeof buf, "%.14e", v);  // d.dddddddddddddde±XX
  const char* p = buf;
  bool negative = *p == '-';
  if (negative) ++p;
  Big mag;
  int digits = 0;
  for (; *p && *p != 'e'; ++p) {
    if (*p == '.') continue;
    mag.mul_small(10);
    mag = Add(mag, Big::From(static_cast<U128>(*p - '0')));
    ++digits;
  }
  int exponent = std::atoi(p + 1);
  // In the 0.1 example, scale = 15 - 1 + 1 = 15, and the trailing-zero loop later reduces it to 1
  // at scale 1.
  int scale = digits - 1 - exponent;
  // Large exponents give a negative scale, which is turned into extra factors of ten. For example,
  // 1e20 has scale 14 - 20 = -6 and is multiplied by 10^6.
  while (scale < 0) {
    mag.mul_small(10);
    ++scale;
  }
  if (!Normalize(mag, scale, negative, false, out)) return false;
  while (out->scale > 0 && out->magnitude % 10 == 0) {
    out->magnitude /= 10;
    --out->scale;
  }
  return true;
}

double DecimalToDouble(const Dec& d) { return std::strtod(DecimalToString(d).c_str(), nullptr); }

// Widening the scale is exact but can overflow. Narrowing divides by a power of ten and rounds
// half to even on the full remainder, so no sticky flag is needed.
bool DecimalRescale(const Dec& d, int scale, Dec* out) {
  if (scale < 0 || scale > kMaxDecimalScale) return false;
  if (scale >= d.scale) {
    Big b = Aligned(d, scale);
    if (!b.fits96() || b.low128() > kMax96) return false;
    out->negative = d.negative;
    out->scale = static_cast<uint8_t>(scale);
    out->magnitude = b.low128();
    return true;
  }
  Big b = Big::From(d.magnitude);
  Big p = Pow10(d.scale - scale), q, rem;
  DivMod(b, p, &q, &rem);
  Big twice = Add(rem, rem);
  int c = Compare(twice, p);
  if (c > 0 || (c == 0 && (q.w[0] & 1))) q = Add(q, Big::From(1));
  if (!q.fits96() || q.low128() > kMax96) return false;
  out->negative = d.negative && q.low128() != 0;
  out->scale = static_cast<uint8_t>(scale);
  out->magnitude = q.low128();
  return true;
}

std::string DecimalToString(const Dec& d) {
  Big b = Big::From(d.magnitude);
  std::string digits;
  do {
    // The do-while gives "0" for a zero magnitude.
    digits.insert(digits.begin(), static_cast<char>('0' + b.div_small(10)));
  } while (!b.zero());
  if (d.scale > 0) {
    // Pads so at least one digit stays before the point. For example, magnitude 5 at scale 3
    // becomes "0005", then "0.005".
    if (digits.size() <= d.scale) digits.insert(0, d.scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - d.scale, 1, '.');
  }
  if (d.negative && d.magnitude != 0) digits.insert(0, 1, '-');
  return digits;
}

bool DecimalParse(std::string_view text, Dec* out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Big mag;
  int scale = 0, digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    // Leading zeros are not counted, so "000123" counts 3 digits. Once 61 significant digits are
    // counted, any further digit is refused.
    if (digits > 60) return false;
    mag.mul_small(10);
    mag = Add(mag, Big::From(static_cast<U128>(c - '0')));
    if (point) ++scale;
    if (digits > 0 || c != '0') ++digits;
  }
  // Refuses text with no digit at all, such as "-" or ".". Text like "0" or "0.0" passes.
  if (digits == 0 && mag.zero() && text.find_first_of("0123456789") == std::string_view::npos) {
    return false;
  }
  // Scales above 28 are rounded half to even here, and magnitudes too large even at scale 0 return
  // false.
  return Normalize(mag, scale, negative, false, out);
}

}  // namespace jet::expr

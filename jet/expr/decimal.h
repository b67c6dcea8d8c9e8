// Copyright 2026 Harrowfen. All rights reserved.
//
// Decimal arithmetic as Access does it for the Decimal type: a magnitude of at most 96
// bits, a scale of 0 to 28 and a sign. Results that need more digits keep the most
// significant ones, rounding half to even; a sum or product too large even at scale 0
// overflows. A quotient keeps as many digits as fit and drops trailing zeros.

#ifndef TABLOQUILL_JET_EXPR_DECIMAL_H_
#define TABLOQUILL_JET_EXPR_DECIMAL_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace jet::expr {

__extension__ typedef unsigned __int128 U128;
__extension__ typedef __int128 I128;

struct Dec {
  bool negative = false;
  uint8_t scale = 0;
  U128 magnitude = 0;  // < 2^96
  bool is_zero() const { return magnitude == 0; }
};

inline constexpr uint8_t kMaxDecimalScale = 28;

// False on overflow (or division by zero for Divide).
bool DecimalAdd(const Dec& a, const Dec& b, Dec* out);
bool DecimalSubtract(const Dec& a, const Dec& b, Dec* out);
bool DecimalMultiply(const Dec& a, const Dec& b, Dec* out);
bool DecimalDivide(const Dec& a, const Dec& b, Dec* out);
// -1, 0 or 1.
int DecimalCompare(const Dec& a, const Dec& b);

Dec DecimalFromInt(int64_t v);
Dec DecimalFromCurrency(int64_t scaled);  // scale 4
// A double's 15 significant digits, trailing zeros dropped. False when out of range.
bool DecimalFromDouble(double d, Dec* out);
double DecimalToDouble(const Dec& d);
// Rounds to `scale` digits (half to even); false when the result does not fit.
bool DecimalRescale(const Dec& d, int scale, Dec* out);
// "-123.45": every digit of the scale.
std::string DecimalToString(const Dec& d);
// Parses "[-]digits[.digits]"; false when not of that form or too large.
bool DecimalParse(std::string_view text, Dec* out);

}  // namespace jet::expr

#endif  // TABLOQUILL_JET_EXPR_DECIMAL_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Decimal arithmetic at its limits: 96-bit magnitudes, scale 28, rounding half to even.

#include "expr/decimal.h"

#include <gtest/gtest.h>

namespace jet::expr {
namespace {

Dec D(const char* text) {
  Dec d;
  EXPECT_TRUE(DecimalParse(text, &d)) << text;
  return d;
}

TEST(DecimalTest, OperationsKeepTheMostSignificantDigits) {
  struct Case {
    char op;
    const char* a;
    const char* b;
    const char* expected;  // nullptr: overflow or division by zero
  } cases[] = {
      {'+', "1.5", "2.25", "3.75"},
      {'-', "1.5", "2.25", "-0.75"},
      {'*', "1.5", "2.25", "3.375"},
      {'/', "1", "3", "0.3333333333333333333333333333"},
      {'/', "2", "3", "0.6666666666666666666666666667"},
      {'/', "10", "4", "2.5"},
      {'/', "1", "0", nullptr},
      {'*', "79228162514264337593543950335", "2", nullptr},
      {'+', "79228162514264337593543950335", "0.4", "79228162514264337593543950335"},
      {'+', "79228162514264337593543950335", "1", nullptr},
      // 0.5 at the last place rounds to the even digit.
      {'*', "0.0000000000000000000000000025", "0.5", "0.0000000000000000000000000012"},
      {'*', "0.0000000000000000000000000035", "0.5", "0.0000000000000000000000000018"},
      {'-', "0.00", "0.000", "0.000"},
  };
  for (const auto& c : cases) {
    Dec a = D(c.a), b = D(c.b), r;
    bool ok = c.op == '+'   ? DecimalAdd(a, b, &r)
              : c.op == '-' ? DecimalSubtract(a, b, &r)
              : c.op == '*' ? DecimalMultiply(a, b, &r)
                            : DecimalDivide(a, b, &r);
    if (c.expected == nullptr) {
      EXPECT_FALSE(ok) << c.a << c.op << c.b;
    } else {
      ASSERT_TRUE(ok) << c.a << c.op << c.b;
      EXPECT_EQ(DecimalToString(r), c.expected) << c.a << c.op << c.b;
    }
  }
}

TEST(DecimalTest, FromDoubleKeepsFifteenDigits) {
  Dec d;
  ASSERT_TRUE(DecimalFromDouble(1000000.0 / 52, &d));
  EXPECT_EQ(DecimalToString(d), "19230.7692307692");
  ASSERT_TRUE(DecimalFromDouble(-1.0 / 52, &d));
  EXPECT_EQ(DecimalToString(d), "-0.0192307692307692");
  ASSERT_TRUE(DecimalFromDouble(34.12342134, &d));
  EXPECT_EQ(DecimalToString(d), "34.12342134");
  ASSERT_TRUE(DecimalFromDouble(1e20, &d));
  EXPECT_EQ(DecimalToString(d), "100000000000000000000");
  EXPECT_FALSE(DecimalFromDouble(1e30, &d));
  ASSERT_TRUE(DecimalRescale(D("2.675"), 2, &d));
  EXPECT_EQ(DecimalToString(d), "2.68");
  ASSERT_TRUE(DecimalRescale(D("2.665"), 2, &d));
  EXPECT_EQ(DecimalToString(d), "2.66");
  EXPECT_EQ(DecimalCompare(D("-1.0"), D("0.5")), -1);
  EXPECT_EQ(DecimalCompare(D("2.50"), D("2.5")), 0);
}

}  // namespace
}  // namespace jet::expr

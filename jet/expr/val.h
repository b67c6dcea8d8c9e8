// Copyright 2026 Harrowfen. All rights reserved.
//
// Val: a value inside an expression, with the types Access's expression language works
// in, and the conversions between them as Access makes them (numbers from text with the
// invariant decimal point, text of numbers and dates in the United States forms).

#ifndef TABLOQUILL_JET_EXPR_VAL_H_
#define TABLOQUILL_JET_EXPR_VAL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "expr/decimal.h"

namespace jet::expr {

enum class VKind : uint8_t {
  kNull,
  kBool,      // b
  kInt,       // i: Byte, Integer, Long and Large Number values
  kCurrency,  // i: amount x 10,000
  kDouble,    // d: Single and Double
  kDecimal,   // dec
  kDate,      // d: days since 1899-12-30, the time of day counted forwards
  kText,      // s: UTF-8
};

struct Val {
  VKind kind = VKind::kNull;
  bool b = false;
  int64_t i = 0;
  double d = 0;
  Dec dec;
  std::string s;

  static Val Null() { return Val(); }
  static Val Bool(bool v) {
    Val r;
    r.kind = VKind::kBool;
    r.b = v;
    return r;
  }
  static Val Int(int64_t v) {
    Val r;
    r.kind = VKind::kInt;
    r.i = v;
    return r;
  }
  static Val Currency(int64_t scaled) {
    Val r;
    r.kind = VKind::kCurrency;
    r.i = scaled;
    return r;
  }
  static Val Double(double v) {
    Val r;
    r.kind = VKind::kDouble;
    r.d = v;
    return r;
  }
  static Val Decimal(const Dec& v) {
    Val r;
    r.kind = VKind::kDecimal;
    r.dec = v;
    return r;
  }
  static Val Date(double days) {
    Val r;
    r.kind = VKind::kDate;
    r.d = days;
    return r;
  }
  static Val Text(std::string_view v) {
    Val r;
    r.kind = VKind::kText;
    r.s.assign(v);
    return r;
  }
  bool is_null() const { return kind == VKind::kNull; }
  bool is_number() const {
    return kind == VKind::kBool || kind == VKind::kInt || kind == VKind::kCurrency ||
           kind == VKind::kDouble || kind == VKind::kDecimal || kind == VKind::kDate;
  }
};

// Why a conversion or an operation failed, in Access's words.
enum class EvalError : uint8_t {
  kNone,
  kTypeMismatch,
  kOverflow,
  kDivisionByZero,
  kInvalidNull,      // a Null where a function needs a value
  kInvalidArgument,  // an argument out of its range
  kUnsupported,      // a form of a function this engine does not compute
  kTooLong,          // a text result beyond the engine's limit
};
const char* EvalErrorText(EvalError e);

// The value as a double (Yes/No: -1 and 0; text: parsed). kNone on success.
EvalError ToDouble(const Val& v, double* out);
// The value as a whole number, rounded half to even as Access rounds. Range of int64.
EvalError ToInt64(const Val& v, int64_t* out);
// The value as Currency (x 10,000), rounded half to even.
EvalError ToCurrency(const Val& v, int64_t* out);
EvalError ToDecimal(const Val& v, Dec* out);
// The value as a Date/Time double (numbers as days; text parsed as a date or time).
EvalError ToDate(const Val& v, double* out);
// The value as Yes/No: numbers are True unless zero; text "True"/"False"/"Yes"/"No"/numbers.
EvalError ToBool(const Val& v, bool* out);
// The text form of a value as Access shows it: up to 15 significant digits, dates as
// "6/14/2021 1:45:00 PM", Yes/No as "True"/"False". Null gives "".
std::string ToText(const Val& v);

// A text as a number, if it is one: "12", " -1.5e3 ", "&H1F". False otherwise.
bool ParseNumber(std::string_view text, double* out);
// A text as a date and/or time in the forms Access reads ("2021-06-14", "6/14/2021 1:45 PM").
bool ParseDate(std::string_view text, double* days);

// Date/Time parts (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d);  // days since 1899-12-30
void CivilFromDays(int64_t days, int64_t* y, int* m, int* d);
// Splits a Date/Time double into its day and its seconds of the day (0..86399).
void SplitDate(double days, int64_t* day, int64_t* seconds);
double MakeDate(int64_t day, double seconds);

// Rounds half to even.
double RoundHalfEven(double v);

}  // namespace jet::expr

#endif  // TABLOQUILL_JET_EXPR_VAL_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// The deterministic functions calculated columns use. Text functions count UTF-16 units as
// Access does; date functions work on the Date/Time double; the United States forms are
// used where a text is made from a date.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "expr/node.h"

namespace jet::expr {

namespace {

// One row of the function table: the name, matched without regard to case, the evaluator's Func,
// and the inclusive bounds on how many arguments a call may pass.
struct FunctionInfo {
  const char* name;
  Func func;
  int min_args;
  int max_args;
};

// Read only by FindFunction, which scans in order and stops at the first matching name. The
// largest max_args here is 6, so CallFunction can hold every evaluated argument in six slots.
constexpr FunctionInfo kFunctions[] = {
    {"IIf", Func::kIIf, 3, 3},
    {"Nz", Func::kNz, 1, 2},
    {"IsNull", Func::kIsNull, 1, 1},
    {"Len", Func::kLen, 1, 1},
    {"Left", Func::kLeft, 2, 2},
    {"Right", Func::kRight, 2, 2},
    {"Mid", Func::kMid, 2, 3},
    {"Trim", Func::kTrim, 1, 1},
    {"LTrim", Func::kLTrim, 1, 1},
    {"RTrim", Func::kRTrim, 1, 1},
    {"UCase", Func::kUCase, 1, 1},
    {"LCase", Func::kLCase, 1, 1},
    {"InStr", Func::kInStr, 2, 4},
    {"Replace", Func::kReplace, 3, 6},
    {"Space", Func::kSpace, 1, 1},
    {"String", Func::kString, 2, 2},
    {"Abs", Func::kAbs, 1, 1},
    {"Int", Func::kInt, 1, 1},
    {"Fix", Func::kFix, 1, 1},
    {"Round", Func::kRound, 1, 2},
    {"Sgn", Func::kSgn, 1, 1},
    {"Sqr", Func::kSqr, 1, 1},
    {"CBool", Func::kCBool, 1, 1},
    {"CByte", Func::kCByte, 1, 1},
    {"CCur", Func::kCCur, 1, 1},
    {"CDate", Func::kCDate, 1, 1},
    {"CDbl", Func::kCDbl, 1, 1},
    {"CDec", Func::kCDec, 1, 1},
    {"CInt", Func::kCInt, 1, 1},
    {"CLng", Func::kCLng, 1, 1},
    {"CSng", Func::kCSng, 1, 1},
    {"CStr", Func::kCStr, 1, 1},
    {"CVar", Func::kCVar, 1, 1},
    {"Year", Func::kYear, 1, 1},
    {"Month", Func::kMonth, 1, 1},
    {"Day", Func::kDay, 1, 1},
    {"Hour", Func::kHour, 1, 1},
    {"Minute", Func::kMinute, 1, 1},
    {"Second", Func::kSecond, 1, 1},
    {"Weekday", Func::kWeekday, 1, 2},
    {"DateSerial", Func::kDateSerial, 3, 3},
    {"TimeSerial", Func::kTimeSerial, 3, 3},
    {"DateAdd", Func::kDateAdd, 3, 3},
    {"DateDiff", Func::kDateDiff, 3, 5},
    {"DatePart", Func::kDatePart, 2, 4},
    {"Format", Func::kFormat, 1, 2},
    {"Date", Func::kDate, 0, 0},
    {"Now", Func::kNow, 0, 0},
    {"Time", Func::kTime, 0, 0},
};

// Compares byte by byte after tolower on each byte as unsigned char, so only letters of the C
// locale fold; words of different lengths never match. Used for function names, interval codes and
// format names.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

constexpr EvalError kOk = EvalError::kNone;

// Evaluates an EvalError expression once and returns it from the enclosing function unless it is
// kNone; the do/while keeps it a single statement after an unbraced if.
#define TRY(expr)                          \
  do {                                     \
    EvalError _e = (expr);                 \
    if (_e != EvalError::kNone) return _e; \
  } while (0)

// Builds a text Val from UTF-16 units, the form in which the text functions slice and search.
Val TextVal(std::u16string_view u) { return Val::Text(FromUnits(u)); }

char16_t Upper(char16_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  return c;
}
// The inverse of Upper over 'A'..'Z' and 0xC0..0xDE except 0xD7. Find compares through it when the
// search ignores case.
char16_t Lower(char16_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

// A whole-number argument within int32, as Access's text functions take them.
EvalError IntArg(const Val& v, int64_t* out) {
  // Null is an error here, so a caller that wants a Null argument to yield Null must test for Null
  // first.
  if (v.is_null()) return EvalError::kInvalidNull;
  TRY(ToInt64(v, out));
  // A value that converts but lies outside int32, such as 3000000000, gives kOverflow rather than
  // being cut down.
  if (*out < INT32_MIN || *out > INT32_MAX) return EvalError::kOverflow;
  return kOk;
}

size_t Find(std::u16string_view hay, std::u16string_view needle, size_t from, bool binary) {
  // An empty needle matches at the start position itself, as long as that is not past the end, so
  // InStr("abc", "") gives 1.
  if (needle.empty()) return from <= hay.size() ? from : std::u16string_view::npos;
  if (needle.size() > hay.size()) return std::u16string_view::npos;
  // Tries each start whose window still fits in hay; when binary is false, both sides go through
  // Lower, so "ABC" matches "abc".
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    for (; k < needle.size(); ++k) {
      char16_t a = hay[i + k], b = needle[k];
      if (binary ? a != b : Lower(a) != Lower(b)) break;
    }
    if (k == needle.size()) return i;
  }
  return std::u16string_view::npos;
}

// Keeps the numeric type for Abs, Int, Fix.
EvalError NumericUnary(Func f, const Val& v0, Val* out) {
  // True becomes -1 and False 0, so Abs(True) gives the Int 1.
  Val v = v0.kind == VKind::kBool ? Val::Int(v0.b ? -1 : 0) : v0;
  // Text is read as a number and is handled as a Double from here on.
  if (v.kind == VKind::kText) {
    double d = 0;
    TRY(ToDouble(v, &d));
    v = Val::Double(d);
  }
  switch (v.kind) {
    case VKind::kInt:
      if (f == Func::kAbs) {
        // INT64_MIN has no int64 negation, so Abs reports kOverflow for it.
        if (v.i == INT64_MIN) return EvalError::kOverflow;
        *out = Val::Int(v.i < 0 ? -v.i : v.i);
      } else {
        *out = v;
      }
      return kOk;
    case VKind::kCurrency: {
      int64_t x = v.i;
      if (f == Func::kAbs) {
        if (x == INT64_MIN) return EvalError::kOverflow;
        x = x < 0 ? -x : x;
      } else {
        // Currency holds ten-thousandths, and dividing by 10000 truncates toward zero, which is
        // Fix. Int then steps one unit down for a negative with a fraction: -1.5 is -15000, whole
        // is -10000 and then -20000, giving -2 where Fix gives -1.
        int64_t whole = x / 10000 * 10000;
        if (f == Func::kInt && x < 0 && whole != x) whole -= 10000;
        x = whole;
      }
      *out = Val::Currency(x);
      return kOk;
    }
    case VKind::kDecimal: {
      Dec d = v.dec;
      if (f == Func::kAbs) {
        d.negative = false;
      } else {
        Dec whole = d;
        bool dropped = false;
        // Drops one fractional digit per pass and records whether any dropped digit was nonzero.
        // Under Int, a negative that lost a digit gains one in magnitude, so -2.30 becomes -3
        // while Fix gives -2.
        while (whole.scale > 0) {
          if (whole.magnitude % 10 != 0) dropped = true;
          whole.magnitude /= 10;
          --whole.scale;
        }
        if (f == Func::kInt && d.negative && dropped) whole.magnitude += 1;
        // A zero result is never negative, so Fix(-0.5) gives 0 rather than a negative zero.
        whole.negative = d.negative && whole.magnitude != 0;
        d = whole;
      }
      *out = Val::Decimal(d);
      return kOk;
    }
    case VKind::kDouble:
    case VKind::kDate: {
      double x = v.d;
      // Int floors and Fix truncates, which differ only for negative values with a fraction; a
      // Date keeps its kind.
      x = f == Func::kAbs ? std::fabs(x) : (f == Func::kInt ? std::floor(x) : std::trunc(x));
      *out = v.kind == VKind::kDate ? Val::Date(x) : Val::Double(x);
      return kOk;
    }
    default:
      return EvalError::kTypeMismatch;
  }
}

EvalError RoundValue(const Val& v0, int64_t places, Val* out) {
  // Places outside 0..28 are refused before the value is examined, even for an Int that would
  // otherwise come back unchanged.
  if (places < 0 || places > 28) return EvalError::kInvalidArgument;
  Val v = v0.kind == VKind::kBool ? Val::Int(v0.b ? -1 : 0) : v0;
  switch (v.kind) {
    case VKind::kInt:
      *out = v;
      return kOk;
    case VKind::kCurrency: {
      // Currency already has four decimals, so rounding to four or more places returns it as it
      // is. Fewer places round through a Decimal and are then scaled back to four.
      if (places >= 4) {
        *out = v;
        return kOk;
      }
      Dec r;
      if (!DecimalRescale(DecimalFromCurrency(v.i), static_cast<int>(places), &r)) {
        return EvalError::kOverflow;
      }
      Dec back;
      // Raising the scale back to 4 restores ten-thousandths: 1.23 at two places becomes magnitude
      // 12300.
      DecimalRescale(r, 4, &back);
      int64_t m = static_cast<int64_t>(back.magnitude);
      *out = Val::Currency(back.negative ? -m : m);
      return kOk;
    }
    case VKind::kDecimal: {
      // A Decimal with no more fractional digits than requested is returned unchanged.
      if (places >= v.dec.scale) {
        *out = v;
        return kOk;
      }
      Dec r;
      if (!DecimalRescale(v.dec, static_cast<int>(places), &r)) return EvalError::kOverflow;
      *out = Val::Decimal(r);
      return kOk;
    }
    // Double, Date, text and any other kind are rounded as a Double, so a Date comes back as a
    // Double.
    default: {
      double d = 0;
      TRY(ToDouble(v, &d));
      // Through the decimal digits of the double, so Round(2.675, 2) rounds the 2.675
      // the user typed.
      Dec dec, r;
      if (DecimalFromDouble(d, &dec) && DecimalRescale(dec, static_cast<int>(places), &r)) {
        *out = Val::Double(DecimalToDouble(r));
      } else {
        // Used when the double cannot go through a Decimal: it scales by ten to the places, rounds
        // with RoundHalfEven and divides back.
        double p = std::pow(10.0, static_cast<double>(places));
        *out = Val::Double(RoundHalfEven(d * p) / p);
      }
      return kOk;
    }
  }
}

EvalError ConvertTo(Func f, const Val& v, Val* out) {
  // Only CVar accepts Null, which it passes through; every other conversion of Null gives
  // kInvalidNull.
  if (v.is_null()) return f == Func::kCVar ? (*out = v, kOk) : EvalError::kInvalidNull;
  switch (f) {
    case Func::kCBool: {
      bool b = false;
      TRY(ToBool(v, &b));
      *out = Val::Bool(b);
      return kOk;
    }
    case Func::kCByte:
    case Func::kCInt:
    case Func::kCLng: {
      int64_t i = 0;
      TRY(ToInt64(v, &i));
      // The bounds are 0..255 for CByte, -32768..32767 for CInt and int32 for CLng. The result is
      // an Int whatever the target, so CByte(300) is kOverflow and CInt(7) is the Int 7.
      const int64_t lo = f == Func::kCByte ? 0 : f == Func::kCInt ? -32768 : INT32_MIN;
      const int64_t hi = f == Func::kCByte ? 255 : f == Func::kCInt ? 32767 : INT32_MAX;
      if (i < lo || i > hi) return EvalError::kOverflow;
      *out = Val::Int(i);
      return kOk;
    }
    case Func::kCCur: {
      int64_t c = 0;
      TRY(ToCurrency(v, &c));
      *out = Val::Currency(c);
      return kOk;
    }
    case Func::kCDate: {
      double d = 0;
      TRY(ToDate(v, &d));
      *out = Val::Date(d);
      return kOk;
    }
    case Func::kCDbl:
    case Func::kCSng: {
      double d = 0;
      TRY(ToDouble(v, &d));
      if (f == Func::kCSng) {
        // Magnitudes beyond the largest float overflow. Otherwise the value is rounded through
        // float but kept as a Double.
        if (std::fabs(d) > 3.402823466e38) return EvalError::kOverflow;
        d = static_cast<float>(d);
      }
      *out = Val::Double(d);
      return kOk;
    }
    case Func::kCDec: {
      Dec d;
      TRY(ToDecimal(v, &d));
      *out = Val::Decimal(d);
      return kOk;
    }
    case Func::kCStr:
      *out = Val::Text(ToText(v));
      return kOk;
    // Of the conversions CallFunction passes in, only CVar lands here, and it returns the value
    // unchanged.
    default:
      *out = v;
      return kOk;
  }
}

// The date part of a function argument.
EvalError DateArg(const Val& v, double* days) {
  // Null is an error here, so DateAdd, DateDiff and DatePart test their dates for Null before
  // calling when Null should give Null.
  if (v.is_null()) return EvalError::kInvalidNull;
  return ToDate(v, days);
}

struct Civil {
  int64_t y;
  int m, d;
  int64_t seconds;  // of the day
  int64_t day;      // days since 1899-12-30
};

// SplitDate splits the Date/Time double into a whole day number and seconds of the day, and
// CivilFromDays turns the day number into year, month and day.
Civil Parts(double days) {
  Civil c;
  SplitDate(days, &c.day, &c.seconds);
  CivilFromDays(c.day, &c.y, &c.m, &c.d);
  return c;
}

// Weekday with Sunday = 1 (or first_day = 1 .. 7).
int WeekdayOf(int64_t day, int first_day) {
  // 1899-12-30 was a Saturday (7).
  int64_t w = ((day % 7) + 7 + 6) % 7;  // 0 = Sunday
  // Renumbers w so that first_day counts as 1: with first_day 2, a Sunday (w 0) gives (0 - 1 + 7)
  // % 7 + 1 = 7. Adding 7 before the modulo above keeps negative days in range, so day -1 gives w
  // 5, a Friday.
  return static_cast<int>((w - (first_day - 1) + 7) % 7) + 1;
}

EvalError SerialDate(int64_t y, int64_t m, int64_t d, double* out) {
  // Years 0..29 become 2000..2029 and 30..99 become 1930..1999, so DateSerial(24, 1, 1) falls in
  // 2024; every other year is used as given.
  if (y >= 0 && y < 30)
    y += 2000;
  else if (y >= 30 && y < 100)
    y += 1900;
  // Bounding the raw parts keeps the month and day arithmetic below far inside int64 before the
  // final range check.
  if (std::llabs(m) > 1000000 || std::llabs(d) > 100000000 || std::llabs(y) > 100000) {
    return EvalError::kOverflow;
  }
  // Months beyond 12 or below 1 move the year; days beyond the month move on from its start.
  int64_t months = y * 12 + (m - 1);
  // Floor division on the month count, so even a negative count gives a month in 1..12.
  // DateSerial(2024, 14, 1) gives year 2025, month 2, and DateSerial(2024, 3, 0) gives the day
  // before March 1.
  int64_t yy = months >= 0 ? months / 12 : -((-months + 11) / 12);
  int64_t mm = months - yy * 12 + 1;
  double day = static_cast<double>(DaysFromCivil(yy, mm, 1) + d - 1);
  // Days outside the range the other date functions also accept give kOverflow.
  if (day < -657434.0 || day >= 2958466.0) return EvalError::kOverflow;
  *out = day;
  return kOk;
}

EvalError AddInterval(std::string_view interval, double number, double date, double* out) {
  // Beyond ten thousand years of seconds every interval overflows; checked before the
  // number becomes an integer, which it could not hold.
  if (!(std::fabs(number) <= 1e12)) return EvalError::kOverflow;
  const int64_t n = static_cast<int64_t>(std::trunc(number));
  Civil c = Parts(date);
  // Moves by whole months, keeps the time of day and clamps the day to the target month's length.
  // One month after January 31, 2024 is February 29, 2024. Years outside 100..9999 overflow.
  auto months = [&](int64_t k) -> EvalError {
    int64_t total = c.y * 12 + (c.m - 1) + k;
    int64_t yy = total >= 0 ? total / 12 : -((-total + 11) / 12);
    int mm = static_cast<int>(total - yy * 12 + 1);
    if (yy < 100 || yy > 9999) return EvalError::kOverflow;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int limit = kDays[mm - 1];
    // Gregorian leap rule: divisible by 4 but not by 100, or divisible by 400.
    if (mm == 2 && ((yy % 4 == 0 && yy % 100 != 0) || yy % 400 == 0)) limit = 29;
    int dd = std::min(c.d, limit);
    *out = MakeDate(DaysFromCivil(yy, mm, dd), static_cast<double>(c.seconds));
    return kOk;
  };
  double seconds = 0;
  if (SameWord(interval, "yyyy")) return months(n * 12);
  if (SameWord(interval, "q")) return months(n * 3);
  if (SameWord(interval, "m")) return months(n);
  // Day of year, day and weekday all add whole days; only yyyy, q and m move by the calendar.
  if (SameWord(interval, "y") || SameWord(interval, "d") || SameWord(interval, "w")) {
    seconds = static_cast<double>(n) * 86400;
  } else if (SameWord(interval, "ww")) {
    seconds = static_cast<double>(n) * 7 * 86400;
  } else if (SameWord(interval, "h")) {
    seconds = static_cast<double>(n) * 3600;
  } else if (SameWord(interval, "n")) {
    seconds = static_cast<double>(n) * 60;
  } else if (SameWord(interval, "s")) {
    seconds = static_cast<double>(n);
  } else {
    return EvalError::kInvalidArgument;
  }
  // Adds on a straight line of seconds and splits again with floor, so crossing midnight in either
  // direction moves the day: adding -1 hour to 00:30 gives 23:30 of the day before.
  double total = static_cast<double>(c.day) * 86400 + static_cast<double>(c.seconds) + seconds;
  int64_t day = static_cast<int64_t>(std::floor(total / 86400));
  double secs = total - static_cast<double>(day) * 86400;
  if (day < -657434 || day >= 2958466) return EvalError::kOverflow;
  *out = MakeDate(day, secs);
  return kOk;
}

// Seconds since 1899-12-30 00:00 on a straight time line.
double Linear(const Civil& c) {
  return static_cast<double>(c.day) * 86400 + static_cast<double>(c.seconds);
}

// Counts boundaries crossed from d1 to d2, not elapsed time, and the result is negative when d2
// comes first; first_day matters only for "ww".
EvalError DiffInterval(std::string_view interval, double d1, double d2, int first_day,
                       int64_t* out) {
  Civil a = Parts(d1), b = Parts(d2);
  auto floor_div = [](double x, double unit) { return static_cast<int64_t>(std::floor(x / unit)); };
  // Compares calendar numbers only: December 31 to the next January 1 counts as 1 year, 1 quarter
  // and 1 month. "w" divides the day difference by 7, truncating toward zero, and "s" truncates
  // the seconds difference.
  if (SameWord(interval, "yyyy")) {
    *out = b.y - a.y;
  } else if (SameWord(interval, "q")) {
    *out = (b.y * 4 + (b.m - 1) / 3) - (a.y * 4 + (a.m - 1) / 3);
  } else if (SameWord(interval, "m")) {
    *out = (b.y * 12 + b.m) - (a.y * 12 + a.m);
  } else if (SameWord(interval, "y") || SameWord(interval, "d")) {
    *out = b.day - a.day;
  } else if (SameWord(interval, "w")) {
    *out = (b.day - a.day) / 7;
  } else if (SameWord(interval, "ww")) {
    // Week starts (first_day) passed between the two dates.
    auto week = [&](int64_t day) {
      // Steps back to the day that starts the week under first_day, then counts whole weeks with
      // floor division. Two dates in the same week therefore get equal numbers, even before day 0.
      int64_t shifted = day - (WeekdayOf(day, first_day) - 1);
      return shifted >= 0 ? shifted / 7 : -((-shifted + 6) / 7);
    };
    *out = week(b.day) - week(a.day);
  } else if (SameWord(interval, "h")) {
    *out = floor_div(Linear(b), 3600) - floor_div(Linear(a), 3600);
  } else if (SameWord(interval, "n")) {
    *out = floor_div(Linear(b), 60) - floor_div(Linear(a), 60);
  } else if (SameWord(interval, "s")) {
    *out = static_cast<int64_t>(Linear(b) - Linear(a));
  } else {
    // An interval code outside the list is refused, as in AddInterval and PartOf.
    return EvalError::kInvalidArgument;
  }
  return kOk;
}

// Extracts one part of the date: "y" is the day of the year counted from 1, and "w" is the weekday
// under first_day.
EvalError PartOf(std::string_view interval, double date, int first_day, int64_t* out) {
  Civil c = Parts(date);
  if (SameWord(interval, "yyyy")) {
    *out = c.y;
  } else if (SameWord(interval, "q")) {
    *out = (c.m - 1) / 3 + 1;
  } else if (SameWord(interval, "m")) {
    *out = c.m;
  } else if (SameWord(interval, "y")) {
    *out = c.day - DaysFromCivil(c.y, 1, 1) + 1;
  } else if (SameWord(interval, "d")) {
    *out = c.d;
  } else if (SameWord(interval, "w")) {
    *out = WeekdayOf(c.day, first_day);
  } else if (SameWord(interval, "ww")) {
    int64_t jan1 = DaysFromCivil(c.y, 1, 1);
    // offset is how many days of January 1's week lie before it, so that partial week is week 1.
    // With Sunday first and January 1 on a Saturday, January 2 gives (1 + 6) / 7 + 1 = 2.
    int64_t offset = WeekdayOf(jan1, first_day) - 1;
    *out = (c.day - jan1 + offset) / 7 + 1;
  } else if (SameWord(interval, "h")) {
    *out = c.seconds / 3600;
  } else if (SameWord(interval, "n")) {
    *out = c.seconds / 60 % 60;
  } else if (SameWord(interval, "s")) {
    *out = c.seconds % 60;
  } else {
    return EvalError::kInvalidArgument;
  }
  return kOk;
}

// Prints the magnitude with a fixed number of decimals, then inserts a comma every three digits
// leftward from the point. 1234567.5 with 2 decimals goes "1234567.50", "1234,567.50",
// "1,234,567.50". The caller adds any sign.
std::string Grouped(double v, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
  std::string s = buf;
  size_t point = s.find('.');
  size_t int_end = point == std::string::npos ? s.size() : point;
  for (size_t k = int_end; k > 3; k -= 3) s.insert(k - 3, 1, ',');
  return s;
}

// Indexed by month - 1; Medium Date uses the first three letters.
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Indexed by WeekdayOf(day, 1) - 1, Sunday first.
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Format with one of Access's named formats (United States settings).
EvalError NamedFormat(const Val& v, std::string_view name, Val* out) {
  // Null formats to Null under every name, including names that are not recognised.
  if (v.is_null()) {
    *out = Val::Null();
    return kOk;
  }
  auto number = [&](double* d) { return ToDouble(v, d); };
  char buf[400];
  if (SameWord(name, "General Number")) {
    double d = 0;
    TRY(number(&d));
    *out = Val::Text(ToText(Val::Double(d)));
  } else if (SameWord(name, "Currency") || SameWord(name, "Standard") || SameWord(name, "Fixed") ||
             SameWord(name, "Percent")) {
    double d = 0;
    TRY(number(&d));
    // The 1e300 bound keeps the fixed-point text within buf; at 1e300 it needs 304 characters.
    if (!std::isfinite(d) || std::fabs(d) > 1e300) return EvalError::kOverflow;
    std::string s;
    if (SameWord(name, "Percent")) {
      // Percent multiplies by 100 and shows two decimals without grouping: 0.125 gives "12.50%".
      // Fixed and Standard differ only in Standard's commas.
      std::snprintf(buf, sizeof buf, "%.2f%%", std::fabs(d * 100));
      s = buf;
      if (d < 0) s.insert(0, 1, '-');
    } else if (SameWord(name, "Fixed")) {
      std::snprintf(buf, sizeof buf, "%.2f", std::fabs(d));
      s = buf;
      if (d < 0) s.insert(0, 1, '-');
    } else if (SameWord(name, "Standard")) {
      s = Grouped(d, 2);
      if (d < 0) s.insert(0, 1, '-');
    } else {
      // Currency shows a negative in parentheses instead of with a minus sign: -1234.5 gives
      // "($1,234.50)".
      s = "$" + Grouped(d, 2);
      if (d < 0) s = "(" + s + ")";
    }
    *out = Val::Text(s);
  } else if (SameWord(name, "Scientific")) {
    double d = 0;
    TRY(number(&d));
    std::snprintf(buf, sizeof buf, "%.2E", d);
    *out = Val::Text(buf);
  } else if (SameWord(name, "Yes/No") || SameWord(name, "True/False") || SameWord(name, "On/Off")) {
    bool b = false;
    TRY(ToBool(v, &b));
    // The three names share one branch; b picks the first or second word of the named pair.
    const bool yes = SameWord(name, "Yes/No"), tf = SameWord(name, "True/False");
    *out = Val::Text(b ? (yes ? "Yes" : tf ? "True" : "On") : (yes ? "No" : tf ? "False" : "Off"));
  } else {
    // Any other name is treated as a date or time format. The value is converted to a date before
    // the name is checked, so an unknown name gives kUnsupported only when that conversion
    // succeeds.
    double days = 0;
    TRY(ToDate(v, &days));
    Civil c = Parts(days);
    const int h = static_cast<int>(c.seconds / 3600), mi = static_cast<int>(c.seconds / 60 % 60),
              se = static_cast<int>(c.seconds % 60);
    // Long Time and Medium Time use a 12-hour clock: hour 0 shows as 12 AM and hour 13 as 1 PM.
    // Short Time uses the 24-hour h.
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    const char* ampm = h < 12 ? "AM" : "PM";
    if (SameWord(name, "General Date")) {
      *out = Val::Text(ToText(Val::Date(days)));
    } else if (SameWord(name, "Long Date")) {
      std::snprintf(buf, sizeof buf, "%s, %s %d, %lld", kDayNames[WeekdayOf(c.day, 1) - 1],
                    kMonthNames[c.m - 1], c.d, static_cast<long long>(c.y));
      *out = Val::Text(buf);
    } else if (SameWord(name, "Medium Date")) {
      // Two-digit day, three-letter month and two-digit year, such as "05-Mar-24".
      std::snprintf(buf, sizeof buf, "%02d-%.3s-%02lld", c.d, kMonthNames[c.m - 1],
                    static_cast<long long>(c.y % 100));
      *out = Val::Text(buf);
    } else if (SameWord(name, "Short Date")) {
      // Month and day without leading zeros and the full year, such as "3/5/2024".
      std::snprintf(buf, sizeof buf, "%d/%d/%lld", c.m, c.d, static_cast<long long>(c.y));
      *out = Val::Text(buf);
    } else if (SameWord(name, "Long Time")) {
      std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, mi, se, ampm);
      *out = Val::Text(buf);
    } else if (SameWord(name, "Medium Time")) {
      std::snprintf(buf, sizeof buf, "%02d:%02d %s", h12, mi, ampm);
      *out = Val::Text(buf);
    } else if (SameWord(name, "Short Time")) {
      std::snprintf(buf, sizeof buf, "%02d:%02d", h, mi);
      *out = Val::Text(buf);
    } else {
      return EvalError::kUnsupported;
    }
  }
  return kOk;
}

}  // namespace

// Case-insensitive linear search of kFunctions. On a match it fills all three outputs; otherwise
// it leaves them untouched and returns false.
bool FindFunction(std::string_view name, Func* func, int* min_args, int* max_args) {
  for (const FunctionInfo& f : kFunctions) {
    if (SameWord(name, f.name)) {
      *func = f.func;
      *min_args = f.min_args;
      *max_args = f.max_args;
      return true;
    }
  }
  return false;
}

// args yields arguments on demand, so the functions in the first switch decide which arguments get
// evaluated. Every other function has its arguments evaluated in order first, and the first error
// ends the call.
EvalError CallFunction(Func func, const ArgSource& args, Val* out) {
  const int n = args.count();
  Val a, b, c;
  switch (func) {
    case Func::kIIf: {
      // Only the branch taken is evaluated, so IIf([x]=0, 0, 1/[x]) is safe.
      TRY(args.Get(0, &a));
      bool cond = false;
      // A Null condition counts as False, so IIf(Null, 1, 2) gives 2.
      if (!a.is_null()) TRY(ToBool(a, &cond));
      return args.Get(cond ? 1 : 2, out);
    }
    case Func::kNz:
      TRY(args.Get(0, &a));
      // A non-Null first argument is returned as it is, and the second argument is never
      // evaluated.
      if (!a.is_null()) {
        *out = std::move(a);
        return kOk;
      }
      // In a query expression Nz without a second argument gives a zero-length text.
      if (n > 1) return args.Get(1, out);
      *out = Val::Text("");
      return kOk;
    case Func::kIsNull:
      TRY(args.Get(0, &a));
      *out = Val::Bool(a.is_null());
      return kOk;
    case Func::kDate:
    case Func::kNow:
    case Func::kTime: {
      // Reads the local clock. Date gives the day number alone, Time only the fraction of the day,
      // and Now combines both through MakeDate.
      std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      const double day =
          static_cast<double>(DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
      const double secs = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
      *out = Val::Date(func == Func::kDate   ? day
                       : func == Func::kTime ? secs / 86400.0
                                             : MakeDate(static_cast<int64_t>(day), secs));
      return kOk;
    }
    default:
      break;
  }

  // The remaining functions evaluate every argument first.
  Val v[6];
  // Arguments past the sixth are never evaluated; six covers every max_args in kFunctions.
  for (int k = 0; k < n && k < 6; ++k) TRY(args.Get(k, &v[k]));
  switch (func) {
    // Len of Null is Null; otherwise it is the length of the text form in UTF-16 units, so a
    // character outside the Basic Multilingual Plane counts as 2.
    case Func::kLen:
      if (v[0].is_null()) {
        *out = Val::Null();
      } else {
        *out = Val::Int(static_cast<int64_t>(ToUnits(ToText(v[0])).size()));
      }
      return kOk;
    case Func::kLeft:
    case Func::kRight: {
      int64_t len = 0;
      // The length is checked before the text, so Left(Null, -1) is an error while Left(Null, 2)
      // is Null.
      TRY(IntArg(v[1], &len));
      if (len < 0) return EvalError::kInvalidArgument;
      if (v[0].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      std::u16string u = ToUnits(ToText(v[0]));
      // A length past the end takes the whole text.
      size_t k = std::min<size_t>(static_cast<size_t>(len), u.size());
      *out = TextVal(func == Func::kLeft ? std::u16string_view(u).substr(0, k)
                                         : std::u16string_view(u).substr(u.size() - k));
      return kOk;
    }
    case Func::kMid: {
      int64_t start = 0, len = -1;
      TRY(IntArg(v[1], &start));
      if (n > 2) {
        TRY(IntArg(v[2], &len));
        if (len < 0) return EvalError::kInvalidArgument;
      }
      // start is 1-based. Because from is clamped to the length, a start past the end gives an
      // empty text: Mid("abc", 5) is "". Without a third argument len stays -1, meaning the rest
      // of the text.
      if (start < 1) return EvalError::kInvalidArgument;
      if (v[0].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      std::u16string u = ToUnits(ToText(v[0]));
      size_t from = std::min<size_t>(static_cast<size_t>(start - 1), u.size());
      size_t count = len < 0 ? std::u16string::npos : static_cast<size_t>(len);
      *out = TextVal(std::u16string_view(u).substr(from, count));
      return kOk;
    }
    case Func::kTrim:
    case Func::kLTrim:
    case Func::kRTrim:
    case Func::kUCase:
    case Func::kLCase: {
      if (v[0].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      // Trimming works on the bytes of the text form and removes only the space character, not
      // tabs or other blanks.
      std::string s = ToText(v[0]);
      if (func == Func::kUCase || func == Func::kLCase) {
        // Case mapping goes through UTF-16 units so that Upper and Lower see one unit at a time.
        std::u16string u = ToUnits(s);
        for (char16_t& ch : u) ch = func == Func::kUCase ? Upper(ch) : Lower(ch);
        *out = TextVal(u);
        return kOk;
      }
      size_t begin = 0, end = s.size();
      if (func != Func::kRTrim) {
        while (begin < end && s[begin] == ' ') ++begin;
      }
      if (func != Func::kLTrim) {
        while (end > begin && s[end - 1] == ' ') --end;
      }
      *out = Val::Text(std::string_view(s).substr(begin, end - begin));
      return kOk;
    }
    case Func::kInStr: {
      // InStr([start,] text, find [, compare]): the start is there when a number comes first.
      int at = 0;
      int64_t start = 1;
      bool binary = false;
      // With three or more arguments, the first is taken as the start position, and the text and
      // search value shift one slot right.
      if (n >= 3 || (v[0].is_number() && n == 3)) {
        if (v[0].is_null()) return EvalError::kInvalidNull;
        TRY(IntArg(v[0], &start));
        if (start < 1) return EvalError::kInvalidArgument;
        at = 1;
      }
      if (n == 4) {
        int64_t mode = 0;
        TRY(IntArg(v[3], &mode));
        // Compare mode 0 matches case exactly; any other mode compares through Lower.
        binary = mode == 0;
      }
      const Val& hay = v[at];
      const Val& needle = v[at + 1];
      if (hay.is_null() || needle.is_null()) {
        *out = Val::Null();
        return kOk;
      }
      std::u16string h = ToUnits(ToText(hay)), f = ToUnits(ToText(needle));
      size_t from = static_cast<size_t>(start - 1);
      // A start more than one past the end gives 0. A start exactly one past the end can still
      // match an empty search text.
      if (from > h.size()) {
        *out = Val::Int(0);
        return kOk;
      }
      size_t pos = Find(h, f, from, binary);
      *out = Val::Int(pos == std::u16string::npos ? 0 : static_cast<int64_t>(pos + 1));
      return kOk;
    }
    case Func::kReplace: {
      // Unlike most text functions here, a Null text, search value or replacement is an error
      // rather than Null.
      if (v[0].is_null()) return EvalError::kInvalidNull;
      if (v[1].is_null() || v[2].is_null()) return EvalError::kInvalidNull;
      int64_t start = 1, count = -1, mode = 1;
      if (n > 3) TRY(IntArg(v[3], &start));
      if (n > 4) TRY(IntArg(v[4], &count));
      if (n > 5) TRY(IntArg(v[5], &mode));
      // count defaults to -1, which replaces every match; 0 replaces none.
      if (start < 1 || count < -1) return EvalError::kInvalidArgument;
      std::u16string s = ToUnits(ToText(v[0])), f = ToUnits(ToText(v[1])),
                     r = ToUnits(ToText(v[2]));
      // The result starts at `start`, as Access returns it.
      size_t from = static_cast<size_t>(start - 1);
      // A start past the end gives an empty text.
      if (from >= s.size()) {
        *out = Val::Text("");
        return kOk;
      }
      // Only the text from start on is searched and returned: Replace("abcabc", "b", "X", 3) gives
      // "caXc".
      std::u16string rest = s.substr(from), result;
      size_t pos = 0;
      int64_t done = 0;
      // An empty search text makes no replacements. Each search resumes after the previous match,
      // so matches never overlap.
      while (!f.empty() && (count < 0 || done < count)) {
        size_t hit = Find(rest, f, pos, mode == 0);
        if (hit == std::u16string::npos) break;
        result.append(rest, pos, hit - pos);
        result += r;
        // Checked after every replacement, so a growing result stops once it passes kMaxTextUnits.
        if (result.size() > kMaxTextUnits) return EvalError::kTooLong;
        pos = hit + f.size();
        ++done;
      }
      result.append(rest, pos, std::u16string::npos);
      if (result.size() > kMaxTextUnits) return EvalError::kTooLong;
      *out = TextVal(result);
      return kOk;
    }
    case Func::kSpace:
    case Func::kString: {
      if (v[0].is_null() || (func == Func::kString && v[1].is_null())) {
        *out = Val::Null();
        return kOk;
      }
      int64_t count = 0;
      TRY(IntArg(v[0], &count));
      if (count < 0) return EvalError::kInvalidArgument;
      // The limit is checked before the string is built, so an oversized count allocates nothing.
      if (static_cast<uint64_t>(count) > kMaxTextUnits) return EvalError::kTooLong;
      char16_t ch = u' ';
      if (func == Func::kString) {
        // A text argument supplies its first UTF-16 unit, and an empty text is refused. A number
        // is taken modulo 256 into 0..255, so -1 gives unit 255 and 321 gives 65.
        if (v[1].kind == VKind::kText) {
          std::u16string u = ToUnits(v[1].s);
          if (u.empty()) return EvalError::kInvalidArgument;
          ch = u[0];
        } else {
          int64_t code = 0;
          TRY(ToInt64(v[1], &code));
          ch = static_cast<char16_t>(((code % 256) + 256) % 256);
        }
      }
      *out = TextVal(std::u16string(static_cast<size_t>(count), ch));
      return kOk;
    }
    case Func::kAbs:
    case Func::kInt:
    case Func::kFix:
      if (v[0].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      return NumericUnary(func, v[0], out);
    case Func::kRound: {
      if (v[0].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      int64_t places = 0;
      if (n > 1) TRY(IntArg(v[1], &places));
      return RoundValue(v[0], places, out);
    }
    case Func::kSgn: {
      if (v[0].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      int cmp = 0;
      // The result of comparing the value with the Int 0 is returned as the sign.
      TRY(CompareValues(v[0].kind == VKind::kText ? v[0] : v[0], Val::Int(0), &cmp));
      *out = Val::Int(cmp);
      return kOk;
    }
    case Func::kSqr: {
      if (v[0].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      double d = 0;
      TRY(ToDouble(v[0], &d));
      // Negative values are refused rather than producing NaN.
      if (d < 0) return EvalError::kInvalidArgument;
      *out = Val::Double(std::sqrt(d));
      return kOk;
    }
    case Func::kCBool:
    case Func::kCByte:
    case Func::kCCur:
    case Func::kCDate:
    case Func::kCDbl:
    case Func::kCDec:
    case Func::kCInt:
    case Func::kCLng:
    case Func::kCSng:
    case Func::kCStr:
    case Func::kCVar:
      return ConvertTo(func, v[0], out);
    case Func::kYear:
    case Func::kMonth:
    case Func::kDay:
    case Func::kHour:
    case Func::kMinute:
    case Func::kSecond:
    case Func::kWeekday: {
      if (v[0].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      double days = 0;
      TRY(ToDate(v[0], &days));
      Civil c = Parts(days);
      int64_t r = 0;
      switch (func) {
        case Func::kYear:
          r = c.y;
          break;
        case Func::kMonth:
          r = c.m;
          break;
        case Func::kDay:
          r = c.d;
          break;
        case Func::kHour:
          r = c.seconds / 3600;
          break;
        case Func::kMinute:
          r = c.seconds / 60 % 60;
          break;
        case Func::kSecond:
          r = c.seconds % 60;
          break;
        default: {
          int64_t first = 1;
          // A Null or 0 first-day argument means Sunday first; values outside 1..7 are refused.
          if (n > 1 && !v[1].is_null()) TRY(IntArg(v[1], &first));
          if (first == 0) first = 1;
          if (first < 1 || first > 7) return EvalError::kInvalidArgument;
          r = WeekdayOf(c.day, static_cast<int>(first));
        }
      }
      *out = Val::Int(r);
      return kOk;
    }
    case Func::kDateSerial:
    case Func::kTimeSerial: {
      int64_t p[3];
      for (int k = 0; k < 3; ++k) {
        // Every part goes through IntArg, so a Null part is an error and each part must fit in
        // int32.
        TRY(IntArg(v[k], &p[k]));
      }
      double d = 0;
      if (func == Func::kDateSerial) {
        TRY(SerialDate(p[0], p[1], p[2], &d));
      } else {
        // TimeSerial adds the parts on one line of seconds and splits by day with floor.
        // TimeSerial(25, 0, 0) is 1:00 on day 1, and TimeSerial(-1, 0, 0) is 23:00 on day -1.
        double secs = static_cast<double>(p[0]) * 3600 + static_cast<double>(p[1]) * 60 +
                      static_cast<double>(p[2]);
        int64_t day = static_cast<int64_t>(std::floor(secs / 86400));
        if (day < -657434 || day >= 2958466) return EvalError::kOverflow;
        d = MakeDate(day, secs - static_cast<double>(day) * 86400);
      }
      *out = Val::Date(d);
      return kOk;
    }
    case Func::kDateAdd: {
      // A Null interval or number is an error, but a Null date gives Null.
      if (v[0].is_null() || v[1].is_null()) return EvalError::kInvalidNull;
      if (v[2].is_null()) {
        *out = Val::Null();
        return kOk;
      }
      double number = 0, date = 0, r = 0;
      TRY(ToDouble(v[1], &number));
      TRY(DateArg(v[2], &date));
      TRY(AddInterval(ToText(v[0]), number, date, &r));
      *out = Val::Date(r);
      return kOk;
    }
    case Func::kDateDiff:
    case Func::kDatePart: {
      if (v[0].is_null()) return EvalError::kInvalidNull;
      // DateDiff takes dates at slots 1 and 2 and DatePart one at slot 1. The first-day-of-week
      // argument follows them: DateDiff's fourth argument, DatePart's third.
      const int date_args = func == Func::kDateDiff ? 2 : 1;
      for (int k = 1; k <= date_args; ++k) {
        // Any Null date gives Null, checked before the first-day argument is read.
        if (v[k].is_null()) {
          *out = Val::Null();
          return kOk;
        }
      }
      int64_t first = 1;
      if (n > date_args + 1 && !v[date_args + 1].is_null()) {
        TRY(IntArg(v[date_args + 1], &first));
      }
      if (first == 0) first = 1;
      if (first < 1 || first > 7) return EvalError::kInvalidArgument;
      int64_t r = 0;
      if (func == Func::kDateDiff) {
        double d1 = 0, d2 = 0;
        TRY(DateArg(v[1], &d1));
        TRY(DateArg(v[2], &d2));
        TRY(DiffInterval(ToText(v[0]), d1, d2, static_cast<int>(first), &r));
      } else {
        double d = 0;
        TRY(DateArg(v[1], &d));
        TRY(PartOf(ToText(v[0]), d, static_cast<int>(first), &r));
      }
      *out = Val::Int(r);
      return kOk;
    }
    case Func::kFormat:
      // With no format, a Null format or an empty one, the result is the value's text form, or
      // Null for a Null value.
      if (n < 2 || v[1].is_null() || ToText(v[1]).empty()) {
        if (v[0].is_null()) {
          *out = Val::Null();
        } else {
          *out = Val::Text(ToText(v[0]));
        }
        return kOk;
      }
      return NamedFormat(v[0], ToText(v[1]), out);
    default:
      break;
  }
  (void)a;
  (void)b;
  (void)c;
  // Reached for any Func that neither switch handles.
  return EvalError::kUnsupported;
}

}  // namespace jet::expr

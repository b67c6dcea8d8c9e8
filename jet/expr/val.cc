// Copyright 2026 Harrowfen. All rights reserved.

#include "expr/val.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace jet::expr {

namespace {

// Compares per byte after tolower, so lengths must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Only spaces and tabs are removed; other whitespace, such as newlines, stays.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Currency limits, x 10,000.
constexpr double kCurrencyLimit = 922337203685477.5807;

// A cursor over s. peek() returns '\0' past the end, and that character passes none of the digit,
// separator or letter tests.
struct Scan {
  std::string_view s;
  size_t i = 0;
  bool done() const { return i >= s.size(); }
  char peek() const { return i < s.size() ? s[i] : '\0'; }
  void spaces() {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  // Reads at most max_digits digits: with a limit of 4, "12345" yields 1234 and leaves the 5. It
  // returns false, with *v set to 0, when no digit is present.
  bool number(int64_t* v, int* digits, int max_digits) {
    int64_t r = 0;
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < max_digits) {
      r = r * 10 + (s[i++] - '0');
      ++n;
    }
    *v = r;
    *digits = n;
    return n > 0;
  }
};

// Years must lie between 100 and 9999, and February follows the Gregorian leap rule: 2000-02-29
// passes, 1900-02-29 fails.
bool ValidDate(int64_t y, int64_t m, int64_t d) {
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t limit = kDays[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) limit = 29;
  return d <= limit;
}

// Only one- or two-digit years are mapped: 29 becomes 2029 and 30 becomes 1930. A three-digit
// "099" stays 99 and then fails ValidDate.
int64_t FullYear(int64_t y, int digits) {
  if (digits > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;  // Access's two-digit window
}

// A four-digit first field means year-month-day; anything shorter means month/day/year. Both
// separators must match, so "2024-1/5" fails. On failure the cursor may have moved, and ParseDate
// resets it.
bool ScanDatePart(Scan* sc, int64_t* y, int64_t* m, int64_t* d) {
  int64_t a, b, c;
  int na, nb, nc;
  if (!sc->number(&a, &na, 4)) return false;
  char sep = sc->peek();
  if (sep != '-' && sep != '/') return false;
  ++sc->i;
  if (!sc->number(&b, &nb, 2) || sc->peek() != sep) return false;
  ++sc->i;
  if (!sc->number(&c, &nc, 4)) return false;
  if (na == 4) {
    *y = a;
    *m = b;
    *d = c;
  } else {
    *y = FullYear(c, nc);
    *m = a;
    *d = b;
  }
  return ValidDate(*y, *m, *d);
}

// A bare hour needs AM or PM ("3 PM"); otherwise minutes are required. 12 AM maps to hour 0 and 12
// PM stays 12, so "1:30 PM" gives 13*3600 + 1800 = 48600 seconds. Fractional seconds are added
// after the whole-second checks.
bool ScanTimePart(Scan* sc, double* seconds) {
  int64_t h = 0, mi = 0, s = 0;
  int n = 0;
  if (!sc->number(&h, &n, 2)) return false;
  bool minutes = false;
  double frac = 0;
  if (sc->peek() == ':') {
    ++sc->i;
    if (!sc->number(&mi, &n, 2)) return false;
    minutes = true;
    if (sc->peek() == ':') {
      ++sc->i;
      if (!sc->number(&s, &n, 2)) return false;
      if (sc->peek() == '.') {
        ++sc->i;
        double scale = 0.1;
        while (std::isdigit(static_cast<unsigned char>(sc->peek()))) {
          frac += (sc->s[sc->i++] - '0') * scale;
          scale /= 10;
        }
      }
    }
  }
  sc->spaces();
  bool am = false, pm = false;
  size_t start = sc->i;
  while (std::isalpha(static_cast<unsigned char>(sc->peek()))) ++sc->i;
  std::string_view w = sc->s.substr(start, sc->i - start);
  if (!w.empty()) {
    if (EqualsNoCase(w, "am") || EqualsNoCase(w, "a")) {
      am = true;
    } else if (EqualsNoCase(w, "pm") || EqualsNoCase(w, "p")) {
      pm = true;
    } else {
      return false;
    }
  }
  if (!minutes && !am && !pm) return false;
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    if (h == 12) h = 0;
    if (pm) h += 12;
  }
  if (h > 23 || mi > 59 || s > 59) return false;
  *seconds = static_cast<double>(h * 3600 + mi * 60 + s) + frac;
  return true;
}

// %.15G keeps up to 15 significant digits and writes an uppercase exponent: 0.1 gives "0.1" and
// 1e20 gives "1E+20". The zero test also catches -0, which would otherwise print as "-0".
std::string TrimmedReal(double v) {
  if (v == 0) return "0";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  return buf;
}

}  // namespace

const char* EvalErrorText(EvalError e) {
  switch (e) {
    case EvalError::kNone:
      return "no error";
    case EvalError::kTypeMismatch:
      return "type mismatch";
    case EvalError::kOverflow:
      return "overflow";
    case EvalError::kDivisionByZero:
      return "division by zero";
    case EvalError::kInvalidNull:
      return "invalid use of Null";
    case EvalError::kInvalidArgument:
      return "invalid procedure call or argument";
    case EvalError::kUnsupported:
      return "a form this engine does not compute";
    case EvalError::kTooLong:
      return "a text longer than 1,000,000 characters";
  }
  return "error";
}

// 2.5 rounds to 2 and 3.5 to 4, as long as the floating-point rounding mode is left at its
// default.
double RoundHalfEven(double v) {
  double r = std::nearbyint(v);  // the default rounding mode: to nearest, ties to even
  return r;
}

// Months are counted from March so that a leap day falls at the end of the shifted year. The final
// offsets place day 0 at 1899-12-30, which is the default date ParseDate uses for a time alone. So
// 1899-12-31 is 1 and 1899-12-29 is -1.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;
}

// The inverse of DaysFromCivil: removing the same offsets gives day 0 as 1899-12-30.
void CivilFromDays(int64_t days, int64_t* y, int* m, int* d) {
  int64_t z = days - 25569 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

// The day is truncated toward zero, and the time is the absolute value of the fraction, rounded to
// whole seconds. So -1.25 gives day -1 and 21600 seconds (6:00). A fraction that rounds up to a
// full day carries one day away from zero.
void SplitDate(double days, int64_t* day, int64_t* seconds) {
  double whole = std::trunc(days);
  int64_t dd = static_cast<int64_t>(whole);
  int64_t s = std::llround(std::fabs(days - whole) * 86400.0);
  if (s >= 86400) {
    s -= 86400;
    dd += dd < 0 ? -1 : 1;
  }
  *day = dd;
  *seconds = s;
}

// The inverse of SplitDate: for a negative day the fraction is subtracted, so day -1 with 21600
// seconds gives -1.25.
double MakeDate(int64_t day, double seconds) {
  double f = seconds / 86400.0;
  return day >= 0 ? static_cast<double>(day) + f : static_cast<double>(day) - f;
}

// Input longer than 300 characters is rejected. &H and &O introduce hex and octal; a character
// that is not a valid digit maps to 99, which fails the base test. The bound on v before each
// multiply keeps the value far from int64 overflow. "&HFF" gives 255, while "&H" alone falls to
// the decimal path and fails there.
bool ParseNumber(std::string_view text, double* out) {
  std::string_view t = Trim(text);
  if (t.empty() || t.size() > 300) return false;
  if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
    const int base = (t[1] == 'H' || t[1] == 'h') ? 16 : 8;
    int64_t v = 0;
    for (size_t k = 2; k < t.size(); ++k) {
      int digit = std::isdigit(static_cast<unsigned char>(t[k]))
                      ? t[k] - '0'
                      : (base == 16 && std::isxdigit(static_cast<unsigned char>(t[k]))
                             ? std::tolower(static_cast<unsigned char>(t[k])) - 'a' + 10
                             : 99);
      if (digit >= base || v > (int64_t{1} << 40)) return false;
      v = v * base + digit;
    }
    *out = static_cast<double>(v);
    return true;
  }
  // Digits with one optional point, an optional sign and exponent; no hex or inf forms.
  size_t k = 0;
  if (t[k] == '+' || t[k] == '-') ++k;
  bool digits = false, point = false;
  for (; k < t.size(); ++k) {
    if (std::isdigit(static_cast<unsigned char>(t[k]))) {
      digits = true;
    } else if (t[k] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // "1." and ".5" pass, but ".", "-" and "+e5" have no digits. Validating the form first means
  // strtod only ever sees plain decimal text.
  if (!digits) return false;
  if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
    size_t e = k + 1;
    if (e < t.size() && (t[e] == '+' || t[e] == '-')) ++e;
    if (e >= t.size() || !std::isdigit(static_cast<unsigned char>(t[e]))) return false;
    while (e < t.size() && std::isdigit(static_cast<unsigned char>(t[e]))) ++e;
    k = e;
  }
  if (k != t.size()) return false;
  std::string copy(t);
  double v = std::strtod(copy.c_str(), nullptr);
  // A result that overflows, such as "1e400", is rejected.
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

// After a date, a 'T' or spaces may introduce a time, as in "2024-01-05T10:00". A time alone keeps
// the default date, whose day number is 0, so "6:00 AM" gives 0.25.
bool ParseDate(std::string_view text, double* days) {
  Scan sc{Trim(text)};
  if (sc.s.empty()) return false;
  int64_t y = 1899, m = 12, d = 30;
  double secs = 0;
  bool has_date = ScanDatePart(&sc, &y, &m, &d);
  if (has_date) {
    if (sc.peek() == 'T' || sc.peek() == 't') ++sc.i;
    sc.spaces();
    if (!sc.done() && !ScanTimePart(&sc, &secs)) return false;
  } else {
    sc.i = 0;
    if (!ScanTimePart(&sc, &secs)) return false;
  }
  sc.spaces();
  if (!sc.done()) return false;
  *days = MakeDate(DaysFromCivil(y, m, d), secs);
  return true;
}

// True converts to -1. Text is tried as a number, then as a date, then as the words true or false,
// so "1/2/2024" yields a date serial. Currency is stored in ten-thousandths, so 12500 becomes
// 1.25.
EvalError ToDouble(const Val& v, double* out) {
  switch (v.kind) {
    case VKind::kNull:
      return EvalError::kInvalidNull;
    case VKind::kBool:
      *out = v.b ? -1 : 0;
      return EvalError::kNone;
    case VKind::kInt:
      *out = static_cast<double>(v.i);
      return EvalError::kNone;
    case VKind::kCurrency:
      *out = static_cast<double>(v.i) / 10000.0;
      return EvalError::kNone;
    case VKind::kDouble:
    case VKind::kDate:
      *out = v.d;
      return EvalError::kNone;
    case VKind::kDecimal:
      *out = DecimalToDouble(v.dec);
      return EvalError::kNone;
    case VKind::kText:
      if (ParseNumber(v.s, out)) return EvalError::kNone;
      if (ParseDate(v.s, out)) return EvalError::kNone;
      if (EqualsNoCase(Trim(v.s), "true")) {
        *out = -1;
        return EvalError::kNone;
      }
      if (EqualsNoCase(Trim(v.s), "false")) {
        *out = 0;
        return EvalError::kNone;
      }
      return EvalError::kTypeMismatch;
  }
  return EvalError::kTypeMismatch;
}

// Currency is rounded half to even over its four decimal places: 25000 (2.5) gives 2, 35000 (3.5)
// gives 4, and -35000 gives -4. The range test is written in negated form so that NaN fails it;
// its upper bound is exclusive because 2^63 does not fit in int64.
EvalError ToInt64(const Val& v, int64_t* out) {
  if (v.kind == VKind::kInt) {
    *out = v.i;
    return EvalError::kNone;
  }
  if (v.kind == VKind::kBool) {
    *out = v.b ? -1 : 0;
    return EvalError::kNone;
  }
  if (v.kind == VKind::kCurrency) {
    int64_t q = v.i / 10000, r = v.i % 10000;
    if (r > 5000 || (r == 5000 && (q & 1))) ++q;
    if (r < -5000 || (r == -5000 && (q & 1))) --q;
    *out = q;
    return EvalError::kNone;
  }
  double d = 0;
  EvalError e = ToDouble(v, &d);
  if (e != EvalError::kNone) return e;
  d = RoundHalfEven(d);
  if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) return EvalError::kOverflow;
  *out = static_cast<int64_t>(d);
  return EvalError::kNone;
}

// The result is in ten-thousandths. The limit on whole numbers keeps i * 10000 within int64: 5
// becomes 50000.
EvalError ToCurrency(const Val& v, int64_t* out) {
  switch (v.kind) {
    case VKind::kCurrency:
      *out = v.i;
      return EvalError::kNone;
    case VKind::kInt:
    case VKind::kBool: {
      int64_t i = v.kind == VKind::kBool ? (v.b ? -1 : 0) : v.i;
      if (i > 922337203685477 || i < -922337203685477) return EvalError::kOverflow;
      *out = i * 10000;
      return EvalError::kNone;
    }
    case VKind::kDecimal: {
      Dec r;
      if (!DecimalRescale(v.dec, 4, &r) || r.magnitude > U128{9223372036854775807}) {
        return EvalError::kOverflow;
      }
      int64_t m = static_cast<int64_t>(r.magnitude);
      *out = r.negative ? -m : m;
      return EvalError::kNone;
    }
    default: {
      double d = 0;
      EvalError e = ToDouble(v, &d);
      if (e != EvalError::kNone) return e;
      if (!(std::fabs(d) <= kCurrencyLimit)) return EvalError::kOverflow;
      // Through the decimal digits, so 0.1 stays 1,000 and not 999.
      Dec dec, r;
      if (!DecimalFromDouble(d, &dec) || !DecimalRescale(dec, 4, &r) ||
          r.magnitude > U128{9223372036854775807}) {
        return EvalError::kOverflow;
      }
      int64_t m = static_cast<int64_t>(r.magnitude);
      *out = r.negative ? -m : m;
      return EvalError::kNone;
    }
  }
}

// Text is first read as a decimal literal, so its digits survive exactly. Other text, such as a
// date or "true", falls through to the double route; Null fails there with kInvalidNull.
EvalError ToDecimal(const Val& v, Dec* out) {
  switch (v.kind) {
    case VKind::kDecimal:
      *out = v.dec;
      return EvalError::kNone;
    case VKind::kInt:
      *out = DecimalFromInt(v.i);
      return EvalError::kNone;
    case VKind::kBool:
      *out = DecimalFromInt(v.b ? -1 : 0);
      return EvalError::kNone;
    case VKind::kCurrency:
      *out = DecimalFromCurrency(v.i);
      return EvalError::kNone;
    case VKind::kText:
      if (DecimalParse(Trim(v.s), out)) return EvalError::kNone;
      [[fallthrough]];
    default: {
      double d = 0;
      EvalError e = ToDouble(v, &d);
      if (e != EvalError::kNone) return e;
      return DecimalFromDouble(d, out) ? EvalError::kNone : EvalError::kOverflow;
    }
  }
}

// Text is read as a date before it is read as a number, so "1/2/2024" is a date and not a
// division. Every accepted value lies in [-657434, 2958466); the negated test also rejects NaN.
EvalError ToDate(const Val& v, double* out) {
  if (v.kind == VKind::kText) {
    if (ParseDate(v.s, out)) return EvalError::kNone;
    if (ParseNumber(v.s, out)) {
      if (*out < -657434.0 || *out >= 2958466.0) return EvalError::kOverflow;
      return EvalError::kNone;
    }
    return EvalError::kTypeMismatch;
  }
  EvalError e = ToDouble(v, out);
  if (e != EvalError::kNone) return e;
  if (!(*out >= -657434.0 && *out < 2958466.0)) return EvalError::kOverflow;
  return EvalError::kNone;
}

EvalError ToBool(const Val& v, bool* out) {
  if (v.kind == VKind::kBool) {
    *out = v.b;
    return EvalError::kNone;
  }
  if (v.kind == VKind::kText) {
    std::string_view t = Trim(v.s);
    if (EqualsNoCase(t, "true") || EqualsNoCase(t, "yes") || EqualsNoCase(t, "on")) {
      *out = true;
      return EvalError::kNone;
    }
    if (EqualsNoCase(t, "false") || EqualsNoCase(t, "no") || EqualsNoCase(t, "off")) {
      *out = false;
      return EvalError::kNone;
    }
  }
  if (v.kind == VKind::kDecimal) {
    *out = !v.dec.is_zero();
    return EvalError::kNone;
  }
  if (v.kind == VKind::kInt || v.kind == VKind::kCurrency) {
    *out = v.i != 0;
    return EvalError::kNone;
  }
  double d = 0;
  EvalError e = ToDouble(v, &d);
  if (e != EvalError::kNone) return e;
  *out = d != 0;
  return EvalError::kNone;
}

// Null becomes an empty text.
std::string ToText(const Val& v) {
  switch (v.kind) {
    case VKind::kNull:
      return "";
    case VKind::kBool:
      return v.b ? "True" : "False";
    case VKind::kInt:
      return std::to_string(v.i);
    // Trailing zeros and a bare trailing point are removed from the decimal form of the
    // ten-thousandths value.
    case VKind::kCurrency: {
      Dec d = DecimalFromCurrency(v.i);
      std::string s = DecimalToString(d);
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
      return s;
    }
    case VKind::kDouble:
      return TrimmedReal(v.d);
    case VKind::kDecimal: {
      std::string s = DecimalToString(v.dec);
      if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
      }
      return s;
    }
    case VKind::kDate: {
      int64_t day = 0, secs = 0;
      SplitDate(v.d, &day, &secs);
      char buf[64];
      std::string out;
      // The date is shown when the day is not zero or the time is exactly midnight, so 0 gives
      // "12/30/1899" and 0.5 gives only "12:00:00 PM". 1.75 gives "12/31/1899 6:00:00 PM": 0.75 of
      // a day is 64800 seconds, which is hour 18.
      if (day != 0 || secs == 0) {
        int64_t y;
        int m, d;
        CivilFromDays(day, &y, &m, &d);
        std::snprintf(buf, sizeof buf, "%d/%d/%lld", m, d, static_cast<long long>(y));
        out = buf;
      }
      if (secs != 0) {
        int64_t h = secs / 3600;
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld %s",
                      static_cast<long long>(h % 12 == 0 ? 12 : h % 12),
                      static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60),
                      h < 12 ? "AM" : "PM");
        if (!out.empty()) out.push_back(' ');
        out += buf;
      }
      return out;
    }
    case VKind::kText:
      return v.s;
  }
  return "";
}

}  // namespace jet::expr

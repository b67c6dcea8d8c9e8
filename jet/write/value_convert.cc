// Copyright 2026 Harrowfen. All rights reserved.

#include "write/value_convert.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/civil_date.h"
#include "core/coding.h"
#include "core/ext_date.h"
#include "write/text_encode.h"

namespace jet::write {

namespace {

// Holds up to 38 decimal digits, since 10^38 is below 2^128; __extension__ keeps pedantic builds
// from warning about the non-standard type.
__extension__ typedef unsigned __int128 u128;

constexpr int kTypeMismatch = 3421;  // "data type conversion error"
constexpr int kOverflow = 3349;      // "numeric field overflow"
constexpr int kTooLong = 3163;       // "the field is too small"

// The value as shown in a message: quoted, long texts shortened.
std::string Shown(std::string_view text) {
  constexpr size_t kMax = 60;
  if (text.size() <= kMax) return "'" + std::string(text) + "'";
  // Steps back over UTF-8 continuation bytes so no character is split: if byte 59 begins a
  // two-byte character, the cut moves from 60 to 59.
  size_t cut = kMax;
  while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return "'" + std::string(text.substr(0, cut)) + "...'";
}

Status Refuse(const ColumnDef& col, std::string_view text, const std::string& why,
              int number = kTypeMismatch) {
  return Status::InvalidArgument("The value " + Shown(text) + " cannot be stored in the column '" +
                                     col.name + "' (" + TypeNameForMessages(col) + "): " + why +
                                     ".",
                                 number);
}

// ASCII only, with no locale, so results do not depend on the process's settings.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A number written in decimal: value = digits x 10^exp10.
struct DecimalText {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  int exp10 = 0;
};

// Digits with optional thousands groups (1,234,567), an optional '.' fraction and
// exponent; a leading or trailing sign; '$' when currency is true.
bool ParseNumber(std::string_view s, bool currency, DecimalText* out) {
  s = Trim(s);
  *out = DecimalText();
  size_t i = 0;
  auto sign = [&] {
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      out->negative = s[i] == '-';
      ++i;
      return true;
    }
    return false;
  };
  bool had_sign = sign();
  // Both "-$5" and "$-5" are read as negative five.
  if (currency && i < s.size() && s[i] == '$') {
    ++i;
    if (!had_sign) had_sign = sign();
  }
  std::string digits;
  int frac = 0;
  size_t int_digits = 0;
  size_t group = 0;  // digits since the last comma
  bool grouped = false;
  // Commas are allowed only in the integer part: the first group may have one to three digits,
  // each later group exactly three. "1,234,567" parses; "1234,567" fails at the comma and "12,34"
  // fails after the loop.
  while (i < s.size() && (IsDigit(s[i]) || s[i] == ',')) {
    if (s[i] == ',') {
      if (int_digits == 0 || (grouped && group != 3) || (!grouped && group > 3)) return false;
      grouped = true;
      group = 0;
    } else {
      digits.push_back(s[i]);
      ++int_digits;
      ++group;
    }
    ++i;
  }
  if (grouped && group != 3) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      digits.push_back(s[i]);
      ++frac;
      ++i;
    }
  }
  // "." or a sign alone fails; ".5" and "5." are both accepted.
  if (digits.empty()) return false;
  long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size() || !IsDigit(s[i])) return false;
    while (i < s.size() && IsDigit(s[i])) {
      // Digits beyond this bound stop being added, so a very long exponent cannot overflow the
      // long; the value is still far out of any column's range.
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');
      ++i;
    }
    if (neg) exp = -exp;
  }
  // A trailing minus counts only when there was no leading sign, so "-12-" fails.
  if (!had_sign && i < s.size() && s[i] == '-') {  // "12-", as some ledgers write
    out->negative = true;
    ++i;
  }
  if (i != s.size()) return false;
  size_t lead = digits.find_first_not_of('0');
  // All zeros, "-0" included, gives empty digits and a positive sign.
  if (lead == std::string::npos) {
    out->negative = false;
    return true;
  }
  out->digits = digits.substr(lead);
  // "12.50e1" gives digits "1250", frac 2, exp 1, so exp10 is -1; dropping the trailing zero then
  // makes digits "125" with exp10 0.
  out->exp10 = static_cast<int>(exp) - frac;
  // Trailing zeros move into the exponent, keeping digits short.
  while (!out->digits.empty() && out->digits.back() == '0') {
    out->digits.pop_back();
    ++out->exp10;
  }
  return true;
}

// |value| x 10^scale rounded half to even (as Access rounds on conversion); false
// when it does not fit 38 digits.
bool ScaledMagnitude(const DecimalText& d, int scale, u128* mag) {
  *mag = 0;
  if (d.digits.empty()) return true;
  long e = static_cast<long>(d.exp10) + scale;
  const long n = static_cast<long>(d.digits.size());
  long keep = e >= 0 ? n : n + e;  // digits left of the point
  // "1e38" at scale 0 needs 39 digits and fails here; leading zeros were already removed, so the
  // digit count is exact.
  if (keep + (e > 0 ? e : 0) > 38) return false;
  u128 v = 0;
  for (long k = 0; k < keep; ++k) v = v * 10 + static_cast<unsigned>(d.digits[k] - '0');
  for (long k = 0; k < e; ++k) v *= 10;
  if (keep < n) {
    // Dropped digits: round half to even.
    int first = keep >= 0 ? d.digits[keep] - '0' : 0;
    bool rest = false;
    for (long k = (keep >= 0 ? keep + 1 : 0); k < n; ++k) {
      if (d.digits[k] != '0') rest = true;
    }
    // When every digit lies past the first dropped place the value is below half a unit: 0.009 at
    // scale 0 has keep -2 and rounds to 0, while 0.6 has keep 0 and rounds to 1.
    if (keep < 0) {
      rest = true;  // all digits lie below the first dropped place
      first = 0;
    }
    if (first > 5 || (first == 5 && (rest || (v & 1)))) ++v;
  }
  *mag = v;
  return true;
}

bool ToDouble(const DecimalText& d, double* out) {
  if (d.digits.empty()) {
    *out = 0;
    return true;
  }
  // Rebuilds the number as "digits e exp10" for from_chars; any error it reports, or a non-finite
  // result, yields false.
  std::string s = d.digits + "e" + std::to_string(d.exp10);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  *out = d.negative ? -v : v;
  return true;
}

// Fractions are rounded half to even first: "2.5" stores 2 and "3.5" stores 4.
Status ConvertInteger(const ColumnDef& col, std::string_view text, int64_t lo, int64_t hi,
                      ValueKind kind, Value* out) {
  DecimalText d;
  if (!ParseNumber(text, false, &d)) return Refuse(col, text, "it is not a number");
  u128 mag = 0;
  if (!ScaledMagnitude(d, 0, &mag) || mag > static_cast<u128>(INT64_MAX) + 1) {
    return Refuse(col, text, "it is outside the range of the column", kOverflow);
  }
  // The negation is done on the 128-bit magnitude, so a magnitude of 2^63 with a minus sign
  // becomes INT64_MIN.
  int64_t v = d.negative ? static_cast<int64_t>(-mag) : static_cast<int64_t>(mag);
  if ((d.negative && mag > static_cast<u128>(INT64_MAX) + 1) ||
      (!d.negative && mag > static_cast<u128>(INT64_MAX)) || v < lo || v > hi) {
    return Refuse(col, text,
                  "it is outside the range " + std::to_string(lo) + " to " + std::to_string(hi),
                  kOverflow);
  }
  *out = Value::Integer(kind, v);
  return Status::OK();
}

// m must be 1 to 12; ValidDate's range check runs before its call because && stops early. Leap
// years follow the Gregorian rule.
unsigned DaysInMonth(int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

int MonthFromName(std::string_view w) {
  static const char* kNames[] = {"january",   "february", "march",    "april",
                                 "may",       "june",     "july",     "august",
                                 "september", "october",  "november", "december"};
  if (w.size() < 3) return 0;
  for (int m = 0; m < 12; ++m) {
    std::string_view full = kNames[m];
    if (w.size() <= full.size() && EqualsNoCase(w, full.substr(0, w.size()))) {
      // Three letters or the whole name ("Sept" too).
      if (w.size() == 3 || w.size() == full.size() || (m == 8 && w.size() == 4)) return m + 1;
    }
  }
  return 0;
}

bool IsWeekday(std::string_view w) {
  static const char* kDays[] = {"monday", "tuesday",  "wednesday", "thursday",
                                "friday", "saturday", "sunday"};
  for (const char* day : kDays) {
    std::string_view full = day;
    // "Tue" and "Tuesday" are weekdays, "Tues" is not; the weekday is skipped, never checked
    // against the date.
    if ((w.size() == 3 || w.size() == full.size()) && w.size() <= full.size() &&
        EqualsNoCase(w, full.substr(0, w.size()))) {
      return true;
    }
  }
  return false;
}

// A small cursor over the text of a date.
struct Scanner {
  std::string_view s;
  size_t i = 0;
  bool done() const { return i >= s.size(); }
  // Past the end it returns '\0', so callers look ahead without bounds checks.
  char peek(size_t k = 0) const { return i + k < s.size() ? s[i + k] : '\0'; }
  void spaces() {
    while (!done() && IsSpace(s[i])) ++i;
  }
  // Reads up to max_digits digits; false when none.
  bool number(int64_t* v, size_t* count, size_t max_digits = 9) {
    size_t start = i;
    int64_t x = 0;
    while (!done() && IsDigit(s[i]) && i - start < max_digits) x = x * 10 + (s[i++] - '0');
    // A digit after max_digits fails the read rather than splitting the number: "12345" with four
    // digits allowed is refused. The cursor has moved even then.
    if (!done() && IsDigit(s[i])) return false;
    *count = i - start;
    *v = x;
    return *count > 0;
  }
  std::string_view word() {
    size_t start = i;
    while (!done() && IsAlpha(s[i])) ++i;
    return s.substr(start, i - start);
  }
};

int64_t FullYear(int64_t y, size_t digits) {
  // One or two digits: 0 to 29 become 2000 to 2029, 30 to 99 become 1930 to 1999; "24" is 2024,
  // "45" is 1945 and "5" is 2005.
  if (digits <= 2) return y < 30 ? 2000 + y : 1900 + y;
  return y;
}

// Years from 1: Date/Time Extended reaches back to 0001-01-01 (Date/Time itself starts at
// the year 100, see InDateTimeRange).
bool ValidDate(int64_t y, int64_t m, int64_t d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
         d <= static_cast<int64_t>(DaysInMonth(y, static_cast<unsigned>(m)));
}

// Date forms: 2024-03-05, 2024/03/05, 3/5/2024, 3-5-24, 5-Mar-2024, 5 March 2024,
// March 5, 2024, Tue, March 5, 2024.
bool ScanDate(Scanner* sc, int64_t* y, int64_t* m, int64_t* d) {
  // The cursor is put back only where the text may still be a time: a separator that is not a
  // date's ("13:45" stops at ':'), or a space not followed by a month name ("1 PM").
  size_t save = sc->i;
  if (IsAlpha(sc->peek())) {
    std::string_view w = sc->word();
    if (IsWeekday(w)) {
      if (sc->peek() == ',') ++sc->i;
      sc->spaces();
      w = sc->word();
    }
    int month = MonthFromName(w);
    if (month == 0) return false;
    if (sc->peek() == '.') ++sc->i;
    sc->spaces();
    if (sc->peek() == '-') ++sc->i;
    int64_t day = 0, year = 0;
    size_t nd = 0, ny = 0;
    if (!sc->number(&day, &nd, 2)) return false;
    if (sc->peek() == ',') ++sc->i;
    if (sc->peek() == '-') ++sc->i;
    sc->spaces();
    // The year may have one, two or four digits; three are refused.
    if (!sc->number(&year, &ny, 4) || ny == 3) return false;
    *y = FullYear(year, ny);
    *m = month;
    *d = day;
    return ValidDate(*y, *m, *d);
  }
  int64_t a = 0, b = 0, c = 0;
  size_t na = 0, nb = 0, nc = 0;
  if (!sc->number(&a, &na, 4)) return false;
  char sep = sc->peek();
  if (sep != '-' && sep != '/' && sep != '.' && sep != ' ') {
    sc->i = save;
    return false;
  }
  ++sc->i;
  if (IsAlpha(sc->peek())) {  // 5-Mar-2024, 5 March 2024
    int month = MonthFromName(sc->word());
    if (month == 0 || na > 2) return false;
    if (sc->peek() == sep || (sep == ' ' && sc->peek() == ' ')) ++sc->i;
    sc->spaces();
    if (!sc->number(&c, &nc, 4) || nc == 3) return false;
    *y = FullYear(c, nc);
    *m = month;
    *d = a;
    return ValidDate(*y, *m, *d);
  }
  if (sep == ' ') {
    sc->i = save;
    return false;
  }
  // The second field has at most two digits and must be followed by the same separator, so
  // "3/5-24" fails.
  if (!sc->number(&b, &nb, 2) || sc->peek() != sep) return false;
  ++sc->i;
  if (!sc->number(&c, &nc, 4)) return false;
  // "2024-03-05" is year, month, day; "3/5/24" is month 3, day 5, year 2024.
  if (na == 4) {  // year first
    if (nc > 2) return false;
    *y = a;
    *m = b;
    *d = c;
  } else {  // month first, as in the United States
    if (na > 2 || nc == 3) return false;
    *y = FullYear(c, nc);
    *m = a;
    *d = b;
  }
  return ValidDate(*y, *m, *d);
}

// Time forms: 13:45, 13:45:30, 13:45:30.250, 1:45 PM, 1 PM, 1:45:30PM.
bool ScanTime(Scanner* sc, double* seconds) {
  int64_t h = 0, mi = 0, s = 0;
  size_t n = 0;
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
      if (sc->peek() == '.' && IsDigit(sc->peek(1))) {
        ++sc->i;
        double scale = 0.1;
        while (IsDigit(sc->peek())) {
          frac += (sc->s[sc->i++] - '0') * scale;
          scale /= 10;
        }
      }
    }
  }
  sc->spaces();
  std::string_view w = sc->word();
  bool pm = false, am = false;
  if (!w.empty()) {
    if (EqualsNoCase(w, "am") || EqualsNoCase(w, "a")) {
      am = true;
    } else if (EqualsNoCase(w, "pm") || EqualsNoCase(w, "p")) {
      pm = true;
    } else {
      return false;
    }
  }
  // "5" alone is not a time; "5 PM" and "5:00" are.
  if (!minutes && !am && !pm) return false;  // a lone number is not a time
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    // 12 AM is hour 0, 12 PM stays 12, 1 PM becomes 13.
    if (h == 12) h = 0;
    if (pm) h += 12;
  }
  if (h > 23 || mi > 59 || s > 59) return false;
  *seconds = static_cast<double>(h * 3600 + mi * 60 + s) + frac;
  return true;
}

// The parts of a date and time, before they become a double.
struct DateParts {
  int64_t day = 0;     // days since 1899-12-30
  double seconds = 0;  // of the day
};

bool ParseDateParts(std::string_view text, DateParts* out) {
  Scanner sc{Trim(text)};
  if (sc.s.empty()) return false;
  // Defaults to 1899-12-30, so a time with no date lands on day 0.
  int64_t y = 1899, m = 12, d = 30;
  double secs = 0;
  if (ScanDate(&sc, &y, &m, &d)) {
    // A 'T' may join date and time, as in "2024-03-05T13:45".
    if (sc.peek() == 'T' || sc.peek() == 't') ++sc.i;
    sc.spaces();
    if (!sc.done() && !ScanTime(&sc, &secs)) return false;
  } else {
    sc.i = 0;
    if (!ScanTime(&sc, &secs)) return false;
  }
  sc.spaces();
  // Any text left over after the date and time makes the whole value fail.
  if (!sc.done()) return false;
  out->day =
      DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kAccessDateOrigin;
  out->seconds = secs;
  return true;
}

bool InDateTimeRange(const DateParts& p) {
  // Only the lower bound is checked; ValidDate already caps the year at 9999.
  return p.day >= DaysFromCivil(100, 1, 1) - kAccessDateOrigin;
}

double ToAccessDate(const DateParts& p) {
  double f = p.seconds / 86400.0;
  // Before day 0 the time is subtracted: 1899-12-29 06:00 is day -1 with a quarter day, stored as
  // -1.25.
  return p.day >= 0 ? static_cast<double>(p.day) + f : static_cast<double>(p.day) - f;
}

DateParts FromAccessDate(double days) {
  DateParts p;
  // The reverse of ToAccessDate: -1.25 gives day -1 and 21600 seconds.
  double whole = std::trunc(days);
  p.day = static_cast<int64_t>(whole);
  p.seconds = std::fabs(days - whole) * 86400.0;
  return p;
}

// The 42 stored bytes of an extended date/time: days since 0001-01-01, seconds of
// the day with seven decimals, and the precision marker.
std::string ExtendedDate(const DateParts& p) {
  int64_t days = p.day + kAccessDateOrigin - DaysFromCivil(1, 1, 1);
  // Ticks are 100-nanosecond units; the clamp keeps a time rounding up near midnight from reaching
  // the next day.
  int64_t ticks = std::llround(p.seconds * 1e7);
  if (ticks >= 864000000000LL) ticks = 864000000000LL - 1;
  char buf[64];
  // 19 digits of days, a colon, 12 digits of whole seconds, 7 of the fraction, then ":7": 41
  // characters, and the NUL added below makes 42.
  std::snprintf(buf, sizeof buf, "%019lld:%012lld%07lld:7", static_cast<long long>(days),
                static_cast<long long>(ticks / 10000000), static_cast<long long>(ticks % 10000000));
  std::string out(buf, 41);
  out.push_back('\0');
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

Status ConvertTextColumn(const ColumnDef& col, std::string_view text, std::string* storage,
                         Value* out) {
  if (col.type() == ColumnType::kText) {
    // Access counts UTF-16 code units against the column size.
    size_t limit = col.length / 2;
    size_t units = text.size();
    // UTF-8 never uses fewer bytes than UTF-16 uses units, so when the byte count fits the units
    // fit and the count below is skipped.
    if (units > limit) {
      units = 0;
      for (size_t i = 0; i < text.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        // Each lead byte counts as one unit and four-byte leads as two (a surrogate pair): "é"
        // three times is 6 bytes but 3 units.
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
      }
    }
    if (units > limit) {
      return Refuse(col, text,
                    "it has " + std::to_string(units) +
                        " characters and the column holds at most " + std::to_string(limit),
                    kTooLong);
    }
  }
  // The caller's text lives as long as the value is used.
  (void)storage;
  *out = Value::Bytes(ValueKind::kText, text);
  return Status::OK();
}

}  // namespace

const char* TypeNameForMessages(const ColumnDef& col) {
  switch (col.type()) {
    case ColumnType::kBoolean:
      return "Yes/No";
    case ColumnType::kByte:
      return "Byte";
    case ColumnType::kInt:
      return "Integer";
    case ColumnType::kLong:
      return col.autonumber() ? "AutoNumber" : "Long Integer";
    case ColumnType::kMoney:
      return "Currency";
    case ColumnType::kFloat:
      return "Single";
    case ColumnType::kDouble:
      return "Double";
    case ColumnType::kDateTime:
      return "Date/Time";
    case ColumnType::kBinary:
      return "Binary";
    case ColumnType::kText:
      return "Text";
    case ColumnType::kOle:
      return "OLE Object";
    case ColumnType::kMemo:
      return "Memo";
    case ColumnType::kGuid:
      return "Replication ID";
    case ColumnType::kNumeric:
      return "Decimal";
    case ColumnType::kBigInt:
      return "Large Number";
    case ColumnType::kExtDateTime:
      return "Date/Time Extended";
    case ColumnType::kComplex:
      return "Attachment or multi-value";
    default:
      return "unknown type";
  }
}

// Unlike the Date/Time Extended path, dates before the year 100 are refused.
bool ParseDateTime(std::string_view text, double* days) {
  DateParts p;
  if (!ParseDateParts(text, &p) || !InDateTimeRange(p)) return false;
  *days = ToAccessDate(p);
  return true;
}

bool ParseGuid(std::string_view text, std::string* raw) {
  std::string_view s = Trim(text);
  // Accepts the 36-character form with or without surrounding braces.
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  if (s.size() != 36) return false;
  uint8_t b[16];
  size_t k = 0;
  for (size_t i = 0; i < s.size();) {
    // Dashes are required at exactly these four places; the rest are 32 hex digits read in pairs,
    // filling all 16 bytes.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return false;
      ++i;
      continue;
    }
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    b[k++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  // Data1, Data2 and Data3 are stored little-endian; the last eight bytes as written.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  raw->resize(16);
  for (int i = 0; i < 16; ++i) (*raw)[i] = static_cast<char>(b[order[i]]);
  return true;
}

Status ConvertText(const ColumnDef& col, std::string_view text, std::string* storage, Value* out) {
  switch (col.type()) {
    case ColumnType::kText:
    case ColumnType::kMemo:
      return ConvertTextColumn(col, text, storage, out);
    case ColumnType::kBoolean: {
      std::string_view t = Trim(text);
      // Words match without regard to case; otherwise any number is read, and only zero (empty
      // digits) is false, so "0.0" is No while "0.4" and "-1" are Yes.
      if (EqualsNoCase(t, "yes") || EqualsNoCase(t, "true") || EqualsNoCase(t, "on")) {
        *out = Value::Boolean(true);
        return Status::OK();
      }
      if (EqualsNoCase(t, "no") || EqualsNoCase(t, "false") || EqualsNoCase(t, "off")) {
        *out = Value::Boolean(false);
        return Status::OK();
      }
      DecimalText d;
      if (!ParseNumber(t, false, &d)) {
        return Refuse(col, text, "it is neither Yes/No, True/False, On/Off nor a number");
      }
      *out = Value::Boolean(!d.digits.empty());
      return Status::OK();
    }
    case ColumnType::kByte:
      return ConvertInteger(col, text, 0, 255, ValueKind::kByte, out);
    case ColumnType::kInt:
      return ConvertInteger(col, text, INT16_MIN, INT16_MAX, ValueKind::kInt, out);
    case ColumnType::kLong:
      return ConvertInteger(col, text, INT32_MIN, INT32_MAX, ValueKind::kLong, out);
    case ColumnType::kBigInt:
      return ConvertInteger(col, text, INT64_MIN, INT64_MAX, ValueKind::kBigInt, out);
    case ColumnType::kComplex:
      return Refuse(col, text, "values of this kind are kept in a hidden table");
    case ColumnType::kMoney: {
      DecimalText d;
      if (!ParseNumber(text, true, &d)) return Refuse(col, text, "it is not an amount of money");
      u128 mag = 0;
      // Currency is scaled by 10^4 and rounded half to even: "$1,234.56789" becomes 12345679. A
      // negative magnitude may reach 2^63, a positive one only INT64_MAX.
      if (!ScaledMagnitude(d, 4, &mag) ||
          mag > static_cast<u128>(INT64_MAX) + (d.negative ? 1 : 0)) {
        return Refuse(col, text, "it is outside the range of Currency", kOverflow);
      }
      *out = Value::Integer(ValueKind::kMoney,
                            d.negative ? static_cast<int64_t>(-mag) : static_cast<int64_t>(mag));
      return Status::OK();
    }
    case ColumnType::kFloat:
    case ColumnType::kDouble: {
      DecimalText d;
      if (!ParseNumber(text, false, &d)) return Refuse(col, text, "it is not a number");
      double v = 0;
      if (!ToDouble(d, &v)) return Refuse(col, text, "it is too large", kOverflow);
      if (col.type() == ColumnType::kFloat) {
        // The value is parsed as a double and checked against the largest float before the
        // narrowing cast.
        if (std::fabs(v) > FLT_MAX) return Refuse(col, text, "it is too large", kOverflow);
        *out = Value::Real(ValueKind::kFloat, static_cast<float>(v));
      } else {
        *out = Value::Real(ValueKind::kDouble, v);
      }
      return Status::OK();
    }
    case ColumnType::kNumeric: {
      DecimalText d;
      if (!ParseNumber(text, false, &d)) return Refuse(col, text, "it is not a number");
      u128 mag = 0;
      u128 limit = 1;
      // A precision of 0 counts as 18. With precision 5 and scale 2, "123.456" becomes 12346,
      // below 100000, while "1234.5" becomes 123450 and is refused.
      int precision = col.precision ? col.precision : 18;
      for (int k = 0; k < precision; ++k) limit *= 10;
      if (!ScaledMagnitude(d, col.scale, &mag) || mag >= limit) {
        return Refuse(col, text,
                      "it has more than " + std::to_string(precision - col.scale) +
                          " digits before the decimal point",
                      kOverflow);
      }
      Decimal dec;
      // A negative value that rounds to zero, such as "-0.001" at scale 2, is stored without its
      // sign.
      dec.negative = d.negative && mag != 0;
      dec.scale = col.scale;
      dec.hi = static_cast<uint64_t>(mag >> 64);
      dec.lo = static_cast<uint64_t>(mag);
      *out = Value::Numeric(dec);
      return Status::OK();
    }
    case ColumnType::kDateTime:
    case ColumnType::kExtDateTime: {
      DateParts p;
      if (!ParseDateParts(text, &p)) return Refuse(col, text, "it is not a date or time");
      if (col.type() == ColumnType::kDateTime && !InDateTimeRange(p)) {
        return Refuse(col, text, "Date/Time holds the years 100 to 9999");
      }
      if (col.type() == ColumnType::kDateTime) {
        *out = Value::Real(ValueKind::kDateTime, ToAccessDate(p));
      } else {
        *storage = ExtendedDate(p);
        *out = Value::Bytes(ValueKind::kUnsupported, *storage);
      }
      return Status::OK();
    }
    case ColumnType::kGuid:
      if (!ParseGuid(text, storage)) {
        return Refuse(col, text, "it is not a GUID such as {12345678-9ABC-DEF0-1234-56789ABCDEF0}");
      }
      *out = Value::Bytes(ValueKind::kGuid, *storage);
      return Status::OK();
    case ColumnType::kBinary:
    case ColumnType::kOle: {
      // Text becomes the bytes of its UTF-16 form, as the engine stores a string in a
      // binary field.
      storage->clear();
      // "abc" becomes 6 bytes, and the Binary limit is checked against that byte count.
      AppendUtf16FromUtf8(text, storage);
      if (col.type() == ColumnType::kBinary && storage->size() > col.length) {
        return Refuse(col, text,
                      "it needs " + std::to_string(storage->size()) +
                          " bytes and the column holds at most " + std::to_string(col.length),
                      kTooLong);
      }
      *out = Value::Bytes(ValueKind::kBinary, *storage);
      return Status::OK();
    }
    default:
      return Status::NotSupported("The column '" + col.name +
                                  "' has a type this engine cannot write (code " +
                                  std::to_string(col.type_code) + ").");
  }
}

Status ConvertValue(const ColumnDef& col, const Value& in, std::string* storage, Value* out) {
  const ColumnType t = col.type();
  if (in.is_null()) {
    *out = t == ColumnType::kBoolean ? Value::Boolean(false) : Value::Null();
    return Status::OK();
  }
  char buf[64];
  const bool to_text = t == ColumnType::kText || t == ColumnType::kMemo;
  // A value made here as text: a text column keeps it, so it moves into *storage.
  auto via_text = [&](std::string s) {
    if (!to_text) return ConvertText(col, s, storage, out);
    *storage = std::move(s);
    return ConvertText(col, *storage, storage, out);
  };
  switch (in.kind()) {
    case ValueKind::kText:
      return ConvertText(col, in.bytes(), storage, out);
    case ValueKind::kBoolean:
      if (t == ColumnType::kBoolean) {
        *out = in;
        return Status::OK();
      }
      // As a number, True is -1.
      return ConvertText(col,
                         to_text ? (in.as_bool() ? "True" : "False") : (in.as_bool() ? "-1" : "0"),
                         storage, out);
    case ValueKind::kByte:
    case ValueKind::kInt:
    case ValueKind::kLong:
    case ValueKind::kBigInt: {
      auto r = std::to_chars(buf, buf + sizeof buf, in.as_int());
      return via_text(std::string(buf, r.ptr - buf));
    }
    case ValueKind::kMoney: {
      std::string s = FormatMoney(in.as_int());
      return via_text(std::move(s));
    }
    case ValueKind::kNumeric: {
      std::string s = FormatDecimal(in.decimal());
      return via_text(std::move(s));
    }
    case ValueKind::kFloat:
    case ValueKind::kDouble: {
      // NaN and infinities are refused for every column, Double included.
      if (!std::isfinite(in.as_double())) {
        return Refuse(col, "(not a finite number)", "it is not a number");
      }
      if (t == ColumnType::kDouble) {
        *out = Value::Real(ValueKind::kDouble, in.as_double());
        return Status::OK();
      }
      // A Single is printed at float precision, so 0.1f becomes "0.1" rather than its longer
      // double expansion.
      std::to_chars_result r =
          in.kind() == ValueKind::kFloat
              ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(in.as_double()))
              : std::to_chars(buf, buf + sizeof buf, in.as_double());
      return via_text(std::string(buf, r.ptr - buf));
    }
    case ValueKind::kDateTime:
      if (t == ColumnType::kDateTime) {
        *out = in;
        return Status::OK();
      }
      if (t == ColumnType::kExtDateTime) {
        *storage = ExtendedDate(FromAccessDate(in.as_double()));
        *out = Value::Bytes(ValueKind::kUnsupported, *storage);
        return Status::OK();
      }
      if (to_text) {
        std::string s = FormatDateTime(in.as_double());
        s[10] = ' ';
        s.resize(19);
        return via_text(std::move(s));
      }
      break;
    case ValueKind::kGuid:
      if (t == ColumnType::kGuid && in.bytes().size() == 16) {
        *out = in;
        return Status::OK();
      }
      if (to_text) {
        return via_text(FormatGuid(in.bytes()));
      }
      break;
    case ValueKind::kBinary:
      if (t == ColumnType::kBinary || t == ColumnType::kOle) {
        if (t == ColumnType::kBinary && in.bytes().size() > col.length) {
          return Refuse(col, "(" + std::to_string(in.bytes().size()) + " bytes)",
                        "the column holds at most " + std::to_string(col.length) + " bytes",
                        kTooLong);
        }
        *out = in;
        return Status::OK();
      }
      break;
    case ValueKind::kComplex:
      if (t == ColumnType::kComplex) {
        *out = in;
        return Status::OK();
      }
      break;
    case ValueKind::kExtDateTime:
      if (t == ColumnType::kExtDateTime) {
        storage->clear();
        EncodeExtDate(in.as_int(), storage);
        *out = Value::Bytes(ValueKind::kUnsupported, *storage);
        return Status::OK();
      }
      if (t == ColumnType::kDateTime) {
        *out = Value::Real(ValueKind::kDateTime, DateDoubleFromExtTicks(in.as_int()));
        return Status::OK();
      }
      if (to_text) {
        // Ticks are 10^7 per second, so the seven decimals are shown only when the time is not a
        // whole second.
        std::string s = FormatExtDateTime(in.as_int(), in.as_int() % 10000000 != 0 ? 7 : 0);
        s[10] = ' ';
        return via_text(std::move(s));
      }
      break;
    case ValueKind::kUnsupported:
      // Only 42-byte values, the length ExtendedDate produces, pass as stored extended dates.
      if (t == ColumnType::kExtDateTime && in.bytes().size() == 42) {
        *out = in;
        return Status::OK();
      }
      break;
    default:
      break;
  }
  // Reached by every pairing of value kind and column type not handled above.
  return Status::InvalidArgument("A value of another type cannot be stored in the column '" +
                                     col.name + "' (" + TypeNameForMessages(col) + ").",
                                 kTypeMismatch);
}

}  // namespace jet::write

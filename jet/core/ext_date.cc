// Copyright 2026 Harrowfen. All rights reserved.

#include "core/ext_date.h"

#include <cmath>

#include "core/civil_date.h"

namespace jet {

namespace {

// 0001-01-01 to 1970-01-01 and to 1899-12-30 (the Date/Time epoch).
constexpr int64_t kDaysTo1970 = -DaysFromCivil(1, 1, 1);
constexpr int64_t kDaysTo1899 = kAccessDateOrigin - DaysFromCivil(1, 1, 1);
static_assert(kDaysTo1970 == 719162 && kDaysTo1899 == 693593);

bool Digits(std::string_view s, size_t at, size_t n, int64_t* v) {
  int64_t r = 0;
  for (size_t k = at; k < at + n; ++k) {
    char c = s[k];
    if (c < '0' || c > '9') return false;
    r = r * 10 + (c - '0');
  }
  *v = r;
  return true;
}

void PutDigits(int64_t v, size_t n, std::string* out) {
  size_t at = out->size();
  out->append(n, '0');
  for (size_t k = n; k > 0 && v > 0; --k) {
    (*out)[at + k - 1] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

}  // namespace

bool DecodeExtDate(std::string_view s, int64_t* ticks) {
  if (s.size() < 39) return false;
  int64_t days = 0, seconds = 0, fraction = 0;
  // 19 digits hold more than the 3,652,059 days there are: anything larger is not a date.
  if (!Digits(s, 0, 19, &days) || s[19] != ':' || !Digits(s, 20, 12, &seconds) ||
      !Digits(s, 32, 7, &fraction)) {
    return false;
  }
  if (days > kExtTicksMax / kExtTicksPerDay || seconds >= 86400) return false;
  *ticks = days * kExtTicksPerDay + seconds * kExtTicksPerSecond + fraction;
  return true;
}

void EncodeExtDate(int64_t ticks, std::string* out) {
  if (ticks < 0) ticks = 0;
  PutDigits(ticks / kExtTicksPerDay, 19, out);
  out->push_back(':');
  PutDigits(ticks % kExtTicksPerDay / kExtTicksPerSecond, 12, out);
  PutDigits(ticks % kExtTicksPerSecond, 7, out);
  out->append(":7", 2);
  out->push_back('\0');
}

int64_t ExtDaysFromCivil(int64_t y, unsigned m, unsigned d) {
  return DaysFromCivil(y, m, d) + kDaysTo1970;
}

void ExtCivilFromDays(int64_t days, int64_t* y, unsigned* m, unsigned* d) {
  CivilFromDays(days - kDaysTo1970, y, m, d);
}

int64_t ExtTicksFromDateDouble(double days) {
  double whole = std::trunc(days);
  int64_t day = static_cast<int64_t>(whole) + kDaysTo1899;
  int64_t ms = std::llround(std::fabs(days - whole) * 86400000.0);
  return day * kExtTicksPerDay + ms * 10000;
}

double DateDoubleFromExtTicks(int64_t ticks) {
  int64_t day = ticks / kExtTicksPerDay - kDaysTo1899;
  double time = static_cast<double>(ticks % kExtTicksPerDay) / static_cast<double>(kExtTicksPerDay);
  // Before the epoch the time of day still counts forwards from the day's start.
  return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

}  // namespace jet

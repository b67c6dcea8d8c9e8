// Copyright 2026 Harrowfen. All rights reserved.
//
// Calendar dates as day counts, in the proleptic Gregorian calendar (the one Access
// extends back before 1582). Access stores a date as days since 1899-12-30; these count
// from 1970-01-01 and kAccessDateOrigin converts between the two.

#ifndef TABLOQUILL_JET_CORE_CIVIL_DATE_H_
#define TABLOQUILL_JET_CORE_CIVIL_DATE_H_

#include <cstdint>

namespace jet {

// Days since 1970-01-01 of year y, month m (1-12), day d (1-31).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The civil date `days` days after 1970-01-01 (before it when negative).
constexpr void CivilFromDays(int64_t days, int64_t* y, unsigned* m, unsigned* d) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

// Access's day 0, 1899-12-30, as days since 1970-01-01.
inline constexpr int64_t kAccessDateOrigin = DaysFromCivil(1899, 12, 30);
static_assert(kAccessDateOrigin == -25569);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_CIVIL_DATE_H_

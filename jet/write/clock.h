// Copyright 2026 Harrowfen. All rights reserved.
//
// The current time as Access stores it: local wall-clock time as days since 1899-12-30.

#ifndef TABLOQUILL_JET_WRITE_CLOCK_H_
#define TABLOQUILL_JET_WRITE_CLOCK_H_

#include <ctime>

namespace jet::write {

// Whole seconds, as Access shows them.
inline double AccessDateNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // Days from 1899-12-30 to the local date, by the civil-from-days rule.
  int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days_since_1970 = static_cast<long>(era) * 146097 + doe - 719468;
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  return static_cast<double>(days_since_1970 + 25569) + seconds / 86400.0;
}

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_CLOCK_H_

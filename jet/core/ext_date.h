// Copyright 2026 Harrowfen. All rights reserved.
//
// "Date/Time Extended" values (Access 2019 and later): 42 ASCII bytes, 19 digits of days
// since 0001-01-01, ':', 12 digits of seconds into the day, 7 digits of 100-nanosecond
// units, then ':', '7' and a zero byte. The engine carries them as 100-ns ticks since
// 0001-01-01 00:00:00 (ValueKind::kExtDateTime).

#ifndef TABLOQUILL_JET_CORE_EXT_DATE_H_
#define TABLOQUILL_JET_CORE_EXT_DATE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace jet {

inline constexpr size_t kExtDateSize = 42;
inline constexpr int64_t kExtTicksPerSecond = 10000000;
inline constexpr int64_t kExtTicksPerDay = 86400 * kExtTicksPerSecond;
// Ticks of 9999-12-31 23:59:59.9999999, the last value Access accepts.
inline constexpr int64_t kExtTicksMax = 3652059 * kExtTicksPerDay - 1;

// False when the bytes are not a stored value.
bool DecodeExtDate(std::string_view stored, int64_t* ticks);
// Appends the 42 stored bytes of ticks (0..kExtTicksMax) to *out.
void EncodeExtDate(int64_t ticks, std::string* out);

// Days since 0001-01-01 of a civil date, and back (proleptic Gregorian).
int64_t ExtDaysFromCivil(int64_t y, unsigned m, unsigned d);
void ExtCivilFromDays(int64_t days, int64_t* y, unsigned* m, unsigned* d);

// Ticks of an Access Date/Time double (days since 1899-12-30, time of day counted forwards
// before that date), rounded to the millisecond as Access keeps them; and back.
int64_t ExtTicksFromDateDouble(double days);
double DateDoubleFromExtTicks(int64_t ticks);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_EXT_DATE_H_

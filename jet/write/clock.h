// Copyright 2026 Harrowfen. All rights reserved.
//
// The current time as Access stores it: local wall-clock time as days since 1899-12-30.

#ifndef TABLOQUILL_JET_WRITE_CLOCK_H_
#define TABLOQUILL_JET_WRITE_CLOCK_H_

#include <cstdint>

#include "core/civil_date.h"
#include "jet/env.h"

namespace jet::write {

// The local time of env's clock, in whole seconds, as Access shows them.
inline double AccessDateNow(Env* env) {
  const int64_t seconds = env->LocalSecondsNow();
  int64_t days = seconds / 86400;
  if (seconds % 86400 < 0) --days;
  const int64_t of_day = seconds - days * 86400;
  return static_cast<double>(days - kAccessDateOrigin) + static_cast<double>(of_day) / 86400.0;
}

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_CLOCK_H_

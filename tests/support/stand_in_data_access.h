// Copyright 2026 Harrowfen. All rights reserved.
//
// StandInDataAccess: data access for window tests about everything but the database: the
// provider is there, an existing file lists no tables, a missing one lists nothing. Tests
// that open a database use the engine's data access on a real file instead.

#ifndef TABLOQUILL_TESTS_STAND_IN_DATA_ACCESS_H_
#define TABLOQUILL_TESTS_STAND_IN_DATA_ACCESS_H_

#include "app/window_flow.h"

namespace tq {

DataAccess StandInDataAccess();

}  // namespace tq

#endif  // TABLOQUILL_TESTS_STAND_IN_DATA_ACCESS_H_

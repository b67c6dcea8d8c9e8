// Copyright 2026 Harrowfen. All rights reserved.
//
// Access's name rules belong to the engine (jet/names.h), which checks every name before
// it writes; statements reach them here under the parser's namespace.

#ifndef TABLOQUILL_JET_SQL_NAMES_H_
#define TABLOQUILL_JET_SQL_NAMES_H_

#include "jet/names.h"

namespace jet::sql {

using ::jet::kErrInvalidName;
using ::jet::NameKind;
using ::jet::ValidateAccessName;

}  // namespace jet::sql

#endif  // TABLOQUILL_JET_SQL_NAMES_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Builds a new, empty database file in memory: the header page, the global usage map,
// the system tables with their usage maps, catalogue rows, permission rows and index
// pages. The layout follows the minimal database the Jet engine itself creates.

#ifndef TABLOQUILL_JET_WRITE_NEW_DATABASE_H_
#define TABLOQUILL_JET_WRITE_NEW_DATABASE_H_

#include <string>

#include "jet/create.h"
#include "jet/status.h"

namespace jet::write {

// The whole file for `options` (format, password, creation time `now`).
Status BuildNewDatabase(const NewDatabaseOptions& options, double now, std::string* file);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_NEW_DATABASE_H_

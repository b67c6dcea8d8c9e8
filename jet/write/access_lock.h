// Copyright 2026 Harrowfen. All rights reserved.
//
// Access's lock file: "name.ldb" beside "name.mdb", "name.laccdb" beside
// "name.accdb". Access keeps it open (and byte-range locked) while the database is
// open; one left behind by a program that ended is harmless. "In use" here means
// another process has it open, or holds a byte-range lock on it (how a Windows user
// reaching the file through a share shows up on this side).

#ifndef TABLOQUILL_JET_WRITE_ACCESS_LOCK_H_
#define TABLOQUILL_JET_WRITE_ACCESS_LOCK_H_

#include <string>

#include "jet/env.h"
#include "jet/status.h"

namespace jet::write {

// The lock file Access would keep for database_path.
std::string AccessLockFilePath(const std::string& database_path);

// OK when no lock file exists or nobody holds it; Locked, with a message saying what
// to do, when it is in use.
Status CheckAccessLockFile(Env* env, const std::string& database_path);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_ACCESS_LOCK_H_

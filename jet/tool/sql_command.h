// Copyright 2026 Harrowfen. All rights reserved.
//
// `jetdb sql [--password P] [--transaction] FILE STATEMENT...`: runs each statement in order
// through the statement session the import uses. A SELECT prints its rows as JSON arrays,
// one per line. With --transaction the statements run in one transaction: all of them are
// stored, or (when one fails) none.

#ifndef TABLOQUILL_JET_TOOL_SQL_COMMAND_H_
#define TABLOQUILL_JET_TOOL_SQL_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

#include "jet/session.h"

namespace jetdb {

// One result row as a JSON array on one line (no line break at the end).
std::string RowAsJson(const std::vector<jet::ResultCell>& row);

// Runs the command on its arguments (after "sql"). Returns 0 when every statement ran,
// 1 at the first failure (its error printed to err), 2 for a usage error.
int RunSqlCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace jetdb

#endif  // TABLOQUILL_JET_TOOL_SQL_COMMAND_H_

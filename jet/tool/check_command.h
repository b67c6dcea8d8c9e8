// Copyright 2026 Harrowfen. All rights reserved.
//
// jetdb check [--password P] [--after-crash] FILE: the structural check from the command
// line. --after-crash lets pass the one insert per table a stopped writer left under way.

#ifndef TABLOQUILL_JET_TOOL_CHECK_COMMAND_H_
#define TABLOQUILL_JET_TOOL_CHECK_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

namespace jetdb {

// Runs the check with the arguments after "check". Prints one summary line (and the parts
// not fully checked) to out. Returns 0 when the file holds, 2 with the first fault and its
// page when it does not, 1 when it cannot be checked (usage, missing file, encryption,
// password), with the reason on err.
int RunCheckCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace jetdb

#endif  // TABLOQUILL_JET_TOOL_CHECK_COMMAND_H_

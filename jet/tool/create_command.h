// Copyright 2026 Harrowfen. All rights reserved.
//
// jetdb create [--password P] FILE: a new empty database, Jet 4 for .mdb and ACE for
// .accdb, chosen by the file's extension.

#ifndef TABLOQUILL_JET_TOOL_CREATE_COMMAND_H_
#define TABLOQUILL_JET_TOOL_CREATE_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

namespace jetdb {

// Runs the command with the arguments after "create". Returns 0 when the file was made,
// 1 with the reason on err otherwise (usage, existing file, unknown extension, password).
int RunCreateCommand(const std::vector<std::string>& args, std::FILE* err);

}  // namespace jetdb

#endif  // TABLOQUILL_JET_TOOL_CREATE_COMMAND_H_

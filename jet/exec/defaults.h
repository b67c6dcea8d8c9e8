// Copyright 2026 Harrowfen. All rights reserved.
//
// Default values: a column an INSERT's column list leaves out takes the value of its
// DefaultValue property (an expression, such as 0, "none" or Date()), as in Access.

#ifndef TABLOQUILL_JET_EXEC_DEFAULTS_H_
#define TABLOQUILL_JET_EXEC_DEFAULTS_H_

#include <string>
#include <vector>

#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace jet {

// For each column not `listed` that has a default value, puts the default's text in
// (*row)[i] (kept in *texts); the writer converts it as any text. Errors name the column.
Status ApplyDefaults(const TableDef& table, const std::vector<bool>& listed,
                     std::vector<Value>* row, std::vector<std::string>* texts);

}  // namespace jet

#endif  // TABLOQUILL_JET_EXEC_DEFAULTS_H_

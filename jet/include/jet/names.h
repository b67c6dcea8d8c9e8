// Copyright 2026 Harrowfen. All rights reserved.
//
// Access's rules for the names of tables, columns and indexes. The parser takes quoted
// names literally; the engine checks every name it is about to store with this before it
// changes anything, so a name Access would refuse never reaches a file.

#ifndef TABLOQUILL_JET_NAMES_H_
#define TABLOQUILL_JET_NAMES_H_

#include <cstdint>
#include <string_view>

#include "jet/status.h"

namespace jet {

enum class NameKind : uint8_t { kTable, kColumn, kIndex };

// Error number of a refused name (Jet's "not a valid name").
inline constexpr int kErrInvalidName = 3125;

// Returns OK when `name` (UTF-8) is a name Access accepts for an object of `kind`, else an
// InvalidArgument status (number kErrInvalidName) whose message names the name and the
// rule it breaks. The rules, as Access documents them for desktop databases:
//   - 1 to 64 characters, counted as Access stores them (UTF-16 code units);
//   - no leading space;
//   - no control characters (codes 0 to 31);
//   - none of the characters . ! ` [ ]
// The text must also be well-formed UTF-8. Everything else is allowed, including commas,
// a leading "=", double quotes (refused only in Access projects, which are not databases
// of this kind) and trailing spaces.
Status ValidateAccessName(std::string_view name, NameKind kind);

}  // namespace jet

#endif  // TABLOQUILL_JET_NAMES_H_

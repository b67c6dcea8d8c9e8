// Copyright 2026 Harrowfen. All rights reserved.
//
// The UTF-8 helpers live in the engine's core, which the name rules also use; the parser
// keeps reaching them under its own namespace.

#ifndef TABLOQUILL_JET_SQL_UTF8_H_
#define TABLOQUILL_JET_SQL_UTF8_H_

#include "core/utf8.h"

namespace jet::sql {

using ::jet::CharacterPosition;
using ::jet::FindInvalidUtf8;
using ::jet::Utf16Length;
using ::jet::Utf8Prefix;
using ::jet::Utf8SequenceLength;

}  // namespace jet::sql

#endif  // TABLOQUILL_JET_SQL_UTF8_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// The "dump" command: a database as JSON, in the shape of the corpus's expected dumps.

#ifndef TABLOQUILL_JET_TOOL_DUMP_H_
#define TABLOQUILL_JET_TOOL_DUMP_H_

#include <string>

#include "jet/database.h"

namespace jetdb {

struct DumpOptions {
  std::string password;
  bool has_password = false;
  bool rows = true;
};

// Opens path and writes its JSON dump to *out.
jet::Status DumpDatabase(const std::string& path, const DumpOptions& options, std::string* out);

// Appends one value in the dump's notation.
class JsonWriter;
void WriteValue(const jet::Value& value, JsonWriter* w);

}  // namespace jetdb

#endif  // TABLOQUILL_JET_TOOL_DUMP_H_

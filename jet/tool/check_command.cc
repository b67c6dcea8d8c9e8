// Copyright 2026 Harrowfen. All rights reserved.

#include "check_command.h"

#include "jet/check.h"

namespace jetdb {

int RunCheckCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  jet::CheckOptions options;
  std::string file;
  // Options and the file may come in any order; a second file argument or any unknown argument
  // starting with "-" ends in the usage message.
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // A trailing "--password" with no value fails this test and falls through to the "-" branch,
    // giving usage.
    if (arg == "--password" && k + 1 < args.size()) {
      options.password = args[++k];
    } else if (arg.rfind("--password=", 0) == 0) {
      // rfind(..., 0) == 0 tests for the prefix; 11 is the length of "--password=".
      options.password = arg.substr(11);
    } else if (arg == "--after-crash") {
      options.allow_interrupted_insert = true;
    } else if ((!arg.empty() && arg[0] == '-') || !file.empty()) {
      std::fprintf(err, "usage: jetdb check [--password P] [--after-crash] FILE\n");
      return 1;
    } else {
      file = arg;
    }
  }
  if (file.empty()) {
    std::fprintf(err, "usage: jetdb check [--password P] [--after-crash] FILE\n");
    return 1;
  }
  jet::CheckReport report;
  jet::Status s = jet::CheckFile(file, options, &report);
  if (!s.ok()) {
    std::fprintf(err, "jetdb: %s: %s\n", file.c_str(), s.ToString().c_str());
    return 1;
  }
  std::fprintf(out, "%s: %s\n", file.c_str(), report.Summary().c_str());
  for (const auto& note : report.unchecked)
    std::fprintf(out, "  not fully checked: %s\n", note.c_str());
  // 2 means the file was checked and found faulty, which is distinct from 1, where no check could
  // run.
  return report.ok() ? 0 : 2;
}

}  // namespace jetdb

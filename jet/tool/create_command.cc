// Copyright 2026 Harrowfen. All rights reserved.

#include "create_command.h"

#include "jet/create.h"

namespace jetdb {

int RunCreateCommand(const std::vector<std::string>& args, std::FILE* err) {
  jet::NewDatabaseOptions options;
  std::string file;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--password" && k + 1 < args.size()) {
      options.password = args[++k];
    } else if (arg.rfind("--password=", 0) == 0) {
      options.password = arg.substr(11);
    } else if ((!arg.empty() && arg[0] == '-') || !file.empty()) {
      file.clear();
      break;
    } else {
      file = arg;
    }
  }
  if (file.empty()) {
    std::fprintf(err, "usage: jetdb create [--password P] FILE\n");
    return 1;
  }
  // The format comes from the path's extension; CreateDatabase runs only when that succeeds, so an
  // unknown extension is reported with no file made.
  jet::Status s = jet::FormatForPath(file, &options.format);
  if (s.ok()) s = jet::CreateDatabase(file, options);
  if (!s.ok()) {
    std::fprintf(err, "jetdb: %s: %s\n", file.c_str(), s.ToString().c_str());
    return 1;
  }
  return 0;
}

}  // namespace jetdb

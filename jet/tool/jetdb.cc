// Copyright 2026 Harrowfen. All rights reserved.
//
// jetdb: a command-line window onto the engine.
//
//   jetdb dump [--password P] [--no-rows] FILE
//   jetdb sql [--password P] [--transaction] FILE STATEMENT...
//   jetdb create [--password P] FILE
//   jetdb check [--password P] [--after-crash] FILE
//   jetdb --help | -h | --version

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check_command.h"
#include "create_command.h"
#include "dump.h"
#include "sql_command.h"

namespace {

#ifndef TQ_VERSION
// Builds that define no version still compile, and --version then prints this word.
#define TQ_VERSION "unknown"
#endif

// Writes the same text to either stream: standard output when help was asked for, standard error
// from Usage.
void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: jetdb dump [--password P] [--no-rows] FILE\n"
               "       jetdb sql [--password P] [--transaction] FILE STATEMENT...\n"
               "       jetdb create [--password P] FILE\n"
               "       jetdb check [--password P] [--after-crash] FILE\n"
               "  dump   print the database's user tables, columns, indexes and rows as JSON\n"
               "  sql    run each statement in order; a SELECT prints its rows, one JSON array\n"
               "         a line; --transaction stores all of them or, when one fails, none\n"
               "  create make a new empty database: Jet 4 for .mdb, ACE for .accdb\n"
               "  check  check the file's structure: page kinds, usage maps, row counts, long\n"
               "         values, every index against its table; exit 0 when it holds, 2 with\n"
               "         the first fault and its page when it does not\n"
               "       jetdb --help | -h    print this text\n"
               "       jetdb --version      print the version\n");
}

// A command line that asks for nothing the tool can do: the usage on standard error.
int Usage() {
  // Exit status 1 marks a command line the tool cannot act on, the same status a failed dump
  // returns.
  PrintUsage(stderr);
  return 1;
}

}  // namespace

// Help and version are checked first, then the sql, create and check commands, which each get
// every argument after the command word; whatever remains must be dump.
int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("jetdb %s\n", TQ_VERSION);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "sql") == 0) {
    return jetdb::RunSqlCommand(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
  }
  if (argc >= 2 && std::strcmp(argv[1], "create") == 0) {
    return jetdb::RunCreateCommand(std::vector<std::string>(argv + 2, argv + argc), stderr);
  }
  if (argc >= 2 && std::strcmp(argv[1], "check") == 0) {
    return jetdb::RunCheckCommand(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
  }
  if (argc < 2 || std::strcmp(argv[1], "dump") != 0) return Usage();
  jetdb::DumpOptions options;
  std::string file;
  // A second file name, or any other word starting with '-', ends in the usage text.
  for (int k = 2; k < argc; ++k) {
    std::string arg = argv[k];
    // A bare --password takes the next word as its value; as the last word it has none, falls
    // through to the dash test below and prints the usage.
    if (arg == "--password" && k + 1 < argc) {
      options.password = argv[++k];
      options.has_password = true;
    } else if (arg.rfind("--password=", 0) == 0) {
      // Eleven is the length of "--password=", so "--password=abc" yields "abc", and "--password="
      // yields an empty password that is still marked as given.
      options.password = arg.substr(11);
      options.has_password = true;
    } else if (arg == "--no-rows") {
      options.rows = false;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (file.empty()) {
      file = arg;
    } else {
      return Usage();
    }
  }
  // A command line naming no file at all, as in "jetdb dump --no-rows", is also a usage error.
  if (file.empty()) return Usage();
  std::string out;
  // The whole dump is built in memory first, so a failure prints only the error and no partial
  // JSON.
  jet::Status s = jetdb::DumpDatabase(file, options, &out);
  if (!s.ok()) {
    std::fprintf(stderr, "jetdb: %s: %s\n", file.c_str(), s.ToString().c_str());
    return 1;
  }
  // Written as one block of out.size() bytes, with no line break added.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// Copyright 2026 Harrowfen. All rights reserved.
//
// The command-line front end of the import run: the same run the import window starts, with
// the window's default options, for batch use and for measuring.
//
//   tabloquill-import --db FILE [--password P] [--append TABLE] [--ignore-first-line]
//                     [--separator comma|comma-space|TEXT] [--prefix TEXT | --filename-tables]
//                     [--quoted] [--detect-types] [--progress | --progress-every-row] [--sync]
//                     FILE...
//   tabloquill-import --help | -h | --version

#ifndef TABLOQUILL_IMPORT_CLI_IMPORT_COMMAND_H_
#define TABLOQUILL_IMPORT_CLI_IMPORT_COMMAND_H_

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "options/import_options.h"

namespace tq {

// Exit statuses of the command.
inline constexpr int kExitAllStored = 0;      // every data line of every file was stored
inline constexpr int kExitNotStarted = 1;     // no database, it did not open, no such table...
inline constexpr int kExitUsage = 2;          // the command line could not be followed
inline constexpr int kExitRowsNotStored = 3;  // the run finished, but not every line is stored

struct ImportCommand {
  QString database;
  std::optional<QString> password;  // "-" means: read it from standard input
  ImportOptions options;            // the window's defaults, changed by the flags
  QStringList files;
  bool progress = false;          // print the rows stored so far as the run goes
  bool progressEveryRow = false;  // ... after every row stored
  bool help = false;              // print the usage and stop
  bool version = false;           // print the version and stop
  bool sync = false;              // flush each commit to the disk (fsync)
};

// Reads the arguments (without the program name). On a usage error returns false with a
// one-line explanation in `error`.
bool ParseImportCommand(const QStringList& arguments, ImportCommand* command, QString* error);

// The usage text, several lines.
QString ImportCommandUsage();

// Runs the import: messages and the final figures go to `out`, errors before the run to
// `err`; `in` supplies the password for "--password -". Returns one of the exit statuses
// above. --help and --version print to `out` and return kExitAllStored.
int RunImportCommand(const QStringList& arguments, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_CLI_IMPORT_COMMAND_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// The command-line front end of the import run: the same run the import window starts, with
// the window's default options, for batch use and for measuring.
//
//   tabloquill-import --db FILE [--password P] [--append TABLE] [--ignore-first-line]
//                     [--separator comma|comma-space|TEXT] [--prefix TEXT | --filename-tables]
//                     [--progress | --progress-every-row] [--sync] FILE...

#ifndef TABLOQUILL_IMPORT_CLI_IMPORT_COMMAND_H_
#define TABLOQUILL_IMPORT_CLI_IMPORT_COMMAND_H_

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "options/import_options.h"

namespace tq {

struct ImportCommand {
  QString database;
  std::optional<QString> password;  // "-" means: read it from standard input
  ImportOptions options;            // the window's defaults, changed by the flags
  QStringList files;
  bool progress = false;          // print the rows stored so far as the run goes
  bool progressEveryRow = false;  // ... after every row stored
  bool sync = false;              // flush each commit to the disk (fsync)
};

// Reads the arguments (without the program name). On a usage error returns false with a
// one-line explanation in `error`.
bool ParseImportCommand(const QStringList& arguments, ImportCommand* command, QString* error);

// The usage text, several lines.
QString ImportCommandUsage();

// Runs the import: messages and the final figures go to `out`, errors before the run to
// `err`; `in` supplies the password for "--password -". Returns the exit status: 0 when the
// run ended with "Done.", 1 otherwise, 2 for a usage error.
int RunImportCommand(const QStringList& arguments, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_CLI_IMPORT_COMMAND_H_

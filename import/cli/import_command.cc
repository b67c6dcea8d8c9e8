// Copyright 2026 Harrowfen. All rights reserved.

#include "import/cli/import_command.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "db/ado_error.h"
#include "db/component.h"
#include "import/batch_hosts.h"
#include "import/import_run.h"

#ifndef TQ_VERSION
// Used when the build defines no version; --version then prints "tabloquill-import unknown".
#define TQ_VERSION "unknown"
#endif

namespace tq {

namespace {

// The value after a flag, or an error when the arguments end.
bool TakeValue(const QStringList& arguments, qsizetype* i, QString* value, QString* error) {
  // `*i` is the flag's index. Example: for ["--db"], i=0 and size 1, so there is no value. On
  // success `*i` moves onto the value, and the caller's ++i steps past it.
  if (*i + 1 >= arguments.size()) {
    *error = QStringLiteral("%1 needs a value").arg(arguments[*i]);
    return false;
  }
  *value = arguments[++*i];
  return true;
}

// One line from `in` without its line break; empty at end of input.
QString ReadLine(std::FILE* in) {
  QByteArray bytes;
  // Reads one byte at a time up to '\n' or the end of input. An empty line and an immediate end of
  // input both give an empty string.
  for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) bytes.append(char(c));
  // Drops a trailing '\r', so a password typed with a CRLF line ending reads the same as one
  // ending in LF.
  if (bytes.endsWith('\r')) bytes.chop(1);
  return QString::fromUtf8(bytes);
}

// Flushes after each line, so output shows at once even when the stream is buffered, such as a
// pipe.
void Print(std::FILE* to, const QString& text) {
  std::fprintf(to, "%s\n", text.toUtf8().constData());
  std::fflush(to);
}

// Prints the rows stored so far whenever the run reports progress. A count is printed only
// after the inserts it counts have returned, so a caller may hold the run to it even when
// the process dies right after.
class PrintedProgress : public ProgressHost {
 public:
  PrintedProgress(std::FILE* out, bool every_row) : out_(out), every_row_(every_row) {}
  void Begin(int) override {}
  // The trailing double argument is ignored. Only the file position and the row count are printed.
  void Update(int file_index, int file_count, long long rows_done, double) override {
    std::fprintf(out_, "progress: file %d of %d, %lld rows stored\n", file_index, file_count,
                 rows_done);
    std::fflush(out_);
  }
  // The command never asks the run to stop; Begin and End do nothing.
  bool CancelRequested() const override { return false; }
  void End() override {}
  // True only for --progress-every-row.
  bool WantsEveryRow() const override { return every_row_; }

 private:
  std::FILE* out_;
  bool every_row_;
};

}  // namespace

QString ImportCommandUsage() {
  return QStringLiteral(
      "usage: tabloquill-import --db FILE [--password P|-] [--append TABLE] "
      "[--ignore-first-line]\n"
      "                         [--separator comma|comma-space|TEXT] "
      "[--prefix TEXT | --filename-tables]\n"
      "                         [--quoted] [--detect-types] [--progress | --progress-every-row]"
      " [--sync] FILE...\n"
      "Loads each text FILE into a new table of the database (or appends to TABLE).\n"
      "--quoted reads fields enclosed in double quotes as CSV files write them: separators,\n"
      "line breaks and doubled quotes inside the quotes are part of the field.\n"
      "--detect-types gives a new table Number, Date/Time, Yes/No and Long Text columns where\n"
      "every value of the file fits them, instead of text columns only.\n"
      "--password - reads the password from standard input.\n"
      "--progress prints the rows stored so far as the run goes; --progress-every-row prints\n"
      "them after every row stored (slower; for callers that must know exactly what is stored).\n"
      "Rows are stored in groups (one transaction each): a stop loses at most the group under\n"
      "way. --sync flushes each commit to the disk, so it also survives a power cut (slower).\n"
      "--help, -h prints this text; --version prints the version.\n"
      "Exit status: 0 every data line of every file was stored; 1 nothing was imported (no\n"
      "database, it did not open, no such table, the prefix names a listed table); 2 the\n"
      "command line could not be followed; 3 the run finished but some lines were not stored\n"
      "(rows refused, files skipped or unreadable).");
}

// Fills a local `c` and writes `*command` only on success, so after a false return `*command` is
// untouched. Arguments are read left to right, and the first error returns at once, even if --help
// comes later.
bool ParseImportCommand(const QStringList& arguments, ImportCommand* command, QString* error) {
  ImportCommand c;
  bool prefixGiven = false;
  bool fileNameGiven = false;
  bool onlyFiles = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    QString value;
    // Help and version are matched only before "--". After "--", a file named "--help" is a file.
    if (!onlyFiles && (a == QStringLiteral("--help") || a == QStringLiteral("-h"))) {
      c.help = true;
    } else if (!onlyFiles && a == QStringLiteral("--version")) {
      c.version = true;
    } else if (onlyFiles || !a.startsWith(QStringLiteral("--"))) {
      c.files.append(a);
    } else if (a == QStringLiteral("--")) {
      onlyFiles = true;
    } else if (a == QStringLiteral("--db")) {
      if (!TakeValue(arguments, &i, &c.database, error)) return false;
    } else if (a == QStringLiteral("--password")) {
      // Any value is kept, even an empty one. Only "-" is read from standard input later.
      if (!TakeValue(arguments, &i, &value, error)) return false;
      c.password = value;
    } else if (a == QStringLiteral("--append")) {
      if (!TakeValue(arguments, &i, &c.options.appendTargetName, error)) return false;
      c.options.mode = ImportMode::kAppendToExistingTable;
    } else if (a == QStringLiteral("--progress")) {
      c.progress = true;
    } else if (a == QStringLiteral("--progress-every-row")) {
      // Asking for every row also turns progress on, so --progress is not needed with it.
      c.progress = true;
      c.progressEveryRow = true;
    } else if (a == QStringLiteral("--quoted")) {
      c.options.quotedFields = true;
    } else if (a == QStringLiteral("--detect-types")) {
      c.options.detectTypes = true;
    } else if (a == QStringLiteral("--sync")) {
      c.sync = true;
    } else if (a == QStringLiteral("--ignore-first-line")) {
      c.options.ignoreFirstLine = CheckState::kChecked;
    } else if (a == QStringLiteral("--separator")) {
      if (!TakeValue(arguments, &i, &value, error)) return false;
      if (value == QStringLiteral("comma")) {
        c.options.separatorChoice = SeparatorChoice::kComma;
      } else if (value == QStringLiteral("comma-space")) {
        c.options.separatorChoice = SeparatorChoice::kCommaSpace;
      } else {
        c.options.separatorChoice = SeparatorChoice::kOther;
        c.options.otherSeparatorText = value;
      }
    } else if (a == QStringLiteral("--prefix")) {
      // A repeated --prefix keeps the last value.
      if (!TakeValue(arguments, &i, &c.options.tablePrefix, error)) return false;
      c.options.tableNaming = TableNaming::kPrefix;
      prefixGiven = true;
    } else if (a == QStringLiteral("--filename-tables")) {
      c.options.tableNaming = TableNaming::kFileName;
      fileNameGiven = true;
    } else {
      *error = QStringLiteral("unknown option %1").arg(a);
      return false;
    }
  }
  // Help and version skip the checks below, so "--help" alone succeeds without --db or files.
  if (c.help || c.version) {
    *command = std::move(c);  // nothing else is needed
    return true;
  }
  // Checked after the loop, so the two flags clash in either order.
  if (prefixGiven && fileNameGiven) {
    *error = QStringLiteral("--prefix and --filename-tables exclude each other");
    return false;
  }
  if (c.database.isEmpty()) {
    *error = QStringLiteral("--db FILE is required");
    return false;
  }
  if (c.files.isEmpty()) {
    *error = QStringLiteral("no text files given");
    return false;
  }
  *command = std::move(c);
  return true;
}

int RunImportCommand(const QStringList& arguments, std::FILE* in, std::FILE* out, std::FILE* err) {
  ImportCommand command;
  QString error;
  // A usage error prints the reason and then the full usage, both to `err`.
  if (!ParseImportCommand(arguments, &command, &error)) {
    Print(err, QStringLiteral("tabloquill-import: ") + error);
    Print(err, ImportCommandUsage());
    return kExitUsage;
  }
  // When both are given, help wins over version.
  if (command.help) {
    Print(out, ImportCommandUsage());
    return kExitAllStored;
  }
  if (command.version) {
    Print(out, QStringLiteral("tabloquill-import %1").arg(QLatin1String(TQ_VERSION)));
    return kExitAllStored;
  }

  FixedDatabaseSelection selection;
  // Made absolute against the current directory, so messages and the open call see a full path.
  selection.path = QFileInfo(command.database).absoluteFilePath();
  // The password is set only when the flag was given. An argument of exactly "-" reads one line
  // from `in` instead of being used as the password.
  if (command.password)
    selection.password = *command.password == u'-' ? ReadLine(in) : *command.password;

  // The registry, the hosts below and `selection` are locals. The run holds pointers to them and
  // finishes inside this function, before any of them ends.
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  TableListInMemory tables;
  // The table list is read before the run, so a missing database or a bad append target stops with
  // status 1 before anything is written. An AdoError while opening is reported the same way.
  try {
    const std::optional<QStringList> names =
        access_module::GetAccessTables(registry, selection, selection.path);
    if (!names) {
      Print(err, QStringLiteral("tabloquill-import: no database at %1").arg(selection.path));
      return kExitNotStarted;
    }
    tables.items = *names;
  } catch (const ado::AdoError& e) {
    Print(err, QStringLiteral("tabloquill-import: %1").arg(e.description()));
    return kExitNotStarted;
  }
  // The target is matched case-insensitively. Example: "--append orders" against "Orders" at index
  // 2 sets index 2 and the name "Orders", the database's own spelling.
  if (command.options.mode == ImportMode::kAppendToExistingTable) {
    if (!tables.Select(command.options.appendTargetName)) {
      Print(err, QStringLiteral("tabloquill-import: the database has no table named %1")
                     .arg(command.options.appendTargetName));
      return kExitNotStarted;
    }
    command.options.appendTargetIndex = tables.selected;
    command.options.appendTargetName = tables.selectedText();
  }

  FileListOfPaths files;
  // File paths are made absolute the same way as the database path.
  for (const QString& f : command.files) files.paths.append(QFileInfo(f).absoluteFilePath());
  FixedImportOptions options;
  options.options = command.options;
  ConsoleMessageHost messages(out);
  NoInputHost input;
  PlainPointerHost pointer;
  NoYieldHost yield;
  PrintedProgress progress(out, command.progressEveryRow);

  ImportRunHost host;
  host.messages = &messages;
  host.input = &input;
  host.pointer = &pointer;
  host.yield = &yield;
  // The progress host is set only when asked for; otherwise that member stays as ImportRunHost
  // leaves it.
  if (command.progress) host.progress = &progress;
  host.files = &files;
  host.options = &options;
  host.tables = &tables;
  host.database = &selection;
  host.registry = &registry;
  host.applicationTitle = QStringLiteral("Tabloquill");
  host.syncCommits = command.sync;

  // Timing starts here, so listing the tables is not part of the measured time.
  QElapsedTimer clock;
  clock.start();
  ImportRun run(host);
  const ImportRunSummary summary = run.Run();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  // Guards against zero elapsed time. Example: 12000 rows in 2.5 s gives 4800 rows/s, printed as
  // "2.500 s (4800 rows/s)".
  const double rate = seconds > 0 ? static_cast<double>(summary.rowsStored) / seconds : 0.0;
  Print(out, QStringLiteral("imported %1 rows from %2 files in %3 s (%4 rows/s)")
                 .arg(summary.rowsStored)
                 .arg(summary.filesProcessed)
                 .arg(seconds, 0, 'f', 3)
                 .arg(rate, 0, 'f', 0));
  // Goes to `err` in addition to the summary line on `out`.
  if (summary.rowsFailed > 0) {
    // The run goes on past a row that fails (each is reported above), but the command did
    // not do all it was asked: a full database, a value the column refuses, ...
    Print(err,
          QStringLiteral("tabloquill-import: %1 rows could not be stored").arg(summary.rowsFailed));
  }
  // When not every line was stored: no file processed gives 1; otherwise some rows failed or files
  // were skipped, which gives 3.
  if (summary.everyLineStored()) return kExitAllStored;
  // A run stopped by a precondition (the prefix names a listed table) imported nothing.
  if (summary.filesProcessed == 0) return kExitNotStarted;
  return kExitRowsNotStored;
}

}  // namespace tq

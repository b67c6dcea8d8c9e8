// Copyright 2026 Harrowfen. All rights reserved.
//
// Measures the import run end to end: 10 generated files of 100,000 lines with 8 fields each
// (mixed ASCII and accented text) imported with the window's default options, through the
// same run code the window uses and with a host that returns to the event loop as the window
// does. Rows are committed in groups, as in the program.
//
//   import_bench [--password P] [--quoted] [--detect-types] DATABASE [FILES [LINES]]
//
// --quoted writes the names, cities and notes in double quotes (one name in seven holding
// the separator) and reads them with the quotes option; --detect-types turns on the
// detection of column types.
//
// DATABASE is copied to a temporary folder first, so the bench can be pointed at any empty
// database (a new .mdb or .accdb made by `jetdb create`, for instance; with a password, an
// encrypted .accdb). Prints rows per
// second, megabytes of input per second and the peak memory of the process.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "db/component.h"
#include "import/batch_hosts.h"
#include "import/import_run.h"

namespace {

// Returns to the event loop as the window's host does.
class EventLoopYield : public tq::YieldHost {
 public:
  void Yield() override { QCoreApplication::processEvents(); }
};

// Writes `lines` lines of 8 fields after a header line; returns the bytes written.
qint64 WriteFile(const QString& path, int lines, int seed, bool quoted) {
  static const char* const kNames[] = {"Zoë Müller",       "Peter Smith",      "José Núñez",
                                       "Anna Berg",        "François Lefèvre", "Mary Jones",
                                       "Søren Kierkegaard"};
  static const char* const kCities[] = {"Zürich", "Boston", "København", "Leeds", "Málaga"};
  QByteArray text;
  text.reserve(static_cast<qsizetype>(lines) * 96);
  text += "ID, Name, City, Date, Amount, Code, Flag, Note\r\n";
  for (int i = 0; i < lines; ++i) {
    const int n = i + seed;
    text += QByteArray::number(100000 + i);
    text += ", ";
    if (quoted) text += '"';
    text += kNames[n % 7];
    if (quoted) text += n % 7 == 3 ? "\", \"" : "\"";
    text += ", ";
    if (quoted) text += '"';
    text += kCities[n % 5];
    if (quoted) text += '"';
    text += ", 2021-08-";
    text += QByteArray::number(10 + n % 20);
    text += ", ";
    text += QByteArray::number(n % 100000);
    text += '.';
    text += QByteArray::number(n % 100);
    text += ", C";
    text += QByteArray::number(n % 977);
    text += n % 2 ? ", yes" : ", no";
    text += quoted ? ", \"plain note for the row\"\r\n" : ", plain note for the row\r\n";
  }
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return -1;
  return text.size();
}

// Processor time of this process so far (user and system), in seconds: on a shared machine
// it shows what the run costs whatever else is running.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString password;
  bool quoted = false;
  bool detectTypes = false;
  for (;;) {
    if (argc > 2 && std::strcmp(argv[1], "--password") == 0) {
      password = QString::fromLocal8Bit(argv[2]);
      argv += 2;
      argc -= 2;
    } else if (argc > 1 && std::strcmp(argv[1], "--quoted") == 0) {
      quoted = true;
      ++argv;
      --argc;
    } else if (argc > 1 && std::strcmp(argv[1], "--detect-types") == 0) {
      detectTypes = true;
      ++argv;
      --argc;
    } else {
      break;
    }
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: import_bench [--password P] [--quoted] [--detect-types] DATABASE "
                 "[FILES [LINES]]\n");
    return 2;
  }
  const int fileCount = argc > 2 ? std::atoi(argv[2]) : 10;
  const int lineCount = argc > 3 ? std::atoi(argv[3]) : 100000;

  QTemporaryDir dir;
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString database = dir.filePath(QStringLiteral("target.") + QFileInfo(source).suffix());
  if (!QFile::copy(source, database)) {
    std::fprintf(stderr, "cannot copy %s\n", argv[1]);
    return 1;
  }
  QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);

  tq::FileListOfPaths files;
  qint64 inputBytes = 0;
  qint64 largest = 0;
  for (int i = 0; i < fileCount; ++i) {
    const QString path = dir.filePath(QStringLiteral("part%1.txt").arg(i + 1));
    const qint64 bytes = WriteFile(path, lineCount, i * 7919, quoted);
    if (bytes < 0) return 1;
    inputBytes += bytes;
    largest = std::max(largest, bytes);
    files.paths.append(path);
  }
  const long peakBefore = PeakMemoryKb();

  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  tq::FixedDatabaseSelection selection;
  selection.path = database;
  selection.password = password;
  tq::TableListInMemory tables;
  tq::FixedImportOptions options;
  options.options.quotedFields = quoted;
  options.options.detectTypes = detectTypes;
  tq::ConsoleMessageHost messages(stdout);
  tq::NoInputHost input;
  tq::PlainPointerHost pointer;
  EventLoopYield yield;
  tq::ImportRunHost host;
  host.messages = &messages;
  host.input = &input;
  host.pointer = &pointer;
  host.yield = &yield;
  host.files = &files;
  host.options = &options;
  host.tables = &tables;
  host.database = &selection;
  host.registry = &registry;
  host.applicationTitle = QStringLiteral("Tabloquill");

  QElapsedTimer clock;
  clock.start();
  const double cpuBefore = CpuSeconds();
  tq::ImportRun run(host);
  const tq::ImportRunSummary summary = run.Run();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const double cpu = CpuSeconds() - cpuBefore;

  std::printf("import: %lld rows stored, %lld failed, %d files, %.3f s\n", summary.rowsStored,
              summary.rowsFailed, summary.filesProcessed, seconds);
  std::printf("import: %.0f rows/s, %.1f MB/s of input\n", summary.rowsStored / seconds,
              inputBytes / 1e6 / seconds);
  std::printf("import: %.0f rows per processor second (%.3f s of processor time)\n",
              summary.rowsStored / cpu, cpu);
  std::printf("import: peak memory %.1f MB (%.1f MB before the run; largest input file %.1f MB)\n",
              PeakMemoryKb() / 1024.0, peakBefore / 1024.0, largest / 1e6);
  std::printf("import: database file %.1f MB\n", QFileInfo(database).size() / 1e6);
  return summary.done && summary.rowsFailed == 0 ? 0 : 1;
}

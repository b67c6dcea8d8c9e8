// Copyright 2026 Harrowfen. All rights reserved.
//
// Appends many rows to one table of one database in one run, through the import run as the
// command line runs it (append to a chosen table, first line skipped). The text files are
// generated with short lines of 8 fields (about 45 bytes a line), so that the default
// 30,000,000 rows leave the database just under the size limit Access opens (2 GB); ask for
// more rows and the run meets the limit: the rows past it are refused and reported, those
// before it kept.
//
//   append_bench [--password P] [--keep OUT] DATABASE [ROWS [FILES]]
//
// DATABASE (an empty .mdb or .accdb, as `jetdb create` makes) is copied to a temporary
// folder first; --keep copies the result to OUT for a look with `jetdb check` or other
// readers. Prints rows per second, the database's size in pages against the limit, and the
// peak memory of the process beside the largest input file.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "db/component.h"
#include "import/batch_hosts.h"
#include "import/import_run.h"
#include "import/statements.h"

namespace {

// Writes a header line and `lines` lines of 8 short fields, a megabyte at a time so that
// making the files adds nothing to the peak memory measured. Returns the bytes written.
qint64 WriteFile(const QString& path, long long lines, long long first) {
  static const char* const kNames[] = {"Ann", "Bo", "Cem", "Dag", "Eva", "Flo", "Gus"};
  static const char* const kCities[] = {"Oslo", "Rome", "Bern", "Lima", "Riga"};
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return -1;
  QByteArray text = "ID, Name, City, Day, Amount, Code, Flag, Note\r\n";
  qint64 total = 0;
  for (long long i = 0; i < lines; ++i) {
    const long long n = first + i;
    text += QByteArray::number(n);
    text += ", ";
    text += kNames[n % 7];
    text += ", ";
    text += kCities[n % 5];
    text += ", 8-";
    text += QByteArray::number(10 + n % 20);
    text += ", ";
    text += QByteArray::number(n % 1000);
    text += '.';
    text += QByteArray::number(n % 100);
    text += ", C";
    text += QByteArray::number(n % 97);
    text += n % 2 ? ", y, a\r\n" : ", n, b\r\n";
    if (text.size() >= (1 << 20) || i + 1 == lines) {
      if (f.write(text) != text.size()) return -1;
      total += text.size();
      text.clear();
    }
  }
  return total;
}

long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A line of /proc/self/status ("RssAnon", "RssFile") in kilobytes, or -1. The peak resident
// memory counts the pages of the database file the engine maps and has touched (RssFile: the
// operating system's cache, given back under pressure) as well as the process's own memory
// (RssAnon).
long StatusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray prefix = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ')[0].toLong();
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString password;
  QString keep;
  while (argc > 2 && argv[1][0] == '-' && argv[1][1] == '-') {
    if (std::strcmp(argv[1], "--password") == 0) {
      password = QString::fromLocal8Bit(argv[2]);
    } else if (std::strcmp(argv[1], "--keep") == 0) {
      keep = QString::fromLocal8Bit(argv[2]);
    } else {
      break;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: append_bench [--password P] [--keep OUT] DATABASE [ROWS [FILES]]\n");
    return 2;
  }
  const long long rows = argc > 2 ? std::atoll(argv[2]) : 30000000;
  const int fileCount = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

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
  long long first = 1;
  for (int i = 0; i < fileCount; ++i) {
    const long long lines = rows / fileCount + (i < rows % fileCount ? 1 : 0);
    const QString path = dir.filePath(QStringLiteral("part%1.txt").arg(i + 1));
    const qint64 bytes = WriteFile(path, lines, first);
    if (bytes < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    first += lines;
    inputBytes += bytes;
    largest = std::max(largest, bytes);
    files.paths.append(path);
  }

  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  tq::FixedDatabaseSelection selection;
  selection.path = database;
  selection.password = password;
  const QString table = QStringLiteral("Appended");
  try {
    // The table the run appends to, made as the import makes its new tables.
    std::unique_ptr<ado::Connection> connection = registry.CreateConnection();
    connection->Open(ado::BuildAccessConnectionString(database, password));
    connection->Execute(tq::BuildCreateTableStatement(
        table, {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("City"),
                QStringLiteral("Day"), QStringLiteral("Amount"), QStringLiteral("Code"),
                QStringLiteral("Flag"), QStringLiteral("Note")}));
    connection->Close();
  } catch (const ado::AdoError& e) {
    std::fprintf(stderr, "cannot make the table: %s\n", qPrintable(e.description()));
    return 1;
  }
  const long peakBefore = PeakMemoryKb();

  tq::TableListInMemory tables;
  tables.items = {table};
  tables.selected = 0;
  tq::FixedImportOptions options;
  options.options.mode = tq::ImportMode::kAppendToExistingTable;
  options.options.appendTargetIndex = 0;
  options.options.appendTargetName = table;
  options.options.ignoreFirstLine = tq::CheckState::kChecked;
  tq::ConsoleMessageHost messages(stdout);
  tq::NoInputHost input;
  tq::PlainPointerHost pointer;
  tq::NoYieldHost yield;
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

  // Samples the two parts of the resident memory while the run goes.
  std::atomic<bool> running{true};
  long peakAnon = 0, peakFile = 0;
  std::thread sampler([&] {
    while (running) {
      peakAnon = std::max(peakAnon, StatusKb("RssAnon"));
      peakFile = std::max(peakFile, StatusKb("RssFile"));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  QElapsedTimer clock;
  clock.start();
  tq::ImportRun run(host);
  const tq::ImportRunSummary summary = run.Run();
  running = false;
  sampler.join();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

  const qint64 size = QFileInfo(database).size();
  std::printf("append: %lld rows stored, %lld refused, %d files of %.1f MB at most, %.1f s\n",
              summary.rowsStored, summary.rowsFailed, summary.filesProcessed, largest / 1e6,
              seconds);
  std::printf("append: %.0f rows/s, %.1f MB/s of input\n", summary.rowsStored / seconds,
              inputBytes / 1e6 / seconds);
  std::printf("append: database file %lld bytes, %lld pages of 4 KB (the limit: 524288)\n",
              static_cast<long long>(size), static_cast<long long>(size / 4096));
  std::printf(
      "append: peak memory %.1f MB (%.1f MB before the run; 3 x the largest file + 64 MB "
      "= %.1f MB)\n",
      PeakMemoryKb() / 1024.0, peakBefore / 1024.0, (3.0 * largest) / (1 << 20) + 64);
  std::printf("append: of it at most %.1f MB the process's own memory, %.1f MB mapped file\n",
              peakAnon / 1024.0, peakFile / 1024.0);
  if (!keep.isEmpty()) {
    QFile::remove(keep);
    if (!QFile::copy(database, keep)) std::fprintf(stderr, "cannot keep %s\n", qPrintable(keep));
  }
  return summary.done && summary.rowsFailed == 0 ? 0 : 1;
}

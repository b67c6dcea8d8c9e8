// Copyright 2026 Harrowfen. All rights reserved.
//
// The import started from the import window against the command-line import, on the same
// generated files: 10 files of 100,000 lines with 8 fields each by default. The window runs
// offscreen with its own event-loop yielding, progress box and pointer; "Start Importing" is
// pressed as a user would. Each side writes into its own copy of the database.
//
//   window_import_bench DATABASE [--append TABLE] [--fields N] [FILES [LINES]]
//
// Without --append each file gets a new table (the window's defaults); --fields keeps the
// first N fields of each line, to fit an existing table. Prints rows per
// second for both and the window's share of the command line's speed.

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "app/engine_data_access.h"
#include "app/form2.h"
#include "scripted_ui_host.h"
#include "shell/settings_store.h"
#include "app/window_flow.h"
#include "import/cli/import_command.h"

namespace {

// Header and `lines` lines of 8 fields, mixed ASCII and accented text; only the first
// `fields` of each line are kept.
bool WriteFile(const QString& path, int lines, int seed, int fields) {
  static const char* const kNames[] = {"Zoë Müller", "Peter Smith", "José Núñez", "Anna Berg",
                                       "François Lefèvre"};
  static const char* const kCities[] = {"Zürich", "Boston", "København", "Leeds"};
  QByteArray text = "ID, Name, City, Date, Amount, Code, Flag, Note\r\n";
  text.reserve(static_cast<qsizetype>(lines) * 96);
  for (int i = 0; i < lines; ++i) {
    const int n = i + seed;
    text += QByteArray::number(100000 + i) + ", " + kNames[n % 5] + ", " + kCities[n % 4] +
            ", 2021-08-" + QByteArray::number(10 + n % 20) + ", " + QByteArray::number(n % 99991) +
            ", C" + QByteArray::number(n % 977) + (n % 2 ? ", yes" : ", no") +
            ", plain note for the row\r\n";
  }
  if (fields < 8) {
    QByteArray cut;
    cut.reserve(text.size());
    for (const QByteArray& line : text.split('\n')) {
      if (line.isEmpty()) continue;
      cut += line.trimmed().split(',').mid(0, fields).join(',') + "\r\n";
    }
    text = cut;
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Processor time of this process, in seconds: steadier than wall time on a busy machine.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool CopyDatabase(const QString& from, const QString& to) {
  if (!QFile::copy(from, to)) return false;
  return QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString append_table;
  if (const qsizetype at = args.indexOf(QStringLiteral("--append"));
      at >= 0 && at + 1 < args.size()) {
    append_table = args[at + 1];
    args.remove(at, 2);
  }
  int fields = 8;
  if (const qsizetype at = args.indexOf(QStringLiteral("--fields"));
      at >= 0 && at + 1 < args.size()) {
    fields = qBound(1, args[at + 1].toInt(), 8);
    args.remove(at, 2);
  }
  if (args.isEmpty()) {
    std::fprintf(
        stderr,
        "usage: window_import_bench DATABASE [--append TABLE] [--fields N] [FILES [LINES]]\n");
    return 2;
  }
  const int file_count = args.size() > 1 ? args[1].toInt() : 10;
  const int line_count = args.size() > 2 ? args[2].toInt() : 100000;

  QTemporaryDir dir;
  const QString suffix = QStringLiteral(".") + QFileInfo(args[0]).suffix();
  const QString cli_db = dir.filePath(QStringLiteral("cli") + suffix);
  const QString cli_again_db = dir.filePath(QStringLiteral("cli-again") + suffix);
  const QString window_db = dir.filePath(QStringLiteral("window") + suffix);
  if (!CopyDatabase(args[0], cli_db) || !CopyDatabase(args[0], cli_again_db) ||
      !CopyDatabase(args[0], window_db)) {
    std::fprintf(stderr, "cannot copy %s\n", qPrintable(args[0]));
    return 1;
  }
  QStringList files;
  for (int i = 0; i < file_count; ++i) {
    files.append(dir.filePath(QStringLiteral("part%1.txt").arg(i + 1)));
    if (!WriteFile(files.last(), line_count, i * 7919, fields)) return 1;
  }

  // The command line, as tabloquill-import runs it; it prints its own last line. It runs
  // before and after the window, and its faster time counts, so neither side gains from
  // caches warmed by the other.
  double cli_cpu = 1e30;
  auto run_command_line = [&](const QString& database) {
    QStringList command = {QStringLiteral("--db"), database};
    if (!append_table.isEmpty()) {
      command << QStringLiteral("--append") << append_table
              << QStringLiteral("--ignore-first-line");
    }
    command += files;
    std::printf("command line:\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    const double cpu_start = CpuSeconds();
    tq::RunImportCommand(command, stdin, stdout, stderr);
    cli_cpu = std::min(cli_cpu, CpuSeconds() - cpu_start);
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
  };
  double cli_seconds = run_command_line(cli_db);
  QElapsedTimer clock;

  // The window: the saved database opens at start, the options are set as a user would.
  QTemporaryDir config;
  tq::SettingsStore settings(config.path(), QStringLiteral("Tabloquill window bench"));
  settings.saveSetting(QStringLiteral("Database"), window_db);
  tq::ScriptedMessageHost messages;
  tq::ScriptedInputHost input;
  tq::ScriptedFileDialogHost dialogs;
  tq::WindowHosts hosts;
  hosts.messages = &messages;
  hosts.input = &input;
  hosts.dialogs = &dialogs;
  const ado::ComponentRegistry registry = ado::ComponentRegistry::WithStandardClasses();
  tq::WindowFlow* flow_ptr = nullptr;
  tq::WindowFlow flow(settings, hosts,
                      tq::EngineDataAccess(registry, messages, [&] { return flow_ptr->form1(); }),
                      [] {});
  flow_ptr = &flow;
  if (!flow.Start() || !flow.form2Loaded() || !flow.form2()->isVisible()) {
    std::fprintf(stderr, "the import window did not open the database\n");
    return 1;
  }
  tq::Form2* form2 = flow.form2();
  if (!append_table.isEmpty()) {
    form2->panel()->option(2)->click();
    form2->panel()->check2()->click();
    const QList<QListWidgetItem*> found = form2->list1()->findItems(append_table, Qt::MatchExactly);
    if (found.isEmpty()) {
      std::fprintf(stderr, "the database has no table named %s\n", qPrintable(append_table));
      return 1;
    }
    form2->list1()->setCurrentItem(found.first());
  }
  form2->fileList()->AppendAll(files);
  clock.start();
  const double cpu_start = CpuSeconds();
  form2->pushButton(1)->click();
  const double window_cpu = CpuSeconds() - cpu_start;
  const double window_seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const tq::ImportRunSummary& run = form2->lastRun();
  int reports = 0;
  for (const tq::ShownMessage& shown : messages.shown) {
    if (shown.icon == tq::MessageIcon::kWarning) {
      ++reports;
    } else {
      std::printf("window: %s\n", qPrintable(shown.text));
    }
  }
  std::printf("window: %d error reports\n", reports);
  cli_seconds = std::min(cli_seconds, run_command_line(cli_again_db));
  const double rows = static_cast<double>(run.rowsStored + run.rowsFailed);
  std::printf("window: %lld rows stored, %lld failed, %.3f s (%.0f rows/s stored or failed)\n",
              run.rowsStored, run.rowsFailed, window_seconds, rows / window_seconds);
  std::printf(
      "processor time, window / command line: %.3f s / %.3f s; window speed %.1f%% of "
      "the command line's\n",
      window_cpu, cli_cpu, 100.0 * cli_cpu / window_cpu);
  std::printf(
      "window time / command-line time: %.3f s / %.3f s; window speed %.1f%% of the "
      "command line's\n",
      window_seconds, cli_seconds, 100.0 * cli_seconds / window_seconds);
  return 0;
}

// Copyright 2026 Harrowfen. All rights reserved.
//
// Measures the file list on the real list control, shown offscreen, and the folder scan.
//
//   filelist_bench [ENTRIES] [FILES]     defaults: 100000 entries, 50000 files
//
// List: appending ENTRIES paths one by one and in one batch, scrolling to both ends,
// moving, removing and dragging entries deep in the list, lookups, and clearing. Each
// user-visible step is timed together with the event-loop pass that lays out and paints the
// list, so the figures are what a user waits for; "longest" is the worst single step.
// Scan: a tree of FILES files in a temporary folder (100 per folder, ten folders per level)
// is scanned into the shown list as "Add All" does, yielding to the event loop; the figure
// "longest gap" is the longest time the window went without running its events.
// Times are wall-clock milliseconds (the window's view of time) with the processor time of
// this process beside them (on a shared machine the wall clock also counts others' work),
// plus peak memory.

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "filelist/add_folder.h"
#include "filelist/drag_reorder.h"
#include "filelist/file_list_view.h"
#include "filelist/yield_clock.h"

namespace {

long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Runs pending events at most every 20 ms, as the window's yielder does, and remembers the
// longest time between two runs.
class GapYieldHost : public tq::YieldHost {
 public:
  GapYieldHost() : since_cpu_(CpuMs()) { since_.start(); }
  void Yield() override {
    const qint64 gap = since_.elapsed();
    if (gap < 20) return;
    longest_gap = std::max(longest_gap, gap);
    longest_gap_cpu = std::max(longest_gap_cpu, CpuMs() - since_cpu_);
    QCoreApplication::processEvents();
    ++passes;
    since_.restart();
    since_cpu_ = CpuMs();
  }
  qint64 longest_gap = 0;
  double longest_gap_cpu = 0;
  long passes = 0;

 private:
  QElapsedTimer since_;
  double since_cpu_;
};

// Times steps, each followed by an event-loop pass (layout and paint).
class Steps {
 public:
  template <typename F>
  double Run(F&& step) {
    QElapsedTimer t;
    t.start();
    const double cpu = CpuMs();
    step();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const double cpu_ms = CpuMs() - cpu;
    longest_ = std::max(longest_, ms);
    longest_cpu_ = std::max(longest_cpu_, cpu_ms);
    total_ += ms;
    total_cpu_ += cpu_ms;
    ++count_;
    return ms;
  }
  void Print(const char* what) {
    std::printf("  %-36s %8.1f ms (cpu %7.1f), longest %6.1f ms (cpu %6.1f), %ld steps\n", what,
                total_, total_cpu_, longest_, longest_cpu_, count_);
    total_ = longest_ = total_cpu_ = longest_cpu_ = 0;
    count_ = 0;
  }

 private:
  double total_ = 0, longest_ = 0, total_cpu_ = 0, longest_cpu_ = 0;
  long count_ = 0;
};

QString EntryPath(int i) {
  return QStringLiteral("/home/user/data/imports/batch%1/file%2.txt").arg(i / 1000).arg(i);
}

void ListBench(int entries) {
  tq::FileListView view;
  view.resize(480, 300);
  view.show();
  QCoreApplication::processEvents();
  tq::FileList* list = view.list();
  std::printf("List of %d entries on the shown control\n", entries);
  Steps steps;

  QStringList paths;
  paths.reserve(entries);
  for (int i = 0; i < entries; ++i) paths.append(EntryPath(i));

  // One by one, as the sample loader appends; the window runs its events every 20 ms.
  {
    QElapsedTimer since;
    since.start();
    steps.Run([&] {
      for (const QString& path : paths) {
        list->Append(path);
        if (since.elapsed() >= 20) {
          QCoreApplication::processEvents();
          since.restart();
        }
      }
    });
    steps.Print("append one by one");
  }
  steps.Run([&] { list->Clear(); });
  steps.Print("clear");
  steps.Run([&] { list->AppendAll(paths); });
  steps.Print("append as one batch (scan, drop)");

  for (int i = 0; i < 20; ++i) {
    steps.Run([&] { view.scrollToBottom(); });
    steps.Run([&] { view.scrollToTop(); });
    steps.Run([&] { view.ScrollToRow(entries / 2 + i * 97); });
  }
  steps.Print("scroll to end, top and middle");

  view.SelectRow(entries / 2);
  for (int i = 0; i < 500; ++i) {
    steps.Run([&] { view.commands()->MoveDown(); });
    steps.Run([&] { view.commands()->MoveUp(); });
  }
  steps.Print("move up / down in the middle");

  tq::DragReorder drag(list);
  drag.Press();
  drag.ItemClick(10);
  for (int i = 11; i < 1011; ++i) {
    steps.Run([&] { drag.MoveOver(i, tq::DragReorder::Zone::kMiddle); });
  }
  drag.Release();
  steps.Print("drag reorder, 1000 rows");

  for (int i = 0; i < 500; ++i) {
    view.SelectRow(i * 100);
    steps.Run([&] { view.commands()->RemoveSelected(); });
  }
  steps.Print("remove selected, spread over the list");

  int found = 0;
  steps.Run([&] {
    for (int i = 0; i < 100000; ++i) found += list->ListContains(EntryPath(i * 7 % entries));
  });
  steps.Print("100000 lookups (ListContains)");

  steps.Run([&] { list->Clear(); });
  steps.Print("clear");
  std::printf("  (%d found)\n", found);
}

bool MakeTree(const QString& root, int files) {
  // Ten folders per level, 100 files per folder, names with mixed extensions.
  int made = 0;
  for (int a = 0; made < files; ++a) {
    for (int b = 0; b < 10 && made < files; ++b) {
      const QString folder = QStringLiteral("%1/level%2/sub%3").arg(root).arg(a).arg(b);
      if (!QDir().mkpath(folder)) return false;
      for (int f = 0; f < 100 && made < files; ++f, ++made) {
        QFile file(QStringLiteral("%1/f%2.%3").arg(folder).arg(f).arg(f % 4 ? "txt" : "csv"));
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write("a, b\n");
      }
    }
  }
  return true;
}

void ScanBench(int files) {
  QTemporaryDir dir;
  if (!dir.isValid() || !MakeTree(dir.path(), files)) {
    std::printf("could not make the folder tree\n");
    return;
  }
  std::printf("Folder scan of %d files on the shown control\n", files);
  for (const char* pattern : {"*.*", "*.txt"}) {
    tq::FileListView view;
    view.resize(480, 300);
    view.show();
    QCoreApplication::processEvents();
    GapYieldHost yielder;
    tq::YieldClock clock(&yielder);
    QElapsedTimer t;
    t.start();
    const double cpu = CpuMs();
    const int n = tq::add_folder::ScanFolderInto(dir.path(), QString::fromLatin1(pattern),
                                                 view.list(), {&clock, nullptr});
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const double cpu_ms = CpuMs() - cpu;
    std::printf(
        "  pattern %-6s %6d files in %7.1f ms (cpu %7.1f), longest gap %lld ms (cpu %.1f), "
        "%ld event passes\n",
        pattern, n, ms, cpu_ms, static_cast<long long>(yielder.longest_gap),
        yielder.longest_gap_cpu, yielder.passes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int files = argc > 2 ? std::atoi(argv[2]) : 50000;
  ListBench(entries);
  ScanBench(files);
  std::printf("peak memory %ld KB\n", PeakMemoryKb());
  return 0;
}

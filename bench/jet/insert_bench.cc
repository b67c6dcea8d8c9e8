// Copyright 2026 Harrowfen. All rights reserved.
//
// jet_insert_bench: how fast rows are inserted, one insert per row, each written
// through to the file as it returns.
//
//   jet_insert_bench [ROWS] [FOLDER]
//
// Copies an Access-made database with a table of nine Text(50) columns and no index
// (corpus overflowTestV2000.mdb, found through TQ_SHARED_DIR) into FOLDER (default:
// the system's temporary folder), then inserts ROWS rows (default 1,000,000) of eight
// text values through TableWriter::InsertText. Prints rows per second, the file's
// size and peak memory (resident set; the pages of the database file the engine maps
// are counted separately, they are the operating system's cache).

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/table_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A line of /proc/self/status in kB ("VmHWM", "RssAnon", ...), or -1.
long StatusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

double CpuSeconds() {
  struct timespec ts;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const char* shared = std::getenv("TQ_SHARED_DIR");
  std::filesystem::path source = std::filesystem::path(shared && *shared ? shared : "../shared") /
                                 "corpus/jackcess/V2000/overflowTestV2000.mdb";
  if (!std::filesystem::exists(source)) {
    std::printf("corpus file %s is missing; set TQ_SHARED_DIR\n", source.c_str());
    return 1;
  }
  std::filesystem::path path = folder / "jet_insert_bench.mdb";
  std::filesystem::remove(path);
  std::filesystem::copy_file(source, path);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  jet::OpenOptions options;
  options.read_only = false;
  std::unique_ptr<jet::Database> db;
  jet::Status s = jet::Database::Open(path.string(), options, &db);
  std::unique_ptr<jet::TableWriter> writer;
  if (s.ok()) s = jet::TableWriter::Open(db.get(), "Table1", &writer);
  if (!s.ok()) {
    std::printf("cannot open: %s\n", s.ToString().c_str());
    return 1;
  }

  // Eight values of the sizes a delimited text file brings: names, numbers, dates.
  std::vector<std::optional<std::string>> values(9);
  auto start = Clock::now();
  double cpu_start = CpuSeconds();
  for (long i = 0; i < rows; ++i) {
    std::string n = std::to_string(i);
    values[0] = "Customer " + n;
    values[1] = n;
    values[2] = "2024-03-" + std::to_string(1 + i % 28);
    values[3] = "Main Street " + std::to_string(i % 977);
    values[4] = "Springfield";
    values[5] = std::to_string(i * 37 % 100000) + ".50";
    values[6] = i % 2 ? "yes" : "no";
    values[7] = "note " + n;
    s = writer->InsertText(values);
    if (!s.ok()) {
      std::printf("insert %ld failed: %s\n", i, s.ToString().c_str());
      return 1;
    }
  }
  double secs = std::chrono::duration<double>(Clock::now() - start).count();
  double cpu = CpuSeconds() - cpu_start;
  long hwm = StatusKb("VmHWM"), anon = StatusKb("RssAnon"), file = StatusKb("RssFile");
  writer.reset();
  db.reset();
  std::printf(
      "inserted %ld rows of 8 text columns in %.3f s = %.0f rows/s (%.0f rows per CPU second, "
      "values made up by this program included); file %.1f MB; peak resident %.1f MB (now: %.1f "
      "MB private, %.1f MB mapped file pages)\n",
      rows, secs, rows / secs, rows / cpu, std::filesystem::file_size(path) / 1048576.0,
      hwm / 1024.0, anon / 1024.0, file / 1024.0);
  std::filesystem::remove(path);
  return 0;
}

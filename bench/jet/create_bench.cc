// Copyright 2026 Harrowfen. All rights reserved.
//
// jet_create_bench: what making tables costs, as the import's main mode makes one table per
// text file. Creates a new .mdb and .accdb in a temporary folder and adds N tables of 8 text
// columns to each (every table then gets 10 rows), printing the time per table at the
// start and at the end, so a cost that grows with the catalogue shows.
//
//   jet_create_bench [tables]   (default 1000)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "jet/create.h"
#include "jet/database.h"
#include "jet/table_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

int Run(const std::string& path, int tables) {
  jet::NewDatabaseOptions options;
  jet::Status s = jet::FormatForPath(path, &options.format);
  if (s.ok()) s = jet::CreateDatabase(path, options);
  jet::OpenOptions rw;
  rw.read_only = false;
  std::unique_ptr<jet::Database> db;
  if (s.ok()) s = jet::Database::Open(path, rw, &db);
  if (!s.ok()) {
    std::printf("%s: %s\n", path.c_str(), s.ToString().c_str());
    return 1;
  }
  const int window = std::min(100, tables);
  double first = 0, last = 0, rows_time = 0;
  const auto start = Clock::now();
  for (int t = 0; t < tables; ++t) {
    jet::NewTable design;
    design.name = "Imported file " + std::to_string(t);
    for (int c = 0; c < 8; ++c) design.columns.push_back({"Field" + std::to_string(c)});
    const auto t0 = Clock::now();
    s = jet::CreateTable(db.get(), design);
    const double took = Since(t0);
    if (!s.ok()) {
      std::printf("%s: table %d: %s\n", path.c_str(), t, s.ToString().c_str());
      return 1;
    }
    if (t < window) first += took;
    if (t >= tables - window) last += took;
    const auto r0 = Clock::now();
    std::unique_ptr<jet::TableWriter> writer;
    s = jet::TableWriter::Open(db.get(), design.name, &writer);
    for (int r = 0; s.ok() && r < 10; ++r) {
      s = writer->InsertText({"a", "bb", "ccc", "dddd", std::to_string(r), "f", "g", "h"});
    }
    rows_time += Since(r0);
    if (!s.ok()) {
      std::printf("%s: rows of table %d: %s\n", path.c_str(), t, s.ToString().c_str());
      return 1;
    }
  }
  const double total = Since(start);
  db->Close();
  const double mb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::printf(
      "%-6s %d tables in %.2f s (%.2f s of it adding rows); per table: first %d %.2f ms, "
      "last %d %.2f ms; file %.1f MB\n",
      path.ends_with(".mdb") ? "mdb" : "accdb", tables, total, rows_time, window,
      1000 * first / window, window, 1000 * last / window, mb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int tables = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (tables <= 0) {
    std::fprintf(stderr, "usage: jet_create_bench [tables]\n");
    return 1;
  }
  char tmpl[] = "/tmp/jet_create_bench_XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (dir == nullptr) return 1;
  int rc = Run(std::string(dir) + "/bench.mdb", tables);
  if (rc == 0) rc = Run(std::string(dir) + "/bench.accdb", tables);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}

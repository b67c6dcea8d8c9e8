// Copyright 2026 Harrowfen. All rights reserved.
//
// jet_check_bench: how fast the structural check reads a large database.
//
// Appends rows to a copy of a corpus table with a text primary key and a second text index
// (jackcess/V2000/testV2000.mdb, Table1), then runs the whole check on the file a few times.
//
//   jet_check_bench [rows] [work folder]     (TQ_SHARED_DIR must name the shared folder)
//
// Prints the file's pages and rows, the check's time, pages, rows and index entries per
// second, and the peak memory of the process during the checks.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/table_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kCorpusFile = "jackcess/V2000/testV2000.mdb";
constexpr const char* kTable = "Table1";
constexpr int kRuns = 3;

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int Fail(const std::string& what, const jet::Status& s) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), s.ToString().c_str());
  return 1;
}

// One row of texts for the table's columns: unique keys, every other column filled.
std::vector<std::optional<std::string>> RowFor(const jet::TableDef& t, uint32_t id) {
  std::vector<std::optional<std::string>> row;
  const std::string n = std::to_string(id);
  for (const auto& c : t.columns) {
    switch (c.type()) {
      case jet::ColumnType::kText:
        row.push_back((c.name == "A" ? "key" : "value") + n);
        break;
      case jet::ColumnType::kBoolean:
        row.push_back(id % 2 ? "Yes" : "No");
        break;
      case jet::ColumnType::kDateTime:
        row.push_back("2024-01-02 03:04:05");
        break;
      case jet::ColumnType::kByte:
        row.push_back(std::to_string(id % 200));
        break;
      case jet::ColumnType::kInt:
        row.push_back(std::to_string(id % 30000));
        break;
      default:
        row.push_back(n);
        break;
    }
  }
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t rows =
      argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 200000;
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "tq_check_bench";
  const char* shared = std::getenv("TQ_SHARED_DIR");
  const fs::path source =
      fs::path(shared && *shared ? shared : "../shared") / "corpus" / kCorpusFile;
  std::error_code ec;
  fs::create_directories(work, ec);
  const std::string path = (work / "check_bench.mdb").string();
  if (!fs::copy_file(source, path, fs::copy_options::overwrite_existing, ec)) {
    std::fprintf(stderr, "cannot copy %s: %s\n", source.c_str(), ec.message().c_str());
    return 1;
  }
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);

  {
    jet::OpenOptions o;
    o.read_only = false;
    std::unique_ptr<jet::Database> db;
    jet::Status s = jet::Database::Open(path, o, &db);
    if (!s.ok()) return Fail("open", s);
    std::unique_ptr<jet::TableWriter> writer;
    s = jet::TableWriter::Open(db.get(), kTable, &writer);
    if (!s.ok()) return Fail("table writer", s);
    for (uint32_t id = 1; id <= rows; ++id) {
      s = writer->InsertText(RowFor(writer->table(), id));
      if (!s.ok()) return Fail("insert " + std::to_string(id), s);
    }
  }

  const long before_kb = PeakKb();
  double best = 1e30;
  jet::CheckReport report;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    jet::Status s = jet::CheckFile(path, {}, &report);
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    if (!s.ok()) return Fail("check", s);
    if (!report.ok()) {
      std::fprintf(stderr, "check found a fault: %s\n", report.Summary().c_str());
      return 1;
    }
    best = secs < best ? secs : best;
  }
  std::printf("file: %u pages (%.1f MB), %llu rows, %llu index entries\n", report.pages,
              report.pages * 4096.0 / 1e6, static_cast<unsigned long long>(report.rows),
              static_cast<unsigned long long>(report.index_entries));
  std::printf("check: %.3f s (best of %d), %.0f pages/s, %.0f rows/s, %.0f index entries/s\n", best,
              kRuns, report.pages / best, report.rows / best, report.index_entries / best);
  std::printf("peak memory: %ld KB after writing, %ld KB after checking\n", before_kb, PeakKb());
  fs::remove_all(work, ec);
  return 0;
}

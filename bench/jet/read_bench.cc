// Copyright 2026 Harrowfen. All rights reserved.
//
// jet_read_bench: how fast rows are scanned and decoded.
//
// 1. The synthetic table of synthetic_table.h read by the table cursor.
// 2. With TQ_SHARED_DIR set: the largest table of a corpus database read again and
//    again through the public interface.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/coding.h"
#include "core/layout.h"
#include "core/pager.h"
#include "core/table_cursor.h"
#include "jet/database.h"
#include "synthetic_table.h"

namespace {

using Clock = std::chrono::steady_clock;

// Builds the synthetic file in an in-memory Env, opens a Pager over it, then scans it kPasses
// times with a TableCursor, counting the rows and the decoded bytes of the last column.
void SyntheticBench() {
  uint64_t rows = 0;
  const uint32_t pages = 30000;
  // BuildFile reports in `rows` how many rows it packed into the 30,000 data pages, so each full
  // pass should return that many.
  std::string bytes = bench::BuildFile(pages, &rows);
  auto env = jet::NewMemEnv();
  if (!jet::WriteWholeFile(env.get(), "bench.mdb", bytes).ok()) return;
  std::unique_ptr<jet::File> file;
  env->OpenFile("bench.mdb", jet::FileOptions(), &file);
  std::unique_ptr<jet::Pager> pager;
  jet::Pager::Open(std::move(file), bench::kPageSize, false, &pager);

  auto def = bench::SyntheticTableDef();
  const int kPasses = 5;
  uint64_t seen = 0, chars = 0;
  auto start = Clock::now();
  for (int pass = 0; pass < kPasses; ++pass) {
    // A new cursor each pass, so every pass rescans from the first owned page.
    jet::TableCursor cursor(def, pager.get(), jet::Layout::For(jet::FileFormat::kJet4), 1252);
    if (!cursor.Init().ok()) return;
    while (cursor.Next()) {
      ++seen;
      // Summing the sizes of the eighth column's values makes each row's decoded value be used.
      chars += cursor.values()[7].bytes().size();
    }
    if (!cursor.status().ok()) {
      std::printf("scan failed: %s\n", cursor.status().ToString().c_str());
      return;
    }
  }
  double secs = std::chrono::duration<double>(Clock::now() - start).count();
  // The rows figure is per pass, but the rate divides `seen`, which counts all kPasses passes, by
  // the time of all of them.
  std::printf(
      "synthetic 8-column Text table: %llu rows x %d passes in %.3f s = %.0f rows/s "
      "(%u pages, %llu chars in last column)\n",
      static_cast<unsigned long long>(rows), kPasses, secs, seen / secs, pages,
      static_cast<unsigned long long>(chars));
}

void CorpusBench() {
  const char* shared = std::getenv("TQ_SHARED_DIR");
  std::string path =
      std::string(shared ? shared : "../shared") + "/corpus/jackcess/V2000/compIndexTestV2000.mdb";
  jet::OpenOptions options;
  std::unique_ptr<jet::Database> db;
  jet::Status s = jet::Database::Open(path, options, &db);
  // When the corpus database cannot be opened, this measure is skipped and the program still ends
  // normally.
  if (!s.ok()) {
    std::printf("corpus table: skipped (%s)\n", s.ToString().c_str());
    return;
  }
  std::shared_ptr<const jet::TableDef> def;
  if (!db->GetTable("Table1", &def).ok()) return;
  const int kPasses = 2000;
  uint64_t seen = 0;
  auto start = Clock::now();
  // Each pass opens a new RowCursor over Table1, so `seen` ends as the table's row count times
  // 2000.
  for (int pass = 0; pass < kPasses; ++pass) {
    std::unique_ptr<jet::RowCursor> cursor;
    if (!db->NewCursor(def, &cursor).ok()) return;
    while (cursor->Next()) ++seen;
  }
  double secs = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("corpus compIndexTestV2000/Table1 (%zu columns): %llu rows in %.3f s = %.0f rows/s\n",
              def->columns.size(), static_cast<unsigned long long>(seen), secs, seen / secs);
}

}  // namespace

// Both benchmarks run in turn, and main returns 0 even when one of them stops early on an error.
int main() {
  SyntheticBench();
  CorpusBench();
  return 0;
}

// Copyright 2026 Harrowfen. All rights reserved.
//
// jet_write_floor_bench: what writing pages through costs on this machine, whatever the
// engine does around it. An insert into a table with two indexes writes its row and at
// least one leaf page per index before it returns; this program does only those writes
// (whole 4 KB pages through the engine's Env, as the index writer stores a leaf) into a
// file the size of the benchmark table's indexes, and prints how many rows per second
// they alone would allow.
//
//   jet_write_floor_bench [ROWS] [FOLDER]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "jet/env.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kPage = 4096;
// The pages of jet_index_bench's file of two indexes over 1,000,000 rows (36 MB).
constexpr uint32_t kLeaves = 9000;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  const std::string path = (folder / "jet_write_floor_bench.bin").string();
  jet::FileOptions options;
  options.writable = true;
  options.create = true;
  std::unique_ptr<jet::File> file;
  jet::Status s = jet::Env::Default()->OpenFile(path, options, &file);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.ToString().c_str());
    return 1;
  }
  std::string page(kPage, 'x');
  // Both indexes' leaves exist already, as in a table being appended to.
  for (uint32_t p = 0; p < 2 * kLeaves + 1; ++p) {
    s = file->Write(uint64_t{p} * kPage, page);
    if (!s.ok()) break;
  }
  uint64_t x = 88172645463325252ull;
  auto random_leaf = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<uint32_t>(x % kLeaves);
  };
  for (int leaves_per_row = 1; leaves_per_row <= 2 && s.ok(); ++leaves_per_row) {
    const auto start = Clock::now();
    for (uint64_t i = 0; i < rows && s.ok(); ++i) {
      page[i % kPage] = static_cast<char>(i);
      // The text index: a leaf anywhere; the AutoNumber key: the last leaf, for ~150 rows.
      s = file->Write(uint64_t{random_leaf()} * kPage, page);
      if (s.ok() && leaves_per_row == 2) {
        s = file->Write(uint64_t{kLeaves + (i / 150) % kLeaves} * kPage, page);
      }
    }
    const double secs = Seconds(start);
    std::printf("%d page write%s per row: %.0f rows/s (%.2f us a write)\n", leaves_per_row,
                leaves_per_row == 1 ? "" : "s", rows / secs, secs * 1e6 / (rows * leaves_per_row));
  }
  file.reset();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.ToString().c_str());
    return 1;
  }
  return 0;
}

// Copyright 2026 Harrowfen. All rights reserved.
//
// jet_read_bench: how fast rows are scanned and decoded.
//
// 1. A synthetic table of 8 Text columns (short, compressed values as Access stores
//    them), laid out in memory as Jet 4 data pages owned through a reference usage
//    map, read by the table cursor.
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

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kPageSize = 4096;
constexpr uint32_t kOwner = 2;  // the TDEF page the data pages name as their owner

std::string MakeRow(uint32_t n) {
  // ncols, eight compressed text values, eod, offsets (reversed), count, null mask.
  std::string row(2, '\0');
  jet::Put16(row.data(), 8);
  uint16_t offsets[9];
  for (int c = 0; c < 8; ++c) {
    offsets[c] = static_cast<uint16_t>(row.size());
    char value[32];
    int len = std::snprintf(value, sizeof value, "v%u-c%d-text", n, c);
    row += "\xFF\xFE";
    row.append(value, static_cast<size_t>(len));
  }
  offsets[8] = static_cast<uint16_t>(row.size());
  char w[2];
  for (int k = 8; k >= 0; --k) {
    jet::Put16(w, offsets[k]);
    row.append(w, 2);
  }
  jet::Put16(w, 8);
  row.append(w, 2);
  row.push_back(static_cast<char>(0xFF));
  return row;
}

// Builds the file: page 0 unused, page 1 holds the owned-pages map, then the bitmap
// pages of that map, then the data pages.
std::string BuildFile(uint32_t data_pages, uint64_t* rows) {
  const uint32_t per_bitmap = 8 * (kPageSize - 4);
  const uint32_t first_data = 2 + 17;  // room for every bitmap page a map can name
  const uint32_t total = first_data + data_pages;
  std::string file(uint64_t{total} * kPageSize, '\0');
  auto page = [&](uint32_t p) { return file.data() + uint64_t{p} * kPageSize; };

  char* holder = page(1);
  holder[0] = 1;
  holder[1] = 1;
  jet::Put16(holder + 12, 1);
  const uint32_t map_len = 1 + 4 * 17;
  jet::Put16(holder + 14, static_cast<uint16_t>(kPageSize - map_len));
  char* map = holder + kPageSize - map_len;
  map[0] = 1;  // reference map
  for (uint32_t p = first_data; p < total; ++p) {
    uint32_t k = p / per_bitmap;
    uint32_t bit = p % per_bitmap;
    char* bitmap = page(2 + k);
    bitmap[0] = 5;
    bitmap[1] = 1;
    jet::Put32(map + 1 + 4 * k, 2 + k);
    bitmap[4 + bit / 8] = static_cast<char>(bitmap[4 + bit / 8] | (1 << (bit % 8)));
  }

  *rows = 0;
  for (uint32_t p = first_data; p < total; ++p) {
    char* d = page(p);
    d[0] = 1;
    d[1] = 1;
    jet::Put32(d + 4, kOwner);
    uint32_t end = kPageSize, slots = 0;
    while (slots < 255) {
      std::string row = MakeRow(static_cast<uint32_t>(*rows));
      if (end < row.size() || end - row.size() < 14 + 2 * (slots + 1)) break;
      end -= static_cast<uint32_t>(row.size());
      std::memcpy(d + end, row.data(), row.size());
      jet::Put16(d + 14 + 2 * slots, static_cast<uint16_t>(end));
      ++slots;
      ++*rows;
    }
    jet::Put16(d + 12, static_cast<uint16_t>(slots));
  }
  return file;
}

void SyntheticBench() {
  uint64_t rows = 0;
  const uint32_t pages = 30000;
  std::string bytes = BuildFile(pages, &rows);
  auto env = jet::NewMemEnv();
  if (!jet::WriteWholeFile(env.get(), "bench.mdb", bytes).ok()) return;
  std::unique_ptr<jet::File> file;
  env->OpenFile("bench.mdb", jet::FileOptions(), &file);
  std::unique_ptr<jet::Pager> pager;
  jet::Pager::Open(std::move(file), kPageSize, false, &pager);

  auto def = std::make_shared<jet::TableDef>();
  def->name = "Bench";
  def->tdef_page = kOwner;
  def->max_cols = 8;
  def->num_var_cols = 8;
  def->owned_pages = jet::RowRef{1, 0};
  for (uint16_t c = 0; c < 8; ++c) {
    jet::ColumnDef col;
    col.name = "c" + std::to_string(c);
    col.type_code = static_cast<uint8_t>(jet::ColumnType::kText);
    col.number = c;
    col.var_index = c;
    col.length = 100;
    col.flags = jet::kColumnUpdatable;
    col.ext_flags = jet::kColumnCompressedUnicode;
    def->columns.push_back(col);
  }

  const int kPasses = 5;
  uint64_t seen = 0, chars = 0;
  auto start = Clock::now();
  for (int pass = 0; pass < kPasses; ++pass) {
    jet::TableCursor cursor(def, pager.get(), jet::Layout::For(jet::FileFormat::kJet4), 1252);
    if (!cursor.Init().ok()) return;
    while (cursor.Next()) {
      ++seen;
      chars += cursor.values()[7].bytes().size();
    }
    if (!cursor.status().ok()) {
      std::printf("scan failed: %s\n", cursor.status().ToString().c_str());
      return;
    }
  }
  double secs = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("synthetic 8-column Text table: %llu rows x %d passes in %.3f s = %.0f rows/s "
              "(%u pages, %llu chars in last column)\n",
              static_cast<unsigned long long>(rows), kPasses, secs, seen / secs, pages,
              static_cast<unsigned long long>(chars));
}

void CorpusBench() {
  const char* shared = std::getenv("TQ_SHARED_DIR");
  std::string path = std::string(shared ? shared : "../shared") +
                     "/corpus/jackcess/V2000/compIndexTestV2000.mdb";
  jet::OpenOptions options;
  std::unique_ptr<jet::Database> db;
  jet::Status s = jet::Database::Open(path, options, &db);
  if (!s.ok()) {
    std::printf("corpus table: skipped (%s)\n", s.ToString().c_str());
    return;
  }
  std::shared_ptr<const jet::TableDef> def;
  if (!db->GetTable("Table1", &def).ok()) return;
  const int kPasses = 2000;
  uint64_t seen = 0;
  auto start = Clock::now();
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

int main() {
  SyntheticBench();
  CorpusBench();
  return 0;
}

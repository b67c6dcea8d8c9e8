// Copyright 2026 Harrowfen. All rights reserved.
//
// A synthetic table for the reading benchmarks: 8 Text columns of short, compressed
// values as Access stores them, laid out in memory as Jet 4 data pages owned through a
// reference usage map (page 0 unused, page 1 holds the map, then its bitmap pages,
// then the data pages).

#ifndef TABLOQUILL_BENCH_JET_SYNTHETIC_TABLE_H_
#define TABLOQUILL_BENCH_JET_SYNTHETIC_TABLE_H_

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/coding.h"
#include "jet/table.h"

namespace bench {

inline constexpr uint32_t kPageSize = 4096;
inline constexpr uint32_t kOwner = 2;  // the TDEF page the data pages name as their owner

inline std::string MakeRow(uint32_t n) {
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
inline std::string BuildFile(uint32_t data_pages, uint64_t* rows) {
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

// The definition that reads the table BuildFile lays out.
inline std::shared_ptr<jet::TableDef> SyntheticTableDef() {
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

  return def;
}

}  // namespace bench

#endif  // TABLOQUILL_BENCH_JET_SYNTHETIC_TABLE_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Offsets and sizes that differ between Jet 3 and Jet 4/ACE, gathered in one place so
// the readers (and later the writers) take them from here instead of testing the
// format everywhere.

#ifndef TABLOQUILL_JET_CORE_LAYOUT_H_
#define TABLOQUILL_JET_CORE_LAYOUT_H_

#include <cstdint>

#include "jet/format.h"

namespace jet {

// Page type bytes.
inline constexpr uint8_t kPageHeader = 0x00;
inline constexpr uint8_t kPageData = 0x01;
inline constexpr uint8_t kPageTableDef = 0x02;
inline constexpr uint8_t kPageIndexNode = 0x03;
inline constexpr uint8_t kPageIndexLeaf = 0x04;
inline constexpr uint8_t kPageUsageBitmap = 0x05;

// Row offset table entries.
inline constexpr uint16_t kRowOffsetMask = 0x1FFF;
inline constexpr uint16_t kRowOverflow = 0x4000;
inline constexpr uint16_t kRowDeleted = 0x8000;

inline constexpr uint32_t kCatalogPage = 2;  // TDEF of MSysObjects

struct Layout {
  FileFormat format;
  bool jet3;
  uint32_t page_size;

  // Data pages.
  uint32_t data_row_count;  // uint16 number of slots
  uint32_t data_slots;      // first slot
  uint32_t max_row_size;

  // Table definition header.
  uint32_t tdef_row_count;
  uint32_t tdef_autonumber;          // 0 = not stored
  uint32_t tdef_complex_autonumber;  // 0 = not stored
  uint32_t tdef_table_type;
  uint32_t tdef_max_cols;
  uint32_t tdef_num_var_cols;
  uint32_t tdef_num_cols;
  uint32_t tdef_num_indexes;
  uint32_t tdef_num_real_indexes;
  uint32_t tdef_owned_pages;
  uint32_t tdef_free_pages;
  uint32_t tdef_header_size;
  uint32_t real_index_stat_size;

  // Column descriptors.
  uint32_t column_size;
  uint32_t col_number;
  uint32_t col_var_index;
  uint32_t col_sort_order;
  uint32_t col_code_page;  // 0 = not stored
  uint32_t col_precision;
  uint32_t col_scale;
  uint32_t col_flags;
  uint32_t col_ext_flags;  // 0 = not stored
  uint32_t col_fixed_offset;
  uint32_t col_length;
  uint32_t name_length_size;  // bytes of a name's length prefix

  // Index definitions.
  uint32_t real_index_size;
  uint32_t logical_index_size;

  // Rows.
  uint32_t row_count_size;  // bytes of the column count / variable offsets

  static Layout For(FileFormat format);
};

inline Layout Layout::For(FileFormat format) {
  Layout l{};
  l.format = format;
  l.jet3 = IsJet3(format);
  if (l.jet3) {
    l.page_size = 2048;
    l.data_row_count = 8;
    l.data_slots = 10;
    l.max_row_size = 2012;
    l.tdef_row_count = 12;
    l.tdef_autonumber = 0;
    l.tdef_complex_autonumber = 0;
    l.tdef_table_type = 20;
    l.tdef_max_cols = 21;
    l.tdef_num_var_cols = 23;
    l.tdef_num_cols = 25;
    l.tdef_num_indexes = 27;
    l.tdef_num_real_indexes = 31;
    l.tdef_owned_pages = 35;
    l.tdef_free_pages = 39;
    l.tdef_header_size = 43;
    l.real_index_stat_size = 8;
    l.column_size = 18;
    l.col_number = 1;
    l.col_var_index = 3;
    l.col_sort_order = 9;
    l.col_code_page = 11;
    l.col_precision = 11;
    l.col_scale = 12;
    l.col_flags = 13;
    l.col_ext_flags = 0;
    l.col_fixed_offset = 14;
    l.col_length = 16;
    l.name_length_size = 1;
    l.real_index_size = 39;
    l.logical_index_size = 20;
    l.row_count_size = 1;
  } else {
    l.page_size = 4096;
    l.data_row_count = 12;
    l.data_slots = 14;
    l.max_row_size = 4060;
    l.tdef_row_count = 16;
    l.tdef_autonumber = 20;
    l.tdef_complex_autonumber = IsAce(format) ? 28 : 0;
    l.tdef_table_type = 40;
    l.tdef_max_cols = 41;
    l.tdef_num_var_cols = 43;
    l.tdef_num_cols = 45;
    l.tdef_num_indexes = 47;
    l.tdef_num_real_indexes = 51;
    l.tdef_owned_pages = 55;
    l.tdef_free_pages = 59;
    l.tdef_header_size = 63;
    l.real_index_stat_size = 12;
    l.column_size = 25;
    l.col_number = 5;
    l.col_var_index = 7;
    l.col_sort_order = 11;
    l.col_code_page = 0;
    l.col_precision = 11;
    l.col_scale = 12;
    l.col_flags = 15;
    l.col_ext_flags = 16;
    l.col_fixed_offset = 21;
    l.col_length = 23;
    l.name_length_size = 2;
    l.real_index_size = 52;
    l.logical_index_size = 28;
    l.row_count_size = 2;
  }
  return l;
}

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_LAYOUT_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Writes a table definition (Jet 4 / ACE) in its stored form: the inverse of
// core/table_def_reader. The definition is built as one byte string and then cut into
// TDEF pages: the first page carries its first page-size bytes, every continuation page
// an 8-byte page header and the next page-size - 8 bytes.

#ifndef TABLOQUILL_JET_WRITE_TABLE_DEF_WRITER_H_
#define TABLOQUILL_JET_WRITE_TABLE_DEF_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/layout.h"
#include "jet/status.h"
#include "jet/table.h"

namespace jet::write {

// Bytes of the sort-order field that Access fills in for columns that are neither text,
// numeric nor complex: it repeats the database default there.
struct TableDefStyle {
  uint16_t default_lcid = 0;
  uint8_t default_sort_version = 0;
};

// Serialises `def` as one concatenated definition (page headers of continuation pages
// left out, `tdef_length` ignored and recomputed). Columns are written in their
// ColumnDef::order, logical indexes by number. InvalidArgument for Jet 3 layouts and for
// definitions whose counts or names cannot be stored.
Status EncodeTableDef(const TableDef& def, const Layout& layout, const TableDefStyle& style,
                      std::string* bytes);

// Number of TDEF pages a definition of `length` bytes needs.
uint32_t TableDefPageCount(size_t length, uint32_t page_size);

// Cuts an encoded definition into page images for the given pages (their count must be
// TableDefPageCount), setting each page's free-space field and continuation pointer.
Status SplitTableDef(const std::string& bytes, const std::vector<uint32_t>& pages,
                     uint32_t page_size, std::vector<std::string>* images);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_TABLE_DEF_WRITER_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// A table definition as stored in its TDEF pages: columns, indexes, counters and the
// usage maps that say which pages belong to the table.

#ifndef TABLOQUILL_JET_TABLE_H_
#define TABLOQUILL_JET_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format.h"

namespace jet {

// Where a usage map (or any row) lives: row number on a page. Both zero = none.
struct RowRef {
  uint32_t page = 0;
  uint8_t row = 0;
  bool empty() const { return page == 0 && row == 0; }
};

// Column flag bits (descriptor byte 15).
inline constexpr uint8_t kColumnFixed = 0x01;
inline constexpr uint8_t kColumnUpdatable = 0x02;
inline constexpr uint8_t kColumnAutoNumber = 0x04;
inline constexpr uint8_t kColumnAutoGuid = 0x40;
inline constexpr uint8_t kColumnHyperlink = 0x80;
// Extended flag bits (descriptor byte 16, Jet 4 / ACE).
inline constexpr uint8_t kColumnCompressedUnicode = 0x01;
inline constexpr uint8_t kColumnCalculated = 0xC0;

struct ColumnDef {
  std::string name;       // UTF-8
  uint8_t type_code = 0;  // raw code; see ColumnType
  ColumnType type() const { return static_cast<ColumnType>(type_code); }
  uint16_t number = 0;        // column number: the null-mask bit
  uint16_t var_index = 0;     // slot in the row's variable-offset table
  uint16_t fixed_offset = 0;  // offset inside the row's fixed area
  uint16_t length = 0;        // stored length in bytes (Text(50) = 100 in Jet 4)
  uint8_t flags = 0;
  uint8_t ext_flags = 0;
  uint8_t precision = 0;   // Numeric
  uint8_t scale = 0;       // Numeric
  uint16_t sort_lcid = 0;  // Text / Memo sort order
  uint8_t sort_version = 0;
  uint16_t code_page = 0;   // Jet 3 text
  uint32_t complex_id = 0;  // Complex (ACE)
  uint16_t order = 0;       // position of the descriptor in the stored definition

  // From the column's design properties (absent in tables made without them). For a
  // calculated column, type_code is its result type and `expression` what Access computes.
  std::string expression;
  std::string default_value;      // an expression, as Access stores it
  std::string validation_rule;    // an expression; may leave out the column ("> 0")
  std::string validation_text;    // the message Access shows when the rule fails
  bool allow_zero_length = true;  // false only where the property says so
  bool required = false;

  bool fixed() const { return (flags & kColumnFixed) != 0; }
  bool autonumber() const { return (flags & kColumnAutoNumber) != 0; }
  bool long_value() const {
    return type_code == static_cast<uint8_t>(ColumnType::kMemo) ||
           type_code == static_cast<uint8_t>(ColumnType::kOle);
  }
};

struct IndexColumn {
  uint16_t column_number = 0;  // ColumnDef::number
  bool ascending = true;
};

// Index flag bits of a real index.
inline constexpr uint8_t kIndexUnique = 0x01;
inline constexpr uint8_t kIndexIgnoreNulls = 0x02;
inline constexpr uint8_t kIndexRequired = 0x08;

// A physical index: one B-tree.
struct RealIndexDef {
  uint32_t number = 0;
  std::vector<IndexColumn> columns;
  RowRef usage_map;  // the map listing this index's pages
  uint32_t root_page = 0;
  uint8_t flags = 0;
  uint32_t unique_count = 0;  // "unique entry count" statistic
  uint32_t stat_unknown = 0;
};

enum class IndexKind : uint8_t { kNormal = 0, kPrimaryKey = 1, kForeignKey = 2 };

// A logical index: what a user sees; several may share one real index.
struct IndexDef {
  std::string name;
  uint32_t number = 0;
  uint32_t real_index = 0;  // position in TableDef::real_indexes
  IndexKind kind = IndexKind::kNormal;
  uint8_t related_role = 0;
  int32_t related_index = -1;
  uint32_t related_table = 0;
  uint8_t cascade_updates = 0;
  uint8_t cascade_deletes = 0;
};

// The two maps of a Memo/OLE column's long-value pages.
struct LongValueMaps {
  uint16_t column_number = 0;
  RowRef owned;
  RowRef free_space;
};

struct TableDef {
  std::string name;
  uint32_t tdef_page = 0;                // first TDEF page = catalogue id
  std::vector<uint32_t> tdef_pages;      // every page of the definition, in order
  uint32_t tdef_length = 0;              // declared byte length
  uint8_t table_type = 0;                // 'N' user, 'S' system
  uint32_t row_count = 0;                // as stored
  uint32_t last_autonumber = 0;          // last Long AutoNumber handed out
  uint32_t last_complex_autonumber = 0;  // ACE
  uint16_t max_cols = 0;                 // column slots ever used
  uint16_t num_var_cols = 0;             // variable slots ever used
  uint16_t fixed_area = 0;               // bytes of the fixed area of a full row
  RowRef owned_pages;
  RowRef free_space_pages;
  std::vector<ColumnDef> columns;  // by column number (ColumnDef::order = stored slot)
  std::vector<RealIndexDef> real_indexes;
  std::vector<IndexDef> indexes;  // logical, by index number
  std::vector<LongValueMaps> long_value_maps;
  std::string validation_rule;  // the table's own rule, from its design properties
  std::string validation_text;

  // The column with this column number, or nullptr.
  const ColumnDef* FindColumnByNumber(uint16_t number) const;
  // Case-insensitive (ASCII) lookup by name, or nullptr.
  const ColumnDef* FindColumn(const std::string& name) const;
  bool IsPrimaryKey(const IndexDef& index) const { return index.kind == IndexKind::kPrimaryKey; }
  bool IsUnique(const IndexDef& index) const;
};

// The dump's type names: "BOOLEAN", "TEXT", "UNSUPPORTED_VARLEN", ...
const char* ColumnTypeName(const ColumnDef& column);

}  // namespace jet

#endif  // TABLOQUILL_JET_TABLE_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// The index key of a row about to be written: one column key per index column, built from
// the row's values (jet::Value, in TableDef::columns order) with each column's type, order
// and text sort order.
//
// PlanRowKey decides once per index whether its keys can be written at all; it refuses
// every index whose column type or sort order has no measured encoding, so nothing is
// ever keyed on a guess.

#ifndef TABLOQUILL_JET_KEYS_ROW_KEY_H_
#define TABLOQUILL_JET_KEYS_ROW_KEY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jet/format.h"
#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"
#include "keys/column_key.h"
#include "keys/sort_order.h"
#include "keys/text_key.h"

namespace jet::keys {

struct RowKeyColumn {
  std::size_t value_index = 0;  // position in TableDef::columns and in a row's values
  KeyColumnType type = KeyColumnType::kLong;
  bool ascending = true;
  TextCollation collation = TextCollation::kGeneralLegacy;  // Text and Memo
  uint8_t scale = 0;                                        // Numeric
  std::string name;
};

struct RowKeyPlan {
  std::string index_name;  // "index 'PrimaryKey' of table 'Orders'", for messages
  std::vector<RowKeyColumn> columns;
  bool ace = false;  // .accdb: descending Numeric keys differ from .mdb
};

// How the file names its sort orders and format; the same for every table of a database.
struct KeyFileSettings {
  FileFormat format = FileFormat::kJet4;
  SortOrder database_order = kGeneralLegacyOrder;  // header default
};

// Plans the keys of real index `real` of `table`. NotSupported, naming the index and the
// column, when a column's type or sort order cannot be keyed exactly: Yes/No (no Access
// file with such an index to confirm its layout), OLE, attachments, extended dates,
// locale sort orders, Jet 3 files.
Status PlanRowKey(const TableDef& table, std::size_t real, const KeyFileSettings& settings,
                  RowKeyPlan* out);

// A readable name for real index `real`: the logical name(s) using it and the table.
std::string DescribeIndex(const TableDef& table, std::size_t real);

struct RowKey {
  std::vector<uint8_t> key;
  bool all_null = true;  // every key column is Null
  bool any_null = false;
  std::size_t first_null = 0;  // plan column of the first Null, when any_null
};

// Builds the key of a row. InvalidArgument, naming the column, when a value does not suit
// its column (wrong kind, text the tables cannot key exactly, a key longer than 510 bytes).
Status BuildRowKey(const RowKeyPlan& plan, const std::vector<Value>& row, RowKey* out);

}  // namespace jet::keys

#endif  // TABLOQUILL_JET_KEYS_ROW_KEY_H_

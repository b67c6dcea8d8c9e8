// Copyright 2026 Harrowfen. All rights reserved.
//
// The index key of a row, recomputed from its decoded values: what the index should hold
// for it.

#ifndef TABLOQUILL_JET_CHECK_ROW_KEY_H_
#define TABLOQUILL_JET_CHECK_ROW_KEY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jet/table.h"
#include "jet/value.h"
#include "keys/sort_order.h"

namespace jet::check {

struct KeySettings {
  bool ace = false;  // .accdb: descending Numeric keys differ
  keys::SortOrder database_order = keys::kGeneralLegacyOrder;  // for columns recording LCID 0
};

enum class KeyOutcome : uint8_t {
  kExact,      // the key Access stores
  kUncertain,  // computed, but the text holds a character whose weight Access uses is unknown
  kUnknown,    // cannot be computed (sort order without a table, unindexable type)
};

struct RowKey {
  KeyOutcome outcome = KeyOutcome::kExact;
  std::vector<uint8_t> key;
  bool all_null = true;  // every key column is Null
  bool any_null = false;
  std::string why;  // for kUnknown: the reason
};

// Tells up front whether the keys of an index can be computed at all; the reason if not.
bool IndexKeysComputable(const TableDef& table, const RealIndexDef& index,
                         const KeySettings& settings, std::string* why);

// The key of the row whose values (in table.columns order) are given.
void ComputeRowKey(const TableDef& table, const RealIndexDef& index,
                   const std::vector<Value>& values, const KeySettings& settings, RowKey* out);

}  // namespace jet::check

#endif  // TABLOQUILL_JET_CHECK_ROW_KEY_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Design properties Access keeps for a table and its columns in the LvProp column of the
// table's catalogue row: a blob of named values ("MR2\0", or "KKD\0" in Access 97 files),
// one list for the table and one per column. The engine reads the few it acts on: a
// calculated column's expression and result type, default values, validation rules and
// texts, "allow zero length" and "required".

#ifndef TABLOQUILL_JET_CORE_PROPERTIES_H_
#define TABLOQUILL_JET_CORE_PROPERTIES_H_

#include <map>
#include <string>
#include <string_view>

#include "core/database_rep.h"
#include "jet/status.h"
#include "jet/table.h"

namespace jet {

// One object's properties: by list name ("" for the object's own), then property name.
struct PropertyValue {
  uint8_t type = 0;    // a column type code
  std::string text;    // Text and Memo values, as UTF-8
  int64_t number = 0;  // Yes/No, Byte, Integer and Long values
};
using PropertyList = std::map<std::string, PropertyValue>;
using PropertyLists = std::map<std::string, PropertyList>;

// Parses a blob; Corruption when it is not one.
Status ParseProperties(std::string_view blob, PropertyLists* out);

// Applies the properties the catalogue holds for the table to its definition (result types
// and expressions of calculated columns, defaults, rules). Tables without any are left as
// they are.
Status ApplyTableProperties(const Database::Rep& rep, TableDef* def);

}  // namespace jet

#endif  // TABLOQUILL_JET_CORE_PROPERTIES_H_

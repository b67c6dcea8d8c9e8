// Copyright 2026 Harrowfen. All rights reserved.
//
// TableWriter: adds rows to an existing table of a database opened for writing
// (OpenOptions::read_only = false).
//
//   std::unique_ptr<jet::TableWriter> writer;
//   jet::Status s = jet::TableWriter::Open(db.get(), "Customers", &writer);
//   s = writer->InsertText({"42", "Smith", std::nullopt, "2024-03-05"});
//
// Values come in TableDef::columns order. Text is converted to each column's type the
// way Access converts it (see the conversion rules in write/value_convert.h); a value
// that cannot be converted, a duplicate key or a missing required value refuses the
// row with a Status that says which value and column, and nothing is stored. Null
// (std::nullopt) in an AutoNumber column lets the engine number the row.
//
// Every insert is in the file when it returns (written through to the operating
// system, no private cache), in an order that leaves a file that opens with every
// row whose insert returned if the program stops at any moment. Other copies of this
// program may write to the same database at the same time; each change runs under a
// lock they all respect. A database open in Access (its lock file in use) is refused.
//
// REQUIRES: the writer is destroyed before its Database closes. Not thread-safe.

#ifndef TABLOQUILL_JET_TABLE_WRITER_H_
#define TABLOQUILL_JET_TABLE_WRITER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/database.h"
#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace jet {

class TableWriter {
 public:
  // Opens a writer for the table called name (case-insensitive). Errors: NotFound,
  // InvalidArgument (database opened read-only), NotSupported (a format, column or
  // index kind the engine cannot write correctly), Locked (in use elsewhere).
  static Status Open(Database* db, std::string_view name, std::unique_ptr<TableWriter>* writer);
  virtual ~TableWriter();

  // The table's definition as the writer last read it.
  virtual const TableDef& table() const = 0;

  // Adds one row of values, each converted to its column's type.
  virtual Status Insert(const std::vector<Value>& values) = 0;
  // Adds one row given as texts; std::nullopt is Null.
  virtual Status InsertText(const std::vector<std::optional<std::string>>& values) = 0;

  // Where the last row went, and the Long AutoNumber it was given (0 when none).
  virtual RowRef last_row() const = 0;
  virtual int32_t last_autonumber() const = 0;
};

}  // namespace jet

#endif  // TABLOQUILL_JET_TABLE_WRITER_H_

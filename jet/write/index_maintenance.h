// Copyright 2026 Harrowfen. All rights reserved.
//
// IndexMaintenance: keeps every index of one table right while rows are added to it.
//
//   std::unique_ptr<IndexMaintenance> indexes;
//   JET_RETURN_IF_ERROR(IndexMaintenance::ForTable(&context, table, &indexes));
//   JET_RETURN_IF_ERROR(indexes->Prepare(values));  // refuses duplicates, missing values
//   ... store the row at `where` ...
//   JET_RETURN_IF_ERROR(indexes->Apply(where));     // then write unique_counts() back
//
// ForTable refuses a table any of whose indexes cannot be keyed exactly (see PlanRowKey).
// Prepare builds one key per index and checks them without writing anything: a duplicate
// in a unique index or primary key, a Null in a required column, or a reference (through
// a relationship that enforces integrity) to a row the other table does not have, is a
// Constraint error.
// Apply adds the prepared entries, splitting pages as needed; new pages are taken through
// PageSpace::AllocatePage on the index's own usage map. The root page never moves.
//
// Decoded index pages are kept between rows. REQUIRES: the caller holds the write lock
// while calling Prepare, Apply or Complete, and calls Recheck whenever it took the lock
// again since the last of them.

#ifndef TABLOQUILL_JET_WRITE_INDEX_MAINTENANCE_H_
#define TABLOQUILL_JET_WRITE_INDEX_MAINTENANCE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"
#include "keys/row_key.h"
#include "write/write_context.h"

namespace jet::write {

class IndexMaintenance {
 public:
  static Status ForTable(WriteContext* context, const TableDef& table,
                         std::unique_ptr<IndexMaintenance>* out);
  ~IndexMaintenance();

  IndexMaintenance(const IndexMaintenance&) = delete;
  IndexMaintenance& operator=(const IndexMaintenance&) = delete;

  // Keys the row (values in TableDef::columns order) for every index and checks them.
  // Nothing is written; a failed Prepare leaves nothing prepared.
  Status Prepare(const std::vector<Value>& row);

  // Adds the prepared entries, pointing at the stored row. REQUIRES: a successful Prepare
  // since the last Apply.
  Status Apply(RowRef where);

  // Adds the entries a stored row lacks: the row of an insert that stopped (a program
  // killed) after the row was stored and before all its entries were. Entries already
  // there are kept; nothing is checked, the row being in the table already.
  Status Complete(const std::vector<Value>& row, RowRef where);

  // Call after the writers' lock was taken afresh: puts back the pages of a change another
  // writer left half done, and has every kept index page compared with the file before
  // its next use (read again when another program changed it).
  Status Recheck();

  // The unique entry count of each real index (TableDef::real_indexes order), counting the
  // rows applied so far; for the table definition's statistics.
  const std::vector<uint32_t>& unique_counts() const { return unique_counts_; }

  // Puts back the pages an undo journal holds (a writer stopped during a split) and deletes
  // the journal. REQUIRES: the writers' lock is held.
  static Status RecoverStoppedChange(WriteContext* context, bool* recovered);

 private:
  struct Index;
  struct Reference;
  IndexMaintenance();
  static Status PlanReference(WriteContext* context, const TableDef& table, const IndexDef& logical,
                              const keys::KeyFileSettings& settings,
                              std::unique_ptr<Reference>* out);

  WriteContext* context_ = nullptr;
  std::vector<std::unique_ptr<Index>> indexes_;
  std::vector<std::unique_ptr<Reference>> references_;
  std::vector<uint32_t> unique_counts_;
  bool prepared_ = false;
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_INDEX_MAINTENANCE_H_

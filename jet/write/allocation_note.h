// Copyright 2026 Harrowfen. All rights reserved.
//
// The allocation note: a side file ("<database>.tqalloc") naming the page a writer is
// handing to an owner right now. Taking a page is three writes (its content, the global
// map, the owner's map); a writer that stops after the second leaves a page the global map
// calls used but no map lists, lost to every later writer. The note lets the next writer
// find that page and give it back.
//
// The note also names the tables whose rows a writer is changing. An insert stopped between
// its row and the table's counters leaves a row the counters do not count; whichever writer
// takes the writers' lock next settles every table named (see SettleTable), whatever table
// it came to write.
//
// Layout: "TQALLOC1", the page (4), the owner map's page (4) and row (4), a hash of the
// page's plain content (8), then PageHash of the bytes before it (8). At byte 36, the
// tables: "TQTABLE1", their number (4), the page of each one's definition (4 each), then
// PageHash of the bytes from "TQTABLE1" on (8).
// Little-endian. A record of zeros means no allocation is under way; no tables record, or
// one naming none, means no table is being changed. The content hash ties the allocation
// to this copy of the database: a note left beside another file never matches. Settling a
// table needs no such tie: it changes nothing in a table whose counters are right.

#ifndef TABLOQUILL_JET_WRITE_ALLOCATION_NOTE_H_
#define TABLOQUILL_JET_WRITE_ALLOCATION_NOTE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/env.h"
#include "jet/status.h"
#include "jet/table.h"

namespace jet::write {

std::string AllocationNotePath(const std::string& database_path);

struct PendingAllocation {
  uint32_t page = 0;
  RowRef owner_map;
  uint64_t content_hash = 0;
};

class AllocationNote {
 public:
  AllocationNote(Env* env, std::string database_path);
  ~AllocationNote();

  AllocationNote(const AllocationNote&) = delete;
  AllocationNote& operator=(const AllocationNote&) = delete;

  // Notes the allocation about to be made. Not synced: it guards against a writer
  // stopping, as the page writes themselves do.
  Status Record(const PendingAllocation& pending);
  // The allocation is complete (or never happened).
  Status Clear();
  // Empties a note found in the file (a stopped writer's, now dealt with).
  Status ClearStored();

  // Closes the file: another program may remove it while this one does not hold the
  // writers' lock. The next Record opens it afresh.
  void Release();
  // Removes the note when it records nothing (no allocation, no table). REQUIRES: the
  // writers' lock.
  void RemoveIfIdle();

  // The allocation a stopped writer left under way, if any. REQUIRES: the writers' lock.
  Status ReadPending(bool* found, PendingAllocation* pending);

  // Names the tables being changed (their definitions' pages); none clears the record.
  Status RecordTables(const std::vector<uint32_t>& tdef_pages);
  // The tables a writer left named. REQUIRES: the writers' lock.
  Status ReadTables(std::vector<uint32_t>* tdef_pages);

 private:
  Status Open();

  Env* env_;
  std::string path_;
  std::unique_ptr<File> file_;
  bool active_ = false;  // a record is in the file
};

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_ALLOCATION_NOTE_H_

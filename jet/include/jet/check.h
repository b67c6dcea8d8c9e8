// Copyright 2026 Harrowfen. All rights reserved.
//
// The structural check: reads a whole database and tells whether it holds together.
// Every page has the kind its role needs; the global usage map marks no page in use as
// free; every table's maps (owned pages, free-space pages, long values, indexes) list
// exactly pages that belong to it and no page belongs to two owners; stored row counts
// equal the rows found; long-value chains are whole; every index lists each row of its
// table once, with the key the row's values give, in order, in a well-linked tree.
//
//   jet::CheckReport report;
//   jet::Status s = jet::CheckFile("/data/a.mdb", {}, &report);
//   if (!s.ok()) ...                 // could not be checked (missing, encrypted, password)
//   else if (!report.ok()) ...       // report.fault, report.fault_page
//
// The check only reads. Index keys it cannot compute (a sort order without a key table)
// are listed in report.unchecked, never reported as faults.

#ifndef TABLOQUILL_JET_CHECK_H_
#define TABLOQUILL_JET_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/env.h"
#include "jet/status.h"

namespace jet {

struct CheckOptions {
  std::string password;  // database password (.mdb), if any
  Env* env = nullptr;    // Env::Default() when null
  // For a file whose writer was stopped (killed, power lost): let pass, per table, the one
  // insert that was under way, which the writer stores before its index entries and
  // counters. Every other row must still be whole. Off for an ordinary check.
  bool allow_interrupted_insert = false;
};

struct CheckReport {
  bool ok() const { return fault.empty(); }

  std::string fault;        // the first fault found, empty when the file holds
  uint32_t fault_page = 0;  // the page the fault concerns

  // What was looked at.
  uint32_t pages = 0;
  uint32_t free_pages = 0;
  uint32_t tables = 0;
  uint64_t rows = 0;
  uint64_t long_values = 0;  // stored outside their rows
  uint32_t indexes = 0;
  uint32_t indexes_key_checked = 0;  // entries compared with recomputed keys
  uint64_t index_entries = 0;
  uint32_t unowned_pages = 0;        // marked in use but part of no structure (left by Access)
  uint32_t interrupted_inserts = 0;  // let pass by CheckOptions::allow_interrupted_insert

  // Parts that could not be checked fully, each with its reason.
  std::vector<std::string> unchecked;

  // One line: "ok: 12 tables, 340 rows, ..." or "page N: fault".
  std::string Summary() const;
};

// Opens path read-only and checks it. Returns a failed Status only when the file cannot
// be checked at all (missing, not a database, encrypted, wrong password); a file that is
// damaged gives OK with the fault in *report.
Status CheckFile(const std::string& path, const CheckOptions& options, CheckReport* report);

// Checks an open database through its page layer (options.password and env unused).
Status CheckDatabase(Database* db, const CheckOptions& options, CheckReport* report);

}  // namespace jet

#endif  // TABLOQUILL_JET_CHECK_H_

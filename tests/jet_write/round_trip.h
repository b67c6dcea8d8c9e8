// Copyright 2026 Harrowfen. All rights reserved.
//
// Round-trip helpers: rows made up for any table (a text per column and the value
// the corpus dumps would show for it), and a check that our engine and the
// independent readers all read a written file as expected.

#ifndef TABLOQUILL_TESTS_JET_WRITE_ROUND_TRIP_H_
#define TABLOQUILL_TESTS_JET_WRITE_ROUND_TRIP_H_

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "jet/table.h"

namespace jet::test {

struct Cell {
  std::optional<std::string> text;  // what is inserted
  nlohmann::json expect;            // what a dump shows
};

// Row `i` for def. Texts include non-Latin characters; a Memo of 100 KB appears in
// row 5 and a chained one in row 6. AutoNumber columns are left to the engine and
// expected as first_autonumber + i.
std::vector<Cell> MakeRow(const TableDef& def, int i, int64_t first_autonumber);

// The expected dump of `corpus_file` with rows appended to `table`.
nlohmann::json ExpectedWithRows(const std::string& corpus_file, const std::string& table,
                                const std::vector<std::vector<Cell>>& rows);

// Dumps path with our engine and compares table `table` with expected; "" when equal,
// else the first difference.
std::string CompareOwnDump(const std::string& path, const std::string& table,
                           const nlohmann::json& expected);

// The end of every round-trip test: our own dump shows `expected` for the table, the file
// passes the structural check, and mdbtools and mdb-reader read it as expected too (the
// expected dump is written to `folder` for them). Skips the readers' part where they are
// not installed.
void ExpectReadBackAlike(const std::string& path, const std::string& table,
                         const nlohmann::json& expected, const std::string& folder);

}  // namespace jet::test

#endif  // TABLOQUILL_TESTS_JET_WRITE_ROUND_TRIP_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Helpers of the tests that add rows through the table writer to copies of Access-made
// tables with a text primary key ("row") and a second text index ("data").

#ifndef TABLOQUILL_TESTS_JET_INDEX_INSERT_ROWS_UTIL_H_
#define TABLOQUILL_TESTS_JET_INDEX_INSERT_ROWS_UTIL_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../jet_write/round_trip.h"
#include "jet/table_writer.h"

namespace jet::test {

struct FileCase {
  const char* file;
  const char* order;  // for the test name
};

// The same tables in .mdb (General legacy) and .accdb (General legacy and General).
inline constexpr FileCase kSortOrderFiles[] = {
    {"jackcess/V2000/testIndexPropertiesV2000.mdb", "mdb_GeneralLegacy"},
    {"jackcess/V2007/testIndexPropertiesV2007.accdb", "accdb_GeneralLegacy"},
    {"jackcess/V2010/testIndexPropertiesV2010.accdb", "accdb_General"},
};

inline std::string SortOrderName(const ::testing::TestParamInfo<FileCase>& info) {
  return info.param.order;
}

std::string FileBytes(const std::string& path);

using TextRow = std::pair<std::string, std::optional<std::string>>;  // row, data (Null)

// Inserts the rows; cells receives them as the dumps show them.
void InsertAll(TableWriter* writer, const std::vector<TextRow>& rows,
               std::vector<std::vector<Cell>>* cells);

// After rows were added to `table` of a copy of `corpus_file`: every index of the table
// against a table scan, the structural check, our dump and both independent readers
// against the expected rows (in the order they are stored).
void ExpectFileHolds(const std::string& path, const std::string& dir, const char* corpus_file,
                     const char* table, const std::vector<std::vector<Cell>>& cells);

}  // namespace jet::test

#endif  // TABLOQUILL_TESTS_JET_INDEX_INSERT_ROWS_UTIL_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Test utility: walks index trees and compares every index of a table with a table scan.
//
//   std::string fault = jet::testing::CheckTableIndexes(path, "Orders");
//   EXPECT_EQ(fault, "");
//
// A tree holds when every page is an index page of its table, node entries repeat the last
// entry of their child, all leaves sit at one depth and form one prev/next chain in the
// order the tree gives, and the leaf entries rise strictly. A table's indexes hold when each
// lists exactly one entry per row (key from the row's values, pointer to where the row is
// stored; ignore-nulls indexes leave all-Null rows out), nothing else, and unique indexes
// hold no key twice.

#ifndef TABLOQUILL_TESTS_JET_INDEX_INDEX_WALK_H_
#define TABLOQUILL_TESTS_JET_INDEX_INDEX_WALK_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jet/status.h"
#include "keys/index_page.h"

namespace jet::testing {

using PageReader = std::function<Status(uint32_t page, std::vector<uint8_t>* bytes)>;

struct TreeWalk {
  std::vector<keys::IndexEntry> entries;  // leaf entries in chain order
  uint32_t leaves = 0;
  uint32_t nodes = 0;
  uint32_t depth = 0;  // 1 for a root leaf
};

// "" when the tree rooted at `root` holds, else the first fault, naming its page.
std::string WalkIndexTree(const PageReader& read, uint32_t root, uint32_t tdef_page, TreeWalk* out);

struct IndexCheckSummary {
  uint64_t rows = 0;
  uint64_t entries = 0;  // over all indexes
  uint32_t indexes = 0;
  uint32_t max_depth = 0;
};

// Opens the database read-only and checks every index of `table`; "" when all hold.
std::string CheckTableIndexes(const std::string& path, const std::string& table,
                              const std::string& password = "",
                              IndexCheckSummary* summary = nullptr);

}  // namespace jet::testing

#endif  // TABLOQUILL_TESTS_JET_INDEX_INDEX_WALK_H_

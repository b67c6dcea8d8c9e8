// Copyright 2026 Harrowfen. All rights reserved.
//
// Walks one index B-tree from its root and checks its shape: every page is an index page
// of the owning table, entries are in index order within and across pages, each node
// entry bounds its child from above and lies below the next child, all leaves sit at one
// depth and form one prev/next chain in key order. Tests use it to list an index's entries.

#ifndef TABLOQUILL_JET_CHECK_INDEX_WALK_H_
#define TABLOQUILL_JET_CHECK_INDEX_WALK_H_

#include <cstdint>
#include <vector>

#include "core/pager.h"
#include "jet/status.h"
#include "keys/index_page.h"

namespace jet::check {

struct IndexWalk {
  std::vector<uint32_t> pages;            // every page of the tree, root first
  std::vector<uint32_t> leaves;           // leaf pages, in key order
  std::vector<keys::IndexEntry> entries;  // leaf entries, in index order
  std::vector<uint32_t> entry_leaf;       // the leaf page holding entries[i]
  int depth = 0;                          // 0 when the root is a leaf
};

// Walks the tree rooted at `root` of the table whose definition starts at `tdef_page`
// (Jet 4 / ACE pages). On a fault returns Corruption naming the page and sets *fault_page.
Status WalkIndex(Pager* pager, uint32_t tdef_page, uint32_t root, IndexWalk* out,
                 uint32_t* fault_page);

}  // namespace jet::check

#endif  // TABLOQUILL_JET_CHECK_INDEX_WALK_H_

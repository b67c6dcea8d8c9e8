// Copyright 2026 Harrowfen. All rights reserved.
//
// B-tree shaping on top of the page codec: where to descend, how to split a page that
// overflows and what its parent then holds, and a bulk build of a whole index from its sorted
// entries. Pages are identified by number only; allocation and I/O are the caller's.
//
// Node pages with two or more children keep the rightmost child in the tail pointer and one
// entry (the child's last entry + its page number) for each other child.

#ifndef TABLOQUILL_JET_KEYS_INDEX_TREE_H_
#define TABLOQUILL_JET_KEYS_INDEX_TREE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "jet/status.h"
#include "keys/index_page.h"

namespace jet::keys {

// Sorts entries into index order.
void SortIndexEntries(std::vector<IndexEntry>* entries);

// Number of distinct key byte strings among sorted entries: the index's unique entry count.
uint32_t CountDistinctKeys(std::span<const IndexEntry> sorted);

// Node entry pointing at `child_page` whose last entry is `child_last`.
IndexEntry NodeEntryFor(const IndexEntry& child_last, uint32_t child_page);

// The child of a node page to descend into when looking for `target`: the first entry not
// less than it, else the tail (else the last entry's child). 0 for a node with no children.
uint32_t ChildForEntry(const IndexPage& node, const IndexEntry& target);

// Every child page of a node, in key order (entries' children, then the tail).
std::vector<uint32_t> ChildPages(const IndexPage& node);

enum class SplitPolicy : uint8_t {
  kHalves,     // first half to a new page, as Jackcess does
  kRightEdge,  // all but the last entry stay: best when appending ever-larger keys
};

// Where `count` sorted entries that do not fit on one page are cut: how many go to the left
// page, given whether a cut at a place leaves both sides fitting. `preferred` (between 1 and
// count - 1; 0 for none) is taken when both sides fit there; otherwise the cut nearest the
// middle where both sides fit (off the middle when entry sizes differ). 0 when no cut makes
// both fit.
std::size_t ChooseSplitCut(std::size_t count, std::size_t preferred,
                           const std::function<bool(std::size_t)>& fits_at);

// Cuts sorted entries that do not fit on one page into a left and a right run that each
// fit, at ChooseSplitCut's place. kRightEdge falls back to kHalves when the left run would still overflow. The cut
// moves off the middle when entry sizes differ. InvalidArgument when no cut makes both fit.
Status SplitEntries(std::span<const IndexEntry> entries, bool leaf, std::size_t page_size,
                    SplitPolicy policy, std::vector<IndexEntry>* left,
                    std::vector<IndexEntry>* right);

// After a child page was split into a new page holding the lower entries (linked before
// the old page) and the old page keeping the upper ones, records the new page in its parent:
// an entry for `new_child` (ending with `new_child_last`) goes just before the old child's
// entry, or last when the old child is the tail. NotFound when `old_child` is not a child.
Status AddSplitChild(IndexPage* parent, uint32_t old_child, uint32_t new_child,
                     const IndexEntry& new_child_last);

// After the last entry of `child` changed, updates the parent's entry for it (nothing to do
// when the child is the tail). NotFound when `child` is not a child of the parent.
Status UpdateChildLast(IndexPage* parent, uint32_t child, const IndexEntry& new_last);

// A whole index laid out as pages, for a bulk build. Page references inside the plan
// (node entries' child_page, tail, prev, next) are indexes into `pages`; -1 means none.
struct PlannedIndexPage {
  bool leaf = true;
  uint8_t level = 0;
  std::vector<IndexEntry> entries;
  int32_t tail = -1;
  int32_t prev = -1;
  int32_t next = -1;
};

struct IndexTreePlan {
  std::vector<PlannedIndexPage> pages;  // leaves first, left to right, then each level up
  std::size_t root = 0;
};

// Lays out sorted leaf entries: leaves packed left to right (as many entries as fit after
// prefix compression), leaves linked in one chain, each node level built from the one below
// with the last child as tail, node siblings linked only under the same parent.
Status PlanIndexTree(std::vector<IndexEntry> sorted, std::size_t page_size, IndexTreePlan* out);

// Turns a plan into page images, page i of the plan going to page_numbers[i].
Status RenderIndexTree(const IndexTreePlan& plan, std::span<const uint32_t> page_numbers,
                       uint32_t tdef_page, std::size_t page_size,
                       std::vector<std::vector<uint8_t>>* pages);

}  // namespace jet::keys

#endif  // TABLOQUILL_JET_KEYS_INDEX_TREE_H_

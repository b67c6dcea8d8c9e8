// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/index_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "keys/column_key.h"
#include "keys/text_key.h"

namespace jet::keys {
namespace {

IndexEntry LongEntry(int32_t id, uint32_t page, uint8_t row) {
  IndexEntry e;
  AppendLongKey(id, true, &e.key);
  e.data_page = page;
  e.data_row = row;
  return e;
}

TEST(IndexTreeTest, SplitPolicies) {
  // Keys spread over the whole range share only the flag byte: 8 bytes an entry compressed.
  std::vector<IndexEntry> entries;
  for (int i = 0; i < 500; ++i) {
    auto id = static_cast<int32_t>(INT32_MIN + int64_t{i} * (1 << 23));
    entries.push_back(LongEntry(id, 100 + i / 50, i % 50));
  }
  ASSERT_FALSE(EntriesFit(entries, true, 4096));
  std::vector<IndexEntry> left, right;
  ASSERT_TRUE(SplitEntries(entries, true, 4096, SplitPolicy::kHalves, &left, &right).ok());
  EXPECT_EQ(left.size(), 250u);
  EXPECT_EQ(right.size(), 250u);
  // The right edge cannot keep 499 entries on one page, so it falls back to halves.
  ASSERT_TRUE(SplitEntries(entries, true, 4096, SplitPolicy::kRightEdge, &left, &right).ok());
  EXPECT_EQ(left.size(), 250u);
  entries.resize(452);  // 8 * 452 + 1 = 3617 bytes: one over
  ASSERT_FALSE(EntriesFit(entries, true, 4096));
  ASSERT_TRUE(SplitEntries(entries, true, 4096, SplitPolicy::kRightEdge, &left, &right).ok());
  EXPECT_EQ(left.size(), 451u);
  EXPECT_EQ(right.size(), 1u);

  // Uneven sizes move the cut off the middle.
  std::vector<IndexEntry> uneven;
  for (int i = 0; i < 7; ++i) {
    IndexEntry e;
    e.key.assign(i < 6 ? 500 : 10, static_cast<uint8_t>(i));
    uneven.push_back(e);
  }
  ASSERT_TRUE(SplitEntries(uneven, true, 4096, SplitPolicy::kHalves, &left, &right).ok());
  EXPECT_TRUE(EntriesFit(left, true, 4096));
  EXPECT_TRUE(EntriesFit(right, true, 4096));
  EXPECT_EQ(left.size() + right.size(), 7u);
}

TEST(IndexTreeTest, ParentBookkeeping) {
  IndexPage parent;
  parent.leaf = false;
  parent.entries = {NodeEntryFor(LongEntry(10, 1, 0), 20), NodeEntryFor(LongEntry(20, 1, 1), 21)};
  parent.tail_page = 22;

  EXPECT_EQ(ChildForEntry(parent, LongEntry(5, 0, 0)), 20u);
  EXPECT_EQ(ChildForEntry(parent, LongEntry(10, 1, 0)), 20u);
  EXPECT_EQ(ChildForEntry(parent, LongEntry(10, 1, 1)), 21u);
  EXPECT_EQ(ChildForEntry(parent, LongEntry(99, 0, 0)), 22u);

  // Page 21 split: its lower half went to new page 30.
  ASSERT_TRUE(AddSplitChild(&parent, 21, 30, LongEntry(15, 1, 0)).ok());
  EXPECT_EQ(ChildPages(parent), (std::vector<uint32_t>{20, 30, 21, 22}));
  // The tail split: the new page's entry goes last, the tail stays.
  ASSERT_TRUE(AddSplitChild(&parent, 22, 31, LongEntry(25, 1, 0)).ok());
  EXPECT_EQ(ChildPages(parent), (std::vector<uint32_t>{20, 30, 21, 31, 22}));
  EXPECT_TRUE(AddSplitChild(&parent, 99, 32, LongEntry(1, 1, 0)).IsNotFound());

  ASSERT_TRUE(UpdateChildLast(&parent, 21, LongEntry(21, 2, 0)).ok());
  EXPECT_EQ(parent.entries[2], NodeEntryFor(LongEntry(21, 2, 0), 21));
  EXPECT_TRUE(UpdateChildLast(&parent, 22, LongEntry(50, 1, 0)).ok());  // tail: nothing
  EXPECT_TRUE(UpdateChildLast(&parent, 77, LongEntry(50, 1, 0)).IsNotFound());
}

// Renders a plan, parses every page back and walks it like a reader would.
void CheckTree(const std::vector<IndexEntry>& sorted, int expect_min_height) {
  IndexTreePlan plan;
  ASSERT_TRUE(PlanIndexTree(sorted, 4096, &plan).ok());
  std::vector<uint32_t> numbers;
  for (std::size_t i = 0; i < plan.pages.size(); ++i) numbers.push_back(1000 + 3 * i);
  std::vector<std::vector<uint8_t>> images;
  ASSERT_TRUE(RenderIndexTree(plan, numbers, 77, 4096, &images).ok());
  std::map<uint32_t, IndexPage> pages;
  for (std::size_t i = 0; i < images.size(); ++i) {
    ASSERT_TRUE(ParseIndexPage(images[i], &pages[numbers[i]]).ok());
    EXPECT_EQ(pages[numbers[i]].tdef_page, 77u);
  }
  const IndexPage& root = pages[numbers[plan.root]];
  EXPECT_GE(root.level, expect_min_height);
  EXPECT_EQ(root.prev_page, 0u);
  EXPECT_EQ(root.next_page, 0u);

  // Every node entry is the last entry of its child; levels step down by one.
  std::function<IndexEntry(uint32_t)> last_of = [&](uint32_t n) {
    const IndexPage& p = pages.at(n);
    if (p.leaf) return p.entries.back();
    for (const auto& e : p.entries) {
      IndexEntry child_last = last_of(e.child_page);
      EXPECT_EQ(pages.at(e.child_page).level + 1, p.level);
      child_last.child_page = e.child_page;
      EXPECT_EQ(child_last, e);
    }
    EXPECT_GE(ChildPages(p).size(), 2u);
    return last_of(p.tail_page);
  };
  if (!sorted.empty()) {
    EXPECT_EQ(last_of(numbers[plan.root]), sorted.back());
  }

  // Descend to the leftmost leaf, then follow the chain: every entry, in order.
  uint32_t n = numbers[plan.root];
  while (!pages.at(n).leaf) n = ChildPages(pages.at(n)).front();
  std::vector<IndexEntry> walked;
  uint32_t prev = 0;
  while (n != 0) {
    const IndexPage& p = pages.at(n);
    EXPECT_EQ(p.prev_page, prev);
    walked.insert(walked.end(), p.entries.begin(), p.entries.end());
    prev = n;
    n = p.next_page;
  }
  EXPECT_EQ(walked, sorted);

  // Descending from the root finds the leaf holding each sampled entry.
  for (std::size_t i = 0; i < sorted.size(); i += 97) {
    uint32_t at = numbers[plan.root];
    while (!pages.at(at).leaf) at = ChildForEntry(pages.at(at), sorted[i]);
    const auto& es = pages.at(at).entries;
    EXPECT_NE(std::find(es.begin(), es.end(), sorted[i]), es.end());
  }
}

TEST(IndexTreeTest, BulkBuildEmptyAndSmall) {
  CheckTree({}, 0);
  CheckTree({LongEntry(1, 5, 0), LongEntry(2, 5, 1)}, 0);
}

TEST(IndexTreeTest, BulkBuildTwoLevels) {
  std::vector<IndexEntry> entries;
  for (int i = 0; i < 30000; ++i) entries.push_back(LongEntry(i, 100 + i / 100, i % 100));
  CheckTree(entries, 1);
  EXPECT_EQ(CountDistinctKeys(entries), 30000u);
}

TEST(IndexTreeTest, BulkBuildThreeLevelsWithTextAndDuplicates) {
  std::mt19937 rng(99);
  std::vector<IndexEntry> entries;
  for (int i = 0; i < 6000; ++i) {
    std::u16string text;
    for (int k = 0; k < 120; ++k) text += static_cast<char16_t>(u'a' + rng() % 26);
    IndexEntry e;
    AppendTextKeyUnchecked(text, TextCollation::kGeneral, true, &e.key);
    e.data_page = 200 + i / 10;
    e.data_row = i % 10;
    entries.push_back(e);
    if (i % 50 == 0) {  // a duplicate key on another row
      e.data_row = 200;
      entries.push_back(e);
    }
  }
  SortIndexEntries(&entries);
  CheckTree(entries, 2);
  EXPECT_EQ(CountDistinctKeys(entries), 6000u);
}

}  // namespace
}  // namespace jet::keys

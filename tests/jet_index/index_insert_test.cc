// Copyright 2026 Harrowfen. All rights reserved.
//
// The tree insert on its own, over pages held in memory: page images equal the codec's,
// and many inserts in every order leave a tree the walker accepts, with every entry found.

#include "keys/index_insert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "index_walk.h"
#include "keys/column_key.h"
#include "keys/index_tree.h"
#include "keys/text_key.h"

namespace jet::keys {

// Reaches the writer's decoded pages, which are private to it.
class IndexPageImagePeer {
 public:
  using Page = IndexTreeWriter::Page;
  static Page FromIndexPage(const IndexPage& page) { return IndexTreeWriter::FromIndexPage(page); }
  static IndexPage ToIndexPage(const Page& page) { return IndexTreeWriter::ToIndexPage(page); }
  static bool Fits(const Page& page, std::size_t page_size) {
    return IndexTreeWriter::Fits(page, page_size);
  }
  static Status Render(const Page& page, std::size_t page_size, std::vector<uint8_t>* out) {
    return IndexTreeWriter::Render(page, page_size, out);
  }
};

namespace {

constexpr uint32_t kTdef = 77;
constexpr uint32_t kRoot = 5;

class MemoryStore : public IndexPageStore {
 public:
  MemoryStore() { pages_[kRoot] = EmptyIndexPage(kTdef); }
  Status ReadPage(uint32_t page, uint8_t* buf) override {
    auto it = pages_.find(page);
    if (it == pages_.end()) return Status::Corruption("no page " + std::to_string(page));
    std::copy(it->second.begin(), it->second.end(), buf);
    return Status::OK();
  }
  Status WritePage(uint32_t page, const uint8_t* buf) override {
    if (!pages_.count(page)) return Status::Corruption("write to unknown page");
    ExpectCanonical(buf);
    pages_[page].assign(buf, buf + kIndexPageSize);
    ++writes;
    return Status::OK();
  }
  Status AddPage(const uint8_t* content, uint32_t* page) override {
    *page = next_++;
    ExpectCanonical(content);
    pages_[*page].assign(content, content + kIndexPageSize);
    return Status::OK();
  }
  // Every page written is byte for byte what the codec builds from its entries, however
  // the writer came by the image (rendered whole or patched).
  static void ExpectCanonical(const uint8_t* buf) {
    std::span<const uint8_t> bytes(buf, kIndexPageSize);
    IndexPage parsed;
    ASSERT_TRUE(ParseIndexPage(bytes, &parsed).ok());
    std::vector<uint8_t> built;
    ASSERT_TRUE(BuildIndexPage(parsed, kIndexPageSize, PrefixPolicy::kWhenNeeded, &built).ok());
    EXPECT_TRUE(std::equal(built.begin(), built.end(), bytes.begin()));
  }
  jet::testing::PageReader Reader() {
    return [this](uint32_t page, std::vector<uint8_t>* bytes) {
      auto it = pages_.find(page);
      if (it == pages_.end()) return Status::Corruption("no page");
      *bytes = it->second;
      return Status::OK();
    };
  }
  int writes = 0;

 private:
  std::map<uint32_t, std::vector<uint8_t>> pages_;
  uint32_t next_ = 100;
};

std::vector<uint8_t> LongKey(int32_t v, bool ascending = true) {
  std::vector<uint8_t> k;
  AppendLongKey(v, ascending, &k);
  return k;
}

std::vector<uint8_t> TextKey(const std::string& s) {
  std::u16string u(s.begin(), s.end());
  std::vector<uint8_t> k;
  AppendTextKeyUnchecked(u, TextCollation::kGeneral, true, &k);
  return k;
}

// Checks the tree and that it lists exactly `want` (sorted here); returns its depth.
uint32_t ExpectTree(MemoryStore& store, std::vector<IndexEntry> want) {
  jet::testing::TreeWalk walk;
  std::string fault = jet::testing::WalkIndexTree(store.Reader(), kRoot, kTdef, &walk);
  EXPECT_EQ(fault, "");
  SortIndexEntries(&want);
  EXPECT_EQ(walk.entries.size(), want.size());
  for (std::size_t i = 0; i < want.size() && i < walk.entries.size(); ++i) {
    if (walk.entries[i].key != want[i].key || walk.entries[i].data_page != want[i].data_page ||
        walk.entries[i].data_row != want[i].data_row) {
      ADD_FAILURE() << "entry " << i << " differs";
      break;
    }
  }
  return walk.depth;
}

TEST(IndexInsertTest, PageImagesEqualTheCodecsWithAndWithoutCompression) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    IndexPage page;
    page.leaf = round % 2 == 0;
    page.tdef_page = kTdef;
    page.prev_page = 3;
    page.next_page = 9;
    page.tail_page = page.leaf ? 0 : 11;
    page.level = page.leaf ? 0 : 2;
    // Near-full pages of shared-prefix text keys force compression on some rounds.
    const int n = 20 + round * 6;
    for (int i = 0; i < n; ++i) {
      IndexEntry e;
      e.key = TextKey("customer number " + std::to_string(100000 + rng() % 900000));
      e.data_page = rng() % 0xFFFFFF;
      e.data_row = static_cast<uint8_t>(rng());
      e.child_page = page.leaf ? 0 : 1000 + i;
      page.entries.push_back(e);
    }
    SortIndexEntries(&page.entries);
    auto flat = IndexPageImagePeer::FromIndexPage(page);
    std::vector<uint8_t> codec, ours;
    const bool fits = EntriesFit(page.entries, page.leaf, kIndexPageSize);
    ASSERT_EQ(IndexPageImagePeer::Fits(flat, kIndexPageSize), fits) << round;
    if (!fits) continue;
    ASSERT_TRUE(BuildIndexPage(page, kIndexPageSize, PrefixPolicy::kWhenNeeded, &codec).ok());
    ASSERT_TRUE(IndexPageImagePeer::Render(flat, kIndexPageSize, &ours).ok());
    EXPECT_EQ(ours, codec) << round;
    IndexPage back = IndexPageImagePeer::ToIndexPage(flat);
    EXPECT_EQ(back.entries, page.entries);
  }
}

struct OrderCase {
  const char* name;
  int count;
  int pattern;  // 0 ascending, 1 descending, 2 random, 3 many duplicates
  bool text;
  std::size_t text_length;  // text keys: characters of padding
  uint32_t min_depth;
};

class IndexInsertOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(IndexInsertOrderTest, TreeHoldsEveryEntryInOrder) {
  const OrderCase& c = GetParam();
  MemoryStore store;
  IndexTreeWriter tree(&store, kTdef, kRoot);
  std::vector<int> values(c.count);
  for (int i = 0; i < c.count; ++i) values[i] = i;
  std::mt19937 rng(11);
  if (c.pattern == 1) std::reverse(values.begin(), values.end());
  if (c.pattern >= 2) std::shuffle(values.begin(), values.end(), rng);
  std::vector<IndexEntry> want;
  for (int i = 0; i < c.count; ++i) {
    const int v = c.pattern == 3 ? values[i] % 37 : values[i];
    IndexEntry e;
    e.key = c.text ? TextKey(std::to_string(v * 7919 % 100003) + std::string(c.text_length, 'x'))
                   : LongKey(v);
    e.data_page = 1000 + i / 50;
    e.data_row = static_cast<uint8_t>(i % 50);
    bool found = true;
    ASSERT_TRUE(tree.HasKey(e.key, &found).ok());
    if (c.pattern != 3) {
      ASSERT_FALSE(found) << i;
    }
    ASSERT_TRUE(tree.Insert(e.key, e.data_page, e.data_row).ok()) << i;
    ASSERT_TRUE(tree.HasKey(e.key, &found).ok());
    ASSERT_TRUE(found) << i;
    want.push_back(e);
    if (i % 997 == 0) ExpectTree(store, want);
    if (HasFatalFailure() || HasFailure()) return;
  }
  EXPECT_GE(ExpectTree(store, want), c.min_depth);
  EXPECT_GT(tree.counters().root_splits, 0u);
  // A fresh writer reads the same tree back from the pages alone.
  IndexTreeWriter again(&store, kTdef, kRoot);
  for (const auto& e : want) {
    bool found = false;
    ASSERT_TRUE(again.HasKey(e.key, &found).ok());
    ASSERT_TRUE(found);
  }
  bool found = true;
  ASSERT_TRUE(again.HasKey(LongKey(-5), &found).ok());
  EXPECT_FALSE(found);
}

INSTANTIATE_TEST_SUITE_P(Orders, IndexInsertOrderTest,
                         ::testing::Values(OrderCase{"ascending_long", 30000, 0, false, 0, 2},
                                           OrderCase{"descending_long", 20000, 1, false, 0, 2},
                                           OrderCase{"random_long", 30000, 2, false, 0, 2},
                                           OrderCase{"random_text", 20000, 2, true, 8, 3},
                                           OrderCase{"ascending_text", 20000, 0, true, 8, 3},
                                           OrderCase{"long_random_text", 3000, 2, true, 200, 4},
                                           OrderCase{"duplicate_text", 8000, 3, true, 8, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ascending keys fill the leaves they leave behind whether they go at the end of the index
// or before keys already there (a sorted file loaded into a table that holds later keys).
// Cutting such a leaf in the middle left pages half empty, and where the later keys keep
// the run's entries from being stored compressed, far emptier still. Keys in random order
// are checked alongside: a chance run among them must not upset the tree.
TEST(IndexInsertTest, AscendingRunsLeaveFullLeavesWhereverTheyGo) {
  struct Case {
    const char* name;
    bool text;
    std::vector<int32_t> existing;  // keys there before the run
    bool shuffled;
    std::size_t padding = 0;  // text: characters after the number (long keys, deep trees)
    uint32_t min_depth = 2;
  };
  const Case cases[] = {
      {"numbers at the end", false, {-7, -3}, false},
      {"numbers before later keys", false, {2000000000, 2000000001, 2000000002}, false},
      {"numbers between keys", false, {-7, 2000000000}, false},
      {"numbers in random order", false, {2000000000}, true},
      {"text at the end", true, {-7, -3}, false},
      {"text before later keys", true, {2000000000, 2000000001, 2000000002}, false},
      {"text in random order", true, {2000000000}, true},
      {"long text at the end", true, {-7, -3}, false, 150, 4},
      {"long text before later keys", true, {2000000000, 2000000001, 2000000002}, false, 150, 4},
  };
  constexpr int kRun = 8000;
  uint32_t end_leaves = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    IndexTreeWriter tree(&store, kTdef, kRoot);
    std::vector<IndexEntry> want;
    auto add = [&](int32_t v, uint32_t page, uint8_t row) {
      IndexEntry e;
      if (c.text) {
        // Shared leading text, as in codes and names: stored compressed when a page holds
        // only such keys. Negative values sort first, the large ones ("z...") last.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%08d",
                      v < 0             ? "a"
                      : v >= 2000000000 ? "z"
                                        : "m",
                      v < 0 ? -v : v % 100000000);
        e.key = TextKey(buf + std::string(c.padding, 'q'));
      } else {
        e.key = LongKey(v);
      }
      e.data_page = page;
      e.data_row = row;
      ASSERT_TRUE(tree.Insert(e.key, e.data_page, e.data_row).ok()) << v;
      want.push_back(e);
    };
    for (int32_t v : c.existing) add(v, 50, 0);
    std::vector<int32_t> run(kRun);
    for (int i = 0; i < kRun; ++i) run[i] = i * 3;
    if (c.shuffled) std::shuffle(run.begin(), run.end(), std::mt19937(5));
    for (int i = 0; i < kRun; ++i) add(run[i], 1000 + i / 50, static_cast<uint8_t>(i % 50));
    if (HasFatalFailure()) return;
    EXPECT_GE(ExpectTree(store, want), c.min_depth);
    jet::testing::TreeWalk walk;
    ASSERT_EQ(jet::testing::WalkIndexTree(store.Reader(), kRoot, kTdef, &walk), "");
    if (std::string(c.name).ends_with("at the end")) end_leaves = walk.leaves;
    if (!c.shuffled) {
      EXPECT_LE(walk.leaves, end_leaves + 2);
    } else {
      // Random order fills leaves between half and whole.
      EXPECT_GT(walk.leaves, end_leaves * 5 / 4);
      EXPECT_LT(walk.leaves, end_leaves * 2 + 2);
    }
    // A fresh writer finds every entry in the pages alone.
    IndexTreeWriter again(&store, kTdef, kRoot);
    for (std::size_t i = 0; i < want.size(); i += 97) {
      bool found = false;
      ASSERT_TRUE(again.HasKey(want[i].key, &found).ok());
      EXPECT_TRUE(found) << i;
    }
  }
}

// A tree larger than the writer's page cache: pages are dropped and read again as needed,
// during random inserts and during runs handed to the leaf before (which may have been
// dropped), and the tree stays whole.
TEST(IndexInsertTest, CacheSmallerThanTheTreeDropsPagesAndLosesNothing) {
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "ascending run before a later key" : "random order");
    MemoryStore store;
    IndexTreeWriter tree(&store, kTdef, kRoot);
    tree.set_cache_limit(8);
    std::vector<IndexEntry> want;
    std::vector<int32_t> values(12000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i) * 5;
    if (run) {
      values.insert(values.begin(), 2000000000);
    } else {
      std::shuffle(values.begin(), values.end(), std::mt19937(3));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      IndexEntry e;
      e.key = LongKey(values[i]);
      e.data_page = 1000 + static_cast<uint32_t>(i / 50);
      e.data_row = static_cast<uint8_t>(i % 50);
      bool found = true;
      ASSERT_TRUE(tree.HasKey(e.key, &found).ok());
      ASSERT_FALSE(found) << i;
      ASSERT_TRUE(tree.Insert(e.key, e.data_page, e.data_row).ok()) << i;
      ASSERT_LE(tree.cached_pages(), 8u + 4u) << i;  // a split adds a few before the next trim
      want.push_back(e);
    }
    // A run keeps to a few pages; random inserts go all over the tree.
    EXPECT_GT(tree.counters().pages_dropped, run ? 0u : 1000u);
    if (run) {
      EXPECT_GT(tree.counters().runs_handed_back, 0u);
    }
    ExpectTree(store, want);
  }
}

TEST(IndexInsertTest, SameEntryTwiceIsRefusedAndLeavesTheTreeAlone) {
  MemoryStore store;
  IndexTreeWriter tree(&store, kTdef, kRoot);
  ASSERT_TRUE(tree.Insert(LongKey(1), 1000, 0).ok());
  const int writes = store.writes;
  EXPECT_FALSE(tree.Insert(LongKey(1), 1000, 0).ok());
  EXPECT_EQ(store.writes, writes);
  EXPECT_FALSE(tree.Insert(LongKey(2), 0x1000000, 0).ok());
  ExpectTree(store, {IndexEntry{LongKey(1), 1000, 0, 0}});
}

// Two writers over one tree take turns, as two programs sharing the file do: each keeps
// its decoded pages and rechecks them when its turn starts, so the pages the other one
// changed (splits included, and the way down to the last leaf) are read again and none of
// its entries is lost.
TEST(IndexInsertTest, RecheckedWritersTakingTurnsLoseNoEntry) {
  MemoryStore store;
  IndexTreeWriter a(&store, kTdef, kRoot), b(&store, kTdef, kRoot);
  std::vector<IndexEntry> want;
  std::mt19937 rng(5);
  int appended = 0;
  for (int turn = 0; turn < 60; ++turn) {
    IndexTreeWriter& w = turn % 2 == 0 ? a : b;
    w.Recheck();
    const int run = 1 + static_cast<int>(rng() % 150);
    for (int i = 0; i < run; ++i) {
      IndexEntry e;
      // Odd turns append above every key so far (as AutoNumbers do), even turns land
      // anywhere.
      e.key = turn % 2 == 1 ? TextKey("zz" + std::to_string(100000 + appended++))
                            : TextKey(std::to_string(rng() % 1000000) + "-" + std::to_string(turn));
      e.data_page = 1000 + turn;
      e.data_row = static_cast<uint8_t>(i);
      bool found = true;
      ASSERT_TRUE(w.HasKey(e.key, &found).ok());
      ASSERT_TRUE(w.Insert(e.key, e.data_page, e.data_row).ok()) << turn << " " << i;
      want.push_back(e);
    }
  }
  EXPECT_GE(ExpectTree(store, want), 2u);
}

TEST(IndexInsertTest, PageOfAnotherTableIsCorruption) {
  MemoryStore store;
  IndexTreeWriter tree(&store, kTdef + 1, kRoot);
  Status s = tree.Insert(LongKey(1), 1000, 0);
  EXPECT_TRUE(s.IsCorruption()) << s.ToString();
}

}  // namespace
}  // namespace jet::keys

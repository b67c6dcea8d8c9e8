// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/index_tree.h"

#include <algorithm>
#include <string>

namespace jet::keys {

namespace {

// Tracks the packed size of a run of sorted entries as entries are added at its end.
class PageFill {
 public:
  // Each entry is costed as its key bytes plus a fixed trailer, 4 bytes on a leaf and 8 on a node,
  // against the entry capacity IndexEntryCapacity gives for the page size.
  PageFill(bool leaf, std::size_t page_size)
      : trailer_(leaf ? 4 : 8), capacity_(IndexEntryCapacity(page_size)) {}

  // True when the run would still fit after appending e, prefix compression included.
  bool CanAdd(const IndexEntry& e) const { return SizeWith(e) <= capacity_; }
  void Add(const IndexEntry& e) {
    // The first key is kept so SizeWith can measure the prefix it shares with each later key.
    if (count_ == 0) first_key_ = e.key;
    sum_ += e.key.size() + trailer_;
    ++count_;
  }
  // Starts an empty run for the next page; the trailer and capacity stay.
  void Reset() {
    sum_ = 0;
    count_ = 0;
    first_key_.clear();
  }
  std::size_t count() const { return count_; }

 private:
  // Every stored entry but the first drops the prefix the first and last keys share.
  std::size_t SizeWith(const IndexEntry& e) const {
    // Uncompressed size with e appended; the first entry, or a run that fits without compression,
    // needs no prefix measured.
    std::size_t whole = sum_ + e.key.size() + trailer_;
    if (count_ == 0) return whole;
    if (whole <= capacity_) return whole;
    const auto& a = first_key_;
    std::size_t n = std::min(a.size(), e.key.size());
    std::size_t p = 0;
    while (p < n && a[p] == e.key[p]) ++p;
    // The shared prefix is taken off each of the count_ entries after the first. Example: 3
    // entries summing 30 bytes, a 10-byte key and a 4-byte trailer give 44; with capacity 40 and a
    // 2-byte shared prefix, 44 - 3*2 = 38 fits.
    return whole - count_ * p;
  }

  std::size_t trailer_;
  std::size_t capacity_;
  std::size_t sum_ = 0;
  std::size_t count_ = 0;
  std::vector<uint8_t> first_key_;
};

// Error for an entry that does not fit even alone on an empty page; n is its key size plus
// trailer.
Status TooBig(std::size_t n) {
  return Status::InvalidArgument("An index entry of " + std::to_string(n) +
                                 " bytes does not fit on an index page");
}

// A finished page of the level being built, as its parent sees it: its position in plan.pages and
// the entry its parent's entry copies.
struct ChildRef {
  int32_t page;     // plan index
  IndexEntry last;  // the child's last entry
};

}  // namespace

void SortIndexEntries(std::vector<IndexEntry>* entries) {
  // stable_sort keeps entries that compare equal in their input order.
  std::stable_sort(entries->begin(), entries->end(), [](const IndexEntry& a, const IndexEntry& b) {
    return CompareIndexEntries(a, b) < 0;
  });
}

uint32_t CountDistinctKeys(std::span<const IndexEntry> sorted) {
  uint32_t n = 0;
  // Counts each position whose key bytes differ from the previous entry's, so only adjacent
  // duplicates merge; an empty span gives 0.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i == 0 || sorted[i].key != sorted[i - 1].key) ++n;
  }
  return n;
}

IndexEntry NodeEntryFor(const IndexEntry& child_last, uint32_t child_page) {
  // Copies the whole child entry and replaces only child_page.
  IndexEntry e = child_last;
  e.child_page = child_page;
  return e;
}

uint32_t ChildForEntry(const IndexPage& node, const IndexEntry& target) {
  // Each entry holds its child's last entry, so the first entry not below target names the child
  // whose range can hold it; the scan relies on entries being stored in key order.
  for (const auto& e : node.entries) {
    if (CompareIndexEntries(e, target) >= 0) return e.child_page;
  }
  // Page 0 stands for no tail.
  if (node.tail_page != 0) return node.tail_page;
  return node.entries.empty() ? 0 : node.entries.back().child_page;
}

std::vector<uint32_t> ChildPages(const IndexPage& node) {
  std::vector<uint32_t> out;
  for (const auto& e : node.entries) out.push_back(e.child_page);
  if (node.tail_page != 0) out.push_back(node.tail_page);
  return out;
}

std::size_t ChooseSplitCut(std::size_t count, std::size_t preferred,
                           const std::function<bool(std::size_t)>& fits_at) {
  // Fewer than two entries cannot be cut with both sides non-empty.
  if (count < 2) return 0;
  if (preferred > 0 && preferred < count && fits_at(preferred)) return preferred;
  // The search runs outward from the middle, rounded up, trying the lower cut first at each
  // distance. Example: count 5 gives mid 3, then tries 3, 2, 4, 1; cuts outside 1 to count - 1 are
  // never tried.
  const std::size_t mid = (count + 1) / 2;
  for (std::size_t d = 0; d < count; ++d) {
    if (mid >= d && mid - d >= 1 && fits_at(mid - d)) return mid - d;
    if (d > 0 && mid + d <= count - 1 && fits_at(mid + d)) return mid + d;
  }
  return 0;
}

Status SplitEntries(std::span<const IndexEntry> entries, bool leaf, std::size_t page_size,
                    SplitPolicy policy, std::vector<IndexEntry>* left,
                    std::vector<IndexEntry>* right) {
  const std::size_t n = entries.size();
  if (n < 2) return Status::InvalidArgument("A page with fewer than two entries cannot be split");
  // kRightEdge prefers cutting before the last entry so only it moves right; kHalves passes 0,
  // meaning no preference.
  const std::size_t preferred = policy == SplitPolicy::kRightEdge ? n - 1 : 0;
  // A cut is accepted only when both [0, at) and [at, n) fit on a page of their own.
  const std::size_t cut = ChooseSplitCut(n, preferred, [&](std::size_t at) {
    return EntriesFit(entries.subspan(0, at), leaf, page_size) &&
           EntriesFit(entries.subspan(at), leaf, page_size);
  });
  if (cut == 0) {
    return Status::InvalidArgument("These index entries cannot be split over two pages");
  }
  // Outputs are replaced, not appended to, and stay untouched when an error is returned.
  left->assign(entries.begin(), entries.begin() + cut);
  right->assign(entries.begin() + cut, entries.end());
  return Status::OK();
}

Status AddSplitChild(IndexPage* parent, uint32_t old_child, uint32_t new_child,
                     const IndexEntry& new_child_last) {
  auto& es = parent->entries;
  // The new page holds the lower entries, so its entry goes immediately before the old child's
  // entry to keep key order.
  for (std::size_t i = 0; i < es.size(); ++i) {
    if (es[i].child_page == old_child) {
      es.insert(es.begin() + i, NodeEntryFor(new_child_last, new_child));
      return Status::OK();
    }
  }
  if (parent->tail_page == old_child) {
    // The tail has no entry, so the new child's entry becomes the last one, still before the tail
    // in key order.
    es.push_back(NodeEntryFor(new_child_last, new_child));
    return Status::OK();
  }
  return Status::NotFound("Page " + std::to_string(old_child) +
                          " is not a child of this index node");
}

Status UpdateChildLast(IndexPage* parent, uint32_t child, const IndexEntry& new_last) {
  // The tail's upper bound is not stored in the parent, so nothing changes.
  if (parent->tail_page == child) return Status::OK();
  for (auto& e : parent->entries) {
    if (e.child_page == child) {
      e = NodeEntryFor(new_last, child);
      return Status::OK();
    }
  }
  return Status::NotFound("Page " + std::to_string(child) + " is not a child of this index node");
}

Status PlanIndexTree(std::vector<IndexEntry> sorted, std::size_t page_size, IndexTreePlan* out) {
  // A zero capacity would let no entry fit anywhere.
  if (IndexEntryCapacity(page_size) == 0) {
    return Status::InvalidArgument("Page size too small for an index");
  }
  // Equal neighbours are allowed; only a strictly descending pair is refused, reporting the later
  // entry's index.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (CompareIndexEntries(sorted[i - 1], sorted[i]) > 0) {
      return Status::InvalidArgument("Index entries are not in order at entry " +
                                     std::to_string(i));
    }
  }
  IndexTreePlan plan;

  // Leaves.
  std::vector<ChildRef> level;
  {
    PageFill fill(true, page_size);
    PlannedIndexPage page;
    for (auto& e : sorted) {
      // The current leaf is closed and a new one started; an entry that fails even on an empty
      // page is too big for any page.
      if (!fill.CanAdd(e)) {
        if (fill.count() == 0) return TooBig(e.key.size() + 4);
        plan.pages.push_back(std::move(page));
        page = PlannedIndexPage();
        fill.Reset();
        if (!fill.CanAdd(e)) return TooBig(e.key.size() + 4);
      }
      page.entries.push_back(e);
      fill.Add(page.entries.back());
    }
    // The last leaf is always pushed, so an empty input still gives one empty leaf, which becomes
    // the root.
    plan.pages.push_back(std::move(page));
    for (std::size_t i = 0; i < plan.pages.size(); ++i) {
      auto& p = plan.pages[i];
      if (i > 0) p.prev = static_cast<int32_t>(i - 1);
      if (i + 1 < plan.pages.size()) p.next = static_cast<int32_t>(i + 1);
      // A leaf is empty only for an empty input, which leaves level empty and skips the node loop.
      if (!p.entries.empty()) level.push_back({static_cast<int32_t>(i), p.entries.back()});
    }
  }

  // Node levels until one page remains.
  uint8_t height = 0;
  // Each pass builds one node level from the pages below until a single page is left; height
  // numbers node levels from 1.
  while (level.size() > 1) {
    ++height;
    // stored holds one entry per child except the rightmost, tail is the rightmost child so far,
    // children lists every child's plan index in order.
    struct Group {
      std::vector<IndexEntry> stored;
      ChildRef tail;
      std::vector<int32_t> children;
    };
    std::vector<Group> groups;
    Group cur;
    bool has_tail = false;
    PageFill fill(false, page_size);
    for (auto& child : level) {
      if (!has_tail) {
        cur.tail = child;
        cur.children = {child.page};
        has_tail = true;
        continue;
      }
      // Each new child pushes the previous tail down into a stored entry. Example: children A, B,
      // C give entries for A and B and tail C.
      IndexEntry e = NodeEntryFor(cur.tail.last, static_cast<uint32_t>(cur.tail.page));
      if (fill.CanAdd(e)) {
        cur.stored.push_back(std::move(e));
        fill.Add(cur.stored.back());
      } else {
        // The group closes with its current tail; failing to take even one entry means the entry
        // is too big, so every closed group has at least one stored entry, which the borrowing
        // below relies on.
        if (cur.stored.empty()) return TooBig(e.key.size() + 8);
        groups.push_back(std::move(cur));
        cur = Group();
        fill.Reset();
      }
      // In both branches the child becomes the tail; after a reset this makes it the only child of
      // the new group.
      cur.tail = child;
      cur.children.push_back(child.page);
    }
    groups.push_back(std::move(cur));
    // A node needs two children to have a tail: borrow the previous node's tail.
    if (groups.size() > 1 && groups.back().stored.empty()) {
      // The previous tail becomes the last group's first entry and first child, and the previous
      // group's last stored entry becomes its new tail, with child_page cleared.
      Group& prev = groups[groups.size() - 2];
      Group& last = groups.back();
      last.stored.push_back(NodeEntryFor(prev.tail.last, static_cast<uint32_t>(prev.tail.page)));
      last.children.insert(last.children.begin(), prev.tail.page);
      IndexEntry moved = prev.stored.back();
      prev.stored.pop_back();
      prev.children.pop_back();
      prev.tail = {static_cast<int32_t>(moved.child_page), moved};
      prev.tail.last.child_page = 0;
    }

    std::vector<ChildRef> next_level;
    for (auto& g : groups) {
      PlannedIndexPage page;
      page.leaf = false;
      // Node pages are numbered by height; leaves stay at level 0.
      page.level = height;
      page.entries = std::move(g.stored);
      page.tail = g.tail.page;
      // The node is appended after every page planned so far, so this is its plan index.
      const auto index = static_cast<int32_t>(plan.pages.size());
      // Children that are nodes link only to siblings under this parent.
      for (std::size_t i = 0; i < g.children.size(); ++i) {
        auto& child = plan.pages[g.children[i]];
        // Leaves keep the single chain set above.
        if (child.leaf) continue;
        child.prev = i > 0 ? g.children[i - 1] : -1;
        child.next = i + 1 < g.children.size() ? g.children[i + 1] : -1;
      }
      // The node's upper bound is its tail's last entry, carried up without a child page.
      IndexEntry last = g.tail.last;
      last.child_page = 0;
      plan.pages.push_back(std::move(page));
      next_level.push_back({index, std::move(last)});
    }
    level = std::move(next_level);
  }
  // With empty input the root is the single empty leaf at index 0.
  plan.root = level.empty() ? 0 : static_cast<std::size_t>(level.front().page);
  *out = std::move(plan);
  return Status::OK();
}

Status RenderIndexTree(const IndexTreePlan& plan, std::span<const uint32_t> page_numbers,
                       uint32_t tdef_page, std::size_t page_size,
                       std::vector<std::vector<uint8_t>>* pages) {
  if (page_numbers.size() != plan.pages.size()) {
    return Status::InvalidArgument("The index needs " + std::to_string(plan.pages.size()) +
                                   " pages but " + std::to_string(page_numbers.size()) +
                                   " page numbers were given");
  }
  // Maps a plan index to its page number; -1 becomes page 0, which stands for none.
  auto number = [&](int32_t i) -> uint32_t { return i < 0 ? 0 : page_numbers[i]; };
  // On an error the output keeps the images built before the failing page.
  pages->clear();
  for (const auto& planned : plan.pages) {
    IndexPage page;
    page.leaf = planned.leaf;
    page.tdef_page = tdef_page;
    page.level = planned.level;
    page.prev_page = number(planned.prev);
    page.next_page = number(planned.next);
    page.tail_page = planned.leaf ? 0 : number(planned.tail);
    page.entries = planned.entries;
    if (!planned.leaf) {
      // Only node entries hold plan indexes in child_page; leaf entries are kept as they are.
      for (auto& e : page.entries) e.child_page = number(static_cast<int32_t>(e.child_page));
    }
    std::vector<uint8_t> bytes;
    JET_RETURN_IF_ERROR(BuildIndexPage(page, page_size, PrefixPolicy::kWhenNeeded, &bytes));
    pages->push_back(std::move(bytes));
  }
  return Status::OK();
}

}  // namespace jet::keys

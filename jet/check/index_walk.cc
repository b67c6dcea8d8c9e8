// Copyright 2026 Harrowfen. All rights reserved.

#include "check/index_walk.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "core/page_rows.h"

namespace jet::check {

namespace {

// Deeper than any real index: 2^24 pages of at least two children each.
constexpr int kMaxDepth = 24;

// The lowest and highest entries of a subtree; both empty when it holds none.
struct Bounds {
  // Filled from the first and last entries of the leaves below. A subtree whose leaves are all
  // empty leaves both unset, and its parent then skips the bound checks for it.
  std::optional<keys::IndexEntry> lowest, highest;
};

// Keeps the state of one walk: the pages already visited, the prev/next links of each leaf in the
// order reached, and the depth of the first leaf. Visit must cover the whole tree before
// CheckChain reads this state.
class Walker {
 public:
  Walker(Pager* pager, uint32_t tdef, IndexWalk* out, uint32_t* fault_page)
      : pager_(pager), tdef_(tdef), out_(out), fault_page_(fault_page) {}

  // Checks one page, then recurses depth-first into children in entry order, with the tail child
  // last, so out_->pages is filled in preorder and leaves are reached left to right. The first
  // failure stops the whole walk, leaving out_ partly filled.
  Status Visit(uint32_t page, int depth, Bounds* bounds) {
    *bounds = Bounds{};
    // Tested before the seen set, so a very long chain of distinct pages is stopped even though no
    // page repeats.
    if (depth > kMaxDepth) {
      return Fail(page, "The index tree through " + PageName(page) +
                            " is deeper than any real index; it loops.");
    }
    // Page 0 is the "no page" value in tail and link fields, so it can never be a page of the
    // tree.
    if (page == 0 || page >= pager_->page_count()) {
      return Fail(page,
                  "An index tree points to " + PageName(page) + ", which lies outside the file.");
    }
    // insert returns false for a page already visited. That catches both a cycle and two parents
    // that share one child.
    if (!seen_.insert(page).second) {
      return Fail(page, "An index tree reaches " + PageName(page) + " twice.");
    }
    // Recorded before the page is read, so a page that fails to read or parse still appears in
    // out_->pages.
    out_->pages.push_back(page);
    std::string buf(pager_->page_size(), '\0');
    Status s = pager_->ReadPage(page, buf.data());
    if (!s.ok()) return Fail(page, s.message());
    keys::IndexPage p;
    s = keys::ParseIndexPage(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buf.data()), buf.size()), &p);
    if (!s.ok()) {
      return Fail(page, PageName(page) + " should be an index page of the table on " +
                            PageName(tdef_) + " but does not parse: " + s.message());
    }
    if (p.tdef_page != tdef_) {
      return Fail(page, "Index " + PageName(page) + " names the table on " + PageName(p.tdef_page) +
                            " as its owner instead of " + PageName(tdef_) + ".");
    }
    // The free-space count must equal capacity minus the packed size exactly. For example, a
    // capacity of 4000 and 3100 bytes of packed entries require free_space 900. The message clamps
    // used to capacity so that the subtraction cannot wrap when the entries overflow the page.
    const size_t used = keys::PackedEntriesSize(p.entries, p.leaf, p.prefix_length);
    const size_t capacity = keys::IndexEntryCapacity(buf.size());
    if (used > capacity || p.free_space != capacity - used) {
      return Fail(page, "Index " + PageName(page) + " records " + std::to_string(p.free_space) +
                            " free bytes but its entries leave " +
                            std::to_string(capacity - std::min(used, capacity)) + ".");
    }
    // Order must be strictly increasing, so two equal neighbouring entries fail as well.
    for (size_t i = 1; i < p.entries.size(); ++i) {
      if (keys::CompareIndexEntries(p.entries[i - 1], p.entries[i]) >= 0) {
        return Fail(page, "Entries " + std::to_string(i - 1) + " and " + std::to_string(i) +
                              " of index " + PageName(page) + " are out of order.");
      }
    }
    // p is moved so that VisitLeaf can move its entries into out_ without copying them. depth
    // counts levels below the root, so a root node with leaf children gives out_->depth 1.
    if (p.leaf) return VisitLeaf(page, depth, std::move(p), bounds);
    out_->depth = std::max(out_->depth, depth + 1);
    return VisitNode(page, depth, p, bounds);
  }

  // The leaves reached through the tree must be exactly the prev/next chain.
  Status CheckChain(uint32_t root) {
    // prev starts at 0, so the first leaf must link back to page 0, and the last leaf must link on
    // to 0. links_[i] belongs to leaves[i] because VisitLeaf pushes both together. For example,
    // with leaves 12, 15 and 9, leaf 15 must record prev 12 and next 9.
    uint32_t prev = 0;
    for (size_t i = 0; i < out_->leaves.size(); ++i) {
      uint32_t leaf = out_->leaves[i];
      const Links& l = links_[i];
      uint32_t want_next = i + 1 < out_->leaves.size() ? out_->leaves[i + 1] : 0;
      if (l.prev != prev) {
        return Fail(leaf, "Index leaf " + PageName(leaf) + " links back to " + PageName(l.prev) +
                              " but follows " + PageName(prev) + " in the index tree rooted at " +
                              PageName(root) + ".");
      }
      if (l.next != want_next) {
        return Fail(leaf, "Index leaf " + PageName(leaf) + " links on to " + PageName(l.next) +
                              " but is followed by " + PageName(want_next) +
                              " in the index tree rooted at " + PageName(root) + ".");
      }
      prev = leaf;
    }
    return Status::OK();
  }

 private:
  struct Links {
    uint32_t prev = 0, next = 0;
  };

  // Records the blamed page before building the Corruption status. On success *fault_page_ is left
  // untouched.
  Status Fail(uint32_t page, std::string message) {
    *fault_page_ = page;
    return Status::Corruption(std::move(message));
  }

  Status VisitLeaf(uint32_t page, int depth, keys::IndexPage p, Bounds* bounds) {
    // Level 0 marks a leaf, so a page flagged as a leaf with any other level counts as a fault.
    if (p.level != 0) {
      return Fail(page, "Index leaf " + PageName(page) + " records tree level " +
                            std::to_string(p.level) + "; leaves must record 0.");
    }
    // The first leaf reached fixes the depth that every later leaf must match.
    if (leaf_depth_ < 0) leaf_depth_ = depth;
    if (depth != leaf_depth_) {
      return Fail(page, "Index leaf " + PageName(page) + " lies at depth " + std::to_string(depth) +
                            " while other leaves lie at depth " + std::to_string(leaf_depth_) +
                            ".");
    }
    // Compares across leaves only. The first entry here is checked against the last entry of the
    // nearest earlier non-empty leaf, since empty leaves add nothing to out_->entries.
    if (!out_->entries.empty() && !p.entries.empty() &&
        keys::CompareIndexEntries(out_->entries.back(), p.entries.front()) >= 0) {
      return Fail(page, "The first entry of index leaf " + PageName(page) +
                            " does not come after the last entry of the leaf before it (" +
                            PageName(out_->entry_leaf.back()) + ").");
    }
    out_->leaves.push_back(page);
    links_.push_back(Links{p.prev_page, p.next_page});
    if (!p.entries.empty()) {
      bounds->lowest = p.entries.front();
      bounds->highest = p.entries.back();
    }
    for (auto& e : p.entries) {
      out_->entries.push_back(std::move(e));
      out_->entry_leaf.push_back(page);
    }
    return Status::OK();
  }

  // A node entry is its child's separator: no entry of the child lies above it, and every
  // entry of the next child lies above it (Access leaves separators stale after deletes,
  // so equality with the child's last entry is not required).
  Status VisitNode(uint32_t page, int depth, const keys::IndexPage& p, Bounds* bounds) {
    // A node with no entries and no tail has nothing to descend into.
    if (p.entries.empty() && p.tail_page == 0) {
      return Fail(page, "Index node " + PageName(page) + " has no children.");
    }
    // The separator of the child just visited. The next child's lowest entry must lie strictly
    // above it. The tail child has no separator, so it is bounded only from below.
    std::optional<keys::IndexEntry> previous_separator;
    auto visit_child = [&](uint32_t child, const keys::IndexEntry* separator) -> Status {
      Bounds b;
      JET_RETURN_IF_ERROR(Visit(child, depth + 1, &b));
      if (b.lowest) {
        if (previous_separator && keys::CompareIndexEntries(*b.lowest, *previous_separator) <= 0) {
          return Fail(child, "Index " + PageName(child) + " holds an entry that its parent " +
                                 PageName(page) + " places under an earlier child.");
        }
        // Checking only the highest entry is enough because the entries within and across leaves
        // are already known to be in order. An entry equal to the separator is allowed.
        if (separator != nullptr && keys::CompareIndexEntries(*b.highest, *separator) > 0) {
          return Fail(child, "Index " + PageName(child) + " holds an entry above the bound " +
                                 "its parent " + PageName(page) + " records for it.");
        }
        // Bounds build up across children: lowest comes from the first non-empty child and highest
        // from the last.
        if (!bounds->lowest) bounds->lowest = std::move(b.lowest);
        bounds->highest = std::move(b.highest);
      }
      if (separator != nullptr) previous_separator = *separator;
      return Status::OK();
    };
    for (const auto& e : p.entries) {
      if (e.child_page == 0) {
        return Fail(page, "An entry of index node " + PageName(page) + " has no child page.");
      }
      JET_RETURN_IF_ERROR(visit_child(e.child_page, &e));
    }
    if (p.tail_page != 0) JET_RETURN_IF_ERROR(visit_child(p.tail_page, nullptr));
    return Status::OK();
  }

  Pager* pager_;
  uint32_t tdef_;
  IndexWalk* out_;
  uint32_t* fault_page_;
  std::unordered_set<uint32_t> seen_;
  // One element per leaf, kept parallel to out_->leaves.
  std::vector<Links> links_;
  // -1 until the first leaf is reached.
  int leaf_depth_ = -1;
};

}  // namespace

// Resets *out so that results of an earlier walk do not mix in. The chain check runs only after
// the whole tree has been walked without fault, since it needs every leaf. The root's bounds are
// not used.
Status WalkIndex(Pager* pager, uint32_t tdef_page, uint32_t root, IndexWalk* out,
                 uint32_t* fault_page) {
  *out = IndexWalk{};
  Walker w(pager, tdef_page, out, fault_page);
  Bounds bounds;
  JET_RETURN_IF_ERROR(w.Visit(root, 0, &bounds));
  JET_RETURN_IF_ERROR(w.CheckChain(root));
  return Status::OK();
}

}  // namespace jet::check

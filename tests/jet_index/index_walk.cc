// Copyright 2026 Harrowfen. All rights reserved.

#include "index_walk.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/database_rep.h"
#include "jet/database.h"
#include "keys/index_tree.h"
#include "keys/row_key.h"

namespace jet::testing {

namespace {

using keys::IndexEntry;
using keys::IndexPage;

std::string Page(uint32_t n) { return "page " + std::to_string(n) + ": "; }

std::string Hex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (uint8_t c : b) {
    if (!s.empty()) s += ' ';
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

std::string Describe(const IndexEntry& e) {
  return "[" + Hex(e.key) + " -> " + std::to_string(e.data_page) + ":" +
         std::to_string(e.data_row) + "]";
}

bool SameLeafPart(const IndexEntry& a, const IndexEntry& b) {
  return a.key == b.key && a.data_page == b.data_page && a.data_row == b.data_row;
}

class Walker {
 public:
  Walker(const PageReader& read, uint32_t tdef) : read_(read), tdef_(tdef) {}

  // Walks the subtree at `number`; *last receives its last leaf entry (if any).
  std::string Visit(uint32_t number, uint32_t depth, TreeWalk* out, IndexEntry* last,
                    bool* has_last) {
    // Depth starts at 1 for the root and grows by one per node level, so a tree more than 24
    // levels deep is reported; this also bounds the recursion.
    if (depth > 24) return Page(number) + "the tree is deeper than any real index";
    // `seen_` spans the whole walk, so a page shared by two parents or a cycle in the child
    // pointers is reported here instead of being walked again or forever.
    if (!seen_.insert(number).second) return Page(number) + "reached twice in the tree";
    std::vector<uint8_t> bytes;
    Status s = read_(number, &bytes);
    if (!s.ok()) return Page(number) + s.ToString();
    IndexPage page;
    s = keys::ParseIndexPage(bytes, &page);
    if (!s.ok()) return Page(number) + s.message();
    if (page.tdef_page != tdef_) {
      return Page(number) + "belongs to table page " + std::to_string(page.tdef_page);
    }
    *has_last = false;
    if (page.leaf) {
      if (page.level != 0) return Page(number) + "a leaf with level " + std::to_string(page.level);
      // 0 means no leaf has been seen yet, which is never a real depth because the root starts at
      // 1; the first leaf fixes the depth every later leaf must share.
      if (leaf_depth_ == 0) leaf_depth_ = depth;
      if (leaf_depth_ != depth) return Page(number) + "a leaf at another depth than the others";
      ++out->leaves;
      leaves_.push_back(number);
      // Kept per page number so that CheckChain can append the entries in chain order without
      // parsing them again.
      leaf_entries_[number] = page.entries;
      if (!page.entries.empty()) {
        *last = page.entries.back();
        *has_last = true;
      }
      return "";
    }
    ++out->nodes;
    std::vector<uint32_t> children = keys::ChildPages(page);
    if (children.empty()) return Page(number) + "a node page without children";
    // Children are visited left to right, so `leaves_` ends up holding the leaves in tree order.
    for (std::size_t i = 0; i < children.size(); ++i) {
      IndexEntry child_last;
      bool child_has_last = false;
      std::string fault = Visit(children[i], depth + 1, out, &child_last, &child_has_last);
      if (!fault.empty()) return fault;
      // Only children that have an entry at the same position are compared. For entries [E0, E1]
      // and children [P1, P2, P3], E0 must match P1's last leaf entry and E1 must match P2's,
      // while P3 is only walked.
      if (i < page.entries.size()) {
        if (!child_has_last) {
          return Page(number) + "entry " + std::to_string(i) + " points at an empty subtree";
        }
        // SameLeafPart compares only the key, data page and data row, so any other fields of a
        // node entry do not take part in the comparison.
        if (!SameLeafPart(child_last, page.entries[i])) {
          return Page(number) + "entry " + std::to_string(i) + " " + Describe(page.entries[i]) +
                 " differs from the last entry " + Describe(child_last) + " of child page " +
                 std::to_string(children[i]);
        }
      }
      // The subtree's last entry is taken from the last child that had one, so a trailing empty
      // child leaves the earlier value in place.
      if (child_has_last) {
        *last = child_last;
        *has_last = true;
      }
    }
    return "";
  }

  // The chain from the leftmost leaf must visit the leaves in tree order.
  std::string CheckChain(TreeWalk* out) {
    uint32_t prev = 0;
    for (std::size_t i = 0; i < leaves_.size(); ++i) {
      std::vector<uint8_t> bytes;
      IndexPage page;
      // Pages are read again here because Visit kept only their entries, not their prev and next
      // links.
      if (!read_(leaves_[i], &bytes).ok() || !keys::ParseIndexPage(bytes, &page).ok()) {
        return Page(leaves_[i]) + "unreadable";
      }
      if (page.prev_page != prev) {
        return Page(leaves_[i]) + "prev is " + std::to_string(page.prev_page) + ", expected " +
               std::to_string(prev);
      }
      const uint32_t expected_next = i + 1 < leaves_.size() ? leaves_[i + 1] : 0;
      if (page.next_page != expected_next) {
        return Page(leaves_[i]) + "next is " + std::to_string(page.next_page) + ", expected " +
               std::to_string(expected_next);
      }
      const auto& entries = leaf_entries_[leaves_[i]];
      out->entries.insert(out->entries.end(), entries.begin(), entries.end());
      prev = leaves_[i];
    }
    // A comparison result of 0 also fails, so two identical adjacent entries are reported just as
    // entries out of order are.
    for (std::size_t i = 1; i < out->entries.size(); ++i) {
      if (keys::CompareIndexEntries(out->entries[i - 1], out->entries[i]) >= 0) {
        return "leaf entries out of order: " + Describe(out->entries[i - 1]) + " before " +
               Describe(out->entries[i]);
      }
    }
    return "";
  }

  uint32_t leaf_depth() const { return leaf_depth_; }

 private:
  // Only a reference is held, so the reader must outlive the Walker.
  const PageReader& read_;
  uint32_t tdef_;
  std::set<uint32_t> seen_;
  std::vector<uint32_t> leaves_;
  std::map<uint32_t, std::vector<IndexEntry>> leaf_entries_;
  uint32_t leaf_depth_ = 0;
};

}  // namespace

std::string WalkIndexTree(const PageReader& read, uint32_t root, uint32_t tdef_page,
                          TreeWalk* out) {
  *out = TreeWalk();
  Walker walker(read, tdef_page);
  IndexEntry last;
  bool has_last = false;
  // The root is visited at depth 1, which makes a root that is itself a leaf report depth 1.
  std::string fault = walker.Visit(root, 1, out, &last, &has_last);
  if (!fault.empty()) return fault;
  out->depth = walker.leaf_depth();
  // The chain check runs only after Visit succeeded, because it relies on `leaves_` and
  // `leaf_entries_` being complete.
  return walker.CheckChain(out);
}

std::string CheckTableIndexes(const std::string& path, const std::string& table_name,
                              const std::string& password, IndexCheckSummary* summary) {
  OpenOptions options;
  options.password = password;
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, options, &db);
  if (!s.ok()) return "open: " + s.ToString();
  std::shared_ptr<const TableDef> table;
  s = db->GetTable(table_name, &table);
  if (!s.ok()) return "table: " + s.ToString();

  // Keys are built with the file's format and sort order, so they can be compared byte for byte
  // with the keys stored in the trees.
  keys::KeyFileSettings settings;
  settings.format = db->info().format;
  settings.database_order = {db->info().sort_lcid, db->info().sort_version};
  const std::size_t n = table->real_indexes.size();
  std::vector<keys::RowKeyPlan> plans(n);
  for (std::size_t i = 0; i < n; ++i) {
    // `plans[i]` belongs to `real_indexes[i]`; both loops below rely on the same index numbering.
    s = keys::PlanRowKey(*table, i, settings, &plans[i]);
    if (!s.ok()) return "index " + std::to_string(i) + ": " + s.ToString();
  }

  // What a table scan says each index must hold.
  std::vector<std::vector<IndexEntry>> expected(n);
  std::unique_ptr<RowCursor> cursor;
  s = db->NewCursor(table, &cursor);
  if (!s.ok()) return "cursor: " + s.ToString();
  uint64_t rows = 0;
  while (cursor->Next()) {
    ++rows;
    const RowRef where = cursor->position();
    for (std::size_t i = 0; i < n; ++i) {
      keys::RowKey key;
      s = keys::BuildRowKey(plans[i], cursor->values(), &key);
      if (!s.ok()) return "row key: " + s.ToString();
      // Rows whose key is all Null are left out only for ignore-nulls indexes; every other index
      // expects one entry per row.
      if ((table->real_indexes[i].flags & kIndexIgnoreNulls) && key.all_null) continue;
      IndexEntry e;
      e.key = std::move(key.key);
      e.data_page = where.page;
      e.data_row = where.row;
      expected[i].push_back(std::move(e));
    }
  }
  if (!cursor->status().ok()) return "scan: " + cursor->status().ToString();
  // The scan count must also agree with the row count stored in the table definition.
  if (rows != table->row_count) {
    return "the table definition counts " + std::to_string(table->row_count) +
           " rows; the scan found " + std::to_string(rows);
  }

  // The lambda captures `db` by reference, so it is valid only while `db` lives. It sizes the
  // buffer to one page before the pager fills it.
  PageReader read = [&](uint32_t page, std::vector<uint8_t>* bytes) {
    bytes->resize(db->info().page_size);
    return RepOf(*db)->pager->ReadPage(page, reinterpret_cast<char*>(bytes->data()));
  };
  IndexCheckSummary sum;
  sum.rows = rows;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string name = plans[i].index_name;
    TreeWalk walk;
    std::string fault =
        WalkIndexTree(read, table->real_indexes[i].root_page, table->tdef_page, &walk);
    if (!fault.empty()) return name + ": " + fault;
    // Walk entries already rise strictly after CheckChain, so sorting the expected side lets a
    // single merge pass compare the two.
    keys::SortIndexEntries(&expected[i]);
    // Both directions: every row is listed, and every entry is a row.
    std::size_t a = 0, b = 0;
    const auto& want = expected[i];
    const auto& have = walk.entries;
    while (a < want.size() || b < have.size()) {
      // Once `want` runs out, any remaining `have` entry counts as extra (c = 1). Once `have` runs
      // out, any remaining `want` entry counts as missing (c = -1). Otherwise the entry order
      // decides which side is behind.
      const int c = a == want.size()   ? 1
                    : b == have.size() ? -1
                                       : keys::CompareIndexEntries(want[a], have[b]);
      if (c < 0) return name + ": the row " + Describe(want[a]) + " is missing from the index";
      if (c > 0) return name + ": the index lists " + Describe(have[b]) + ", which no row gives";
      ++a;
      ++b;
    }
    const bool unique = (table->real_indexes[i].flags & kIndexUnique) != 0;
    for (std::size_t k = 1; unique && k < have.size(); ++k) {
      // Entries are sorted, so equal keys sit next to each other. Keys made only of 0x00 and 0xFF
      // bytes are treated as all-Null and may repeat.
      if (have[k].key == have[k - 1].key) {
        bool all_null = true;
        for (uint8_t byte : have[k].key) all_null = all_null && (byte == 0x00 || byte == 0xFF);
        if (!all_null) return name + ": unique index holds the key " + Hex(have[k].key) + " twice";
      }
    }
    sum.entries += have.size();
    ++sum.indexes;
    sum.max_depth = std::max(sum.max_depth, walk.depth);
  }
  // The summary is written only when every index holds.
  if (summary) *summary = sum;
  return "";
}

}  // namespace jet::testing

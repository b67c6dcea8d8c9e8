// Copyright 2026 Harrowfen. All rights reserved.
//
// The structural check. One pass per table (definition, maps, rows, long values, indexes)
// records which structure each page belongs to; a final sweep holds that record against
// the page kinds and the global usage map.

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "check/index_walk.h"
#include "check/row_key.h"
#include "check/usage_map.h"
#include "core/coding.h"
#include "core/database_rep.h"
#include "core/long_value.h"
#include "core/page_rows.h"
#include "core/row_decoder.h"
#include "jet/check.h"

namespace jet {

namespace {

using check::IndexWalk;
using check::KeyOutcome;
using check::MapContents;
using check::RowKey;

// The four bytes found at offset 4 of a long-value page. Other data pages hold their owner's
// definition page number there. They are compared with memcmp, so no terminator is needed.
constexpr char kLvalTag[4] = {'L', 'V', 'A', 'L'};
// Longest long-value chain followed: more links than a 1 GB value needs.
constexpr uint32_t kMaxChainLinks = 1u << 19;

// Names the structure a page was claimed for. kNone means no claim has been made yet; Sweep counts
// such pages as unused unless the global map marks them free.
enum class Role : uint8_t {
  kNone,
  kHeader,
  kMapHolder,
  kMapBitmap,
  kTableDef,
  kData,
  kLongValue,
  kIndex
};

// The claim kept for each page in owners_. Claim compares all three fields of a second claim to
// decide whether it repeats the first one, shares the page legitimately, or conflicts with it.
struct Owner {
  Role role = Role::kNone;
  uint32_t table = 0;  // TDEF page
  uint32_t part = 0;   // real index number or long-value column number
};

// What the global usage map says about each page. kUndescribed covers pages outside every range
// the map describes. A page marked in the map ends as kFree, even when it also lies in a described
// range.
enum class GlobalState : uint8_t { kUndescribed, kInUse, kFree };

// Packs the page into the high 24 bits and the row into the low 8, so `>> 8` and `& 0xFF` recover
// them and packed values sort by page, then row. For example, page 12 row 3 packs to 0xC03 (3075).
// CheckIndex binary-searches these values.
uint32_t PackRow(uint32_t page, uint8_t row) { return (page << 8) | row; }

// Holds all state of one check. Each step returns false after the first fault so the whole run
// unwinds, and Fail keeps only that first message.
class Checker {
 public:
  // page_ is one page long and shared by every ReadPage and Claim. Any of those calls overwrites a
  // page a caller read earlier through it.
  Checker(Database* db, const CheckOptions& options, CheckReport* report)
      : options_(options),
        rep_(RepOf(*db)),
        pager_(rep_->pager.get()),
        layout_(rep_->layout),
        report_(report),
        page_(layout_.page_size, '\0') {
    // The format and the database sort order from the header decide how index keys are rebuilt
    // from row values. Both feed IndexKeysComputable and ComputeRowKey.
    key_settings_.ace = IsAce(layout_.format);
    key_settings_.database_order =
        keys::SortOrder{rep_->header.sort_lcid, rep_->header.sort_version};
  }

  // The order of the steps is needed. The global map goes first because FindRowPages skips its
  // free pages and Sweep compares claims against it. The table list must exist before FindRowPages
  // filters owner fields by it. Sweep runs only after every table has passed.
  void Run() {
    const uint32_t count = pager_->page_count();
    report_->pages = count;
    // One entry per page of the file, all unclaimed at first. Every later bounds check on a page
    // number compares against this size.
    owners_.assign(count, Owner{});
    global_.assign(count, GlobalState::kUndescribed);
    if (!ReadGlobalMap()) return;
    // Page 0 must be the header page. It is claimed with table 0 and part 0.
    if (!Claim(0, Owner{Role::kHeader, 0, 0})) return;
    if (!ReadTableList()) return;
    if (!FindRowPages()) return;
    // tables_ is ordered by definition page, so tables, the catalogue among them, are checked in
    // page order. The first failing table ends the run.
    for (const auto& [page, name] : tables_) {
      if (!CheckTable(page, name)) return;
    }
    Sweep();
  }

 private:
  // ---- Faults ----------------------------------------------------------------------------

  bool Fail(uint32_t page, std::string message) {
    // Only the first fault is kept, together with its page. Later calls still return false, so
    // callers can write `return Fail(...)` at every depth.
    if (report_->fault.empty()) {
      report_->fault = std::move(message);
      report_->fault_page = page;
    }
    return false;
  }

  // Falls back to the bare page name when the page is not a known table, for example table 0 in
  // the claims of map pages.
  std::string TableName(uint32_t tdef) const {
    auto it = tables_.find(tdef);
    return it == tables_.end() ? PageName(tdef) : "table '" + it->second + "'";
  }

  // Used only inside messages. Its wording names the owner a page was claimed for, and "nothing"
  // covers kNone.
  std::string Describe(const Owner& o) const {
    switch (o.role) {
      case Role::kHeader:
        return "the header";
      case Role::kMapHolder:
        return "usage maps";
      case Role::kMapBitmap:
        return "a usage bitmap";
      case Role::kTableDef:
        return "the definition of " + TableName(o.table);
      case Role::kData:
        return "rows of " + TableName(o.table);
      case Role::kLongValue:
        return "long values of " + TableName(o.table);
      case Role::kIndex:
        return "index " + std::to_string(o.part) + " of " + TableName(o.table);
      case Role::kNone:
        break;
    }
    return "nothing";
  }

  // Checks the page against the file's page count before asking the pager. A read error becomes
  // the fault, with the pager's message.
  bool ReadPage(uint32_t page) {
    if (page >= pager_->page_count()) {
      return Fail(page, PageName(page) + " lies outside the file.");
    }
    Status s = pager_->ReadPage(page, page_.data());
    if (!s.ok()) return Fail(page, s.message());
    return true;
  }

  // Records that `page` belongs to `owner`, checking the page's kind. Usage-map rows of
  // many tables may share a holder page, and a table's long values may share pages across
  // its columns; every other page has exactly one owner.
  bool Claim(uint32_t page, Owner owner) {
    // Catches page numbers taken from maps, definitions or chains that point past the file, and
    // names the owner that claimed them.
    if (page >= owners_.size()) {
      return Fail(page, Describe(owner) + " is said to be on " + PageName(page) +
                            ", which lies outside the file.");
    }
    Owner& have = owners_[page];
    // A repeat claim never rereads the page. Long values of column 3 and column 5 of one table may
    // share a page. Index 0 and index 1 of one table may not, and that case is reported as a
    // double claim.
    if (have.role != Role::kNone) {
      bool same = have.role == owner.role && have.table == owner.table && have.part == owner.part;
      bool shared = have.role == owner.role &&
                    (owner.role == Role::kMapHolder ||
                     (owner.role == Role::kLongValue && have.table == owner.table));
      if (same || shared) return true;
      return Fail(page, PageName(page) + " is claimed twice: by " + Describe(have) + " and by " +
                            Describe(owner) + ".");
    }
    // Only a first claim reads the page and checks the type byte at offset 0. This reloads page_.
    if (!ReadPage(page)) return false;
    const uint8_t type = Get8(page_.data());
    auto wrong = [&](const char* want) {
      return Fail(page, PageName(page) + " holds " + Describe(owner) + " and should be " + want +
                            ", but it is a page of type " + std::to_string(type) + ".");
    };
    switch (owner.role) {
      case Role::kHeader:
        if (type != kPageHeader) return wrong("the header page");
        break;
      case Role::kMapHolder:
        if (type != kPageData) return wrong("a data page");
        break;
      case Role::kMapBitmap:
        if (type != kPageUsageBitmap) return wrong("a usage bitmap page");
        break;
      case Role::kTableDef:
        if (type != kPageTableDef) return wrong("a table definition page");
        break;
      case Role::kData:
        if (type != kPageData) return wrong("a data page");
        // A data page's owner field at offset 4 must name this table's definition page. A page
        // listed in one table's map but stamped with another's fails here.
        if (Get32(page_.data() + 4) != owner.table) {
          return Fail(page, PageName(page) + " is listed among the pages of " +
                                TableName(owner.table) + " but its owner field names " +
                                PageName(Get32(page_.data() + 4)) + ".");
        }
        break;
      case Role::kLongValue:
        // A long-value page is a data page whose owner field holds the long-value tag instead of a
        // definition page number.
        if (type != kPageData || std::memcmp(page_.data() + 4, kLvalTag, 4) != 0) {
          return Fail(page, PageName(page) + " should hold long values of " +
                                TableName(owner.table) + " but is not a long-value page.");
        }
        break;
      case Role::kIndex:
        if (type != kPageIndexNode && type != kPageIndexLeaf) return wrong("an index page");
        // Index pages of the jet3 layout are not checked for an owner field. Other layouts must
        // name the table at offset 4.
        if (!layout_.jet3 && Get32(page_.data() + 4) != owner.table) {
          return Fail(page, "Index " + PageName(page) + " of " + TableName(owner.table) +
                                " names " + PageName(Get32(page_.data() + 4)) + " as its table.");
        }
        break;
      case Role::kNone:
        break;
    }
    // The claim is recorded only after every check on the page has passed.
    have = owner;
    return true;
  }

  // Reads a map and claims its holder and bitmap pages.
  bool ReadMap(RowRef ref, const std::string& what, MapContents* out) {
    // ReadMapContents may move fault_page to the holder or bitmap page where it failed. Otherwise
    // the fault stays on the page of the map's row.
    uint32_t fault_page = ref.page;
    Status s = check::ReadMapContents(pager_, layout_, ref, what, out, &fault_page);
    if (!s.ok()) return Fail(fault_page, s.message());
    // Map holders are claimed with table 0, so usage-map rows of different tables can share one
    // holder page through the kMapHolder rule in Claim.
    if (!Claim(out->holder, Owner{Role::kMapHolder, 0, 0})) return false;
    for (uint32_t p : out->bitmap_pages) {
      if (!Claim(p, Owner{Role::kMapBitmap, 0, 0})) return false;
    }
    // marked_past_end counts the map's marked pages at or beyond the file's page count. A table's
    // map must not reach there.
    if (out->marked_past_end > 0) {
      return Fail(out->holder, what + " on " + PageName(out->holder) + " marks " +
                                   std::to_string(out->marked_past_end) +
                                   " page(s) past the end of the file.");
    }
    return true;
  }

  // ---- Global usage map --------------------------------------------------------------------

  bool ReadGlobalMap() {
    // The global map lives in row 0 of page 1. A failure inside ReadMapContents may set fault_page
    // to another page.
    MapContents global;
    uint32_t fault_page = 1;
    // Pages past the end of the file are marked free on purpose, so this map is read
    // without the check ReadMap makes.
    Status s = check::ReadMapContents(pager_, layout_, RowRef{1, 0}, "The global usage map",
                                      &global, &fault_page);
    if (!s.ok()) return Fail(fault_page, s.message());
    if (!Claim(1, Owner{Role::kMapHolder, 0, 0})) return false;
    for (uint32_t p : global.bitmap_pages) {
      if (!Claim(p, Owner{Role::kMapBitmap, 0, 0})) return false;
    }
    const uint32_t count = pager_->page_count();
    // Described ranges are half-open, [first, end). They are clipped to the file, and the 64-bit
    // counter cannot wrap even when end is near 2^32.
    for (const auto& [first, end] : global.described) {
      for (uint64_t p = first; p < end && p < count; ++p) global_[p] = GlobalState::kInUse;
    }
    // A marked page in the global map means free. Each marked page overrides the kInUse set above
    // and adds one to the free-page count.
    for (uint32_t p : global.marked) {
      global_[p] = GlobalState::kFree;
      ++report_->free_pages;
    }
    return true;
  }

  // ---- Catalogue ---------------------------------------------------------------------------

  bool ReadTableList() {
    // The catalogue itself is checked as a table, at its fixed definition page.
    tables_[kCatalogPage] = "MSysObjects";
    std::map<uint32_t, std::string> seen;
    for (const auto& o : rep_->objects) {
      if (o.type != kObjectTable) continue;
      // Only the low 24 bits of the object id are taken as the definition page. For example, an id
      // of 0x0100000A gives page 10.
      uint32_t page = static_cast<uint32_t>(o.id) & 0x00FFFFFF;
      // Page 0 is the header, so no table can start there. Any page past the count lies outside
      // the file.
      if (page == 0 || page >= pager_->page_count()) {
        return Fail(kCatalogPage, "The catalogue lists table '" + o.name + "' on " +
                                      PageName(page) + ", which lies outside the file.");
      }
      // A second table on the same page fails. `seen[page]` still holds the name that arrived
      // first, which the message reports.
      if (!seen.emplace(page, o.name).second) {
        return Fail(page, "The catalogue lists two tables ('" + seen[page] + "' and '" + o.name +
                              "') on " + PageName(page) + ".");
      }
      tables_[page] = o.name;
      // The system set later allows a stored row count to lag. The user-interface set allows stale
      // unlisted row pages.
      if (o.flags & (kObjectFlagSystem | kObjectFlagAccessSystem)) system_tables_.insert(page);
      if (o.flags & kObjectFlagAccessSystem) access_tables_.insert(page);
    }
    return true;
  }

  // Every page in use that holds live rows, by the table its owner field names: each must
  // be in that table's owned-pages map.
  bool FindRowPages() {
    // Starts at page 2, skipping the header and the global-map page. Every page not marked free is
    // read once here: a full pass over the file.
    for (uint32_t p = 2; p < owners_.size(); ++p) {
      if (global_[p] == GlobalState::kFree) continue;
      if (!ReadPage(p)) return false;
      if (Get8(page_.data()) != kPageData) continue;
      const uint32_t owner = Get32(page_.data() + 4);
      // Pages stamped with an unknown table are not collected here. If nothing else claims them,
      // Sweep counts them as unused. HasLiveRows works on the page just loaded into page_.
      if (tables_.count(owner) && HasLiveRows(p)) row_pages_[owner].push_back(p);
    }
    return true;
  }

  // ---- One table ---------------------------------------------------------------------------

  struct IndexState {
    // keys[r] belongs to rows[r] in CheckTable. ScanRows pushes one key into every index per live
    // row to keep the two aligned. why is filled only when computable is false.
    std::vector<RowKey> keys;  // per row, in row order
    bool computable = false;
    std::string why;
  };

  // The steps run in a fixed order. Definition pages come first, then the maps, so that lv_pages
  // and index_map_pages exist before the rows and indexes are checked against them. Then come the
  // rows, then the indexes, and the stored row count last, since index gaps can excuse a count
  // that is off by one.
  bool CheckTable(uint32_t tdef, const std::string& name) {
    std::shared_ptr<const TableDef> def;
    Status s = rep_->TableDefAt(tdef, name, &def);
    if (!s.ok()) {
      return Fail(tdef, "The definition of table '" + name + "' on " + PageName(tdef) +
                            " cannot be read: " + s.message());
    }
    ++report_->tables;
    const TableDef& t = *def;
    const std::string label = "table '" + name + "'";
    // Every page of a definition spread over several pages is claimed as part 0 of this table.
    for (uint32_t p : t.tdef_pages) {
      if (!Claim(p, Owner{Role::kTableDef, tdef, 0})) return false;
    }
    if (!CheckTableDefSpace(t, label)) return false;

    // Maps.
    MapContents owned, free_space;
    if (!ReadMap(t.owned_pages, "The owned-pages map of " + label, &owned)) return false;
    // Claiming every page the owned-pages map marks checks that each is a data page stamped with
    // this table.
    for (uint32_t p : owned.marked) {
      if (!Claim(p, Owner{Role::kData, tdef, 0})) return false;
    }
    std::set<uint32_t> owned_set(owned.marked.begin(), owned.marked.end());
    std::vector<uint32_t> unlisted;
    for (uint32_t p : row_pages_[tdef]) {
      if (!owned_set.count(p)) unlisted.push_back(p);
    }
    // Only the case of exactly one unlisted page with exactly one live row is excused, and only
    // when the option allows it. LiveRowsOn returns 0 on a read failure, so such a page is never
    // excused.
    if (options_.allow_interrupted_insert && unlisted.size() == 1 && LiveRowsOn(unlisted[0]) == 1) {
      // A new page written whole before the maps record it: the insert under way.
      ++report_->interrupted_inserts;
      report_->unchecked.push_back(label + ": one insert under way when the writer stopped (" +
                                   PageName(unlisted[0]) + ", not yet in the table's maps)");
      unlisted.clear();
    }
    for (uint32_t p : unlisted) {
      // Access leaves stale copies of pages of its own interface tables behind after
      // moving their rows (seen for MSysNavPaneObjectIDs); the engine never writes those
      // tables, so only theirs are let pass.
      if (!access_tables_.count(tdef)) {
        return Fail(p, PageName(p) + " holds rows of " + label +
                           " but the table's owned-pages map does not list it.");
      }
      report_->unchecked.push_back(PageName(p) + ": a stale copy of rows of " + label +
                                   " that its map no longer lists");
    }
    // A table may have no free-space map. When it has one, every page the map marks must be a page
    // the table owns.
    if (!t.free_space_pages.empty()) {
      if (!ReadMap(t.free_space_pages, "The free-space map of " + label, &free_space)) {
        return false;
      }
      for (uint32_t p : free_space.marked) {
        if (!owned_set.count(p)) {
          return Fail(p, "The free-space map of " + label + " lists " + PageName(p) +
                             ", which the table does not own.");
        }
      }
    }
    // The keys are column numbers. Each table long-value map adds its marked pages to its column's
    // set, so several maps for one column accumulate into one set.
    std::map<uint16_t, std::set<uint32_t>> lv_pages;  // column number -> its LVAL pages
    for (const auto& m : t.long_value_maps) {
      const ColumnDef* col = t.FindColumnByNumber(m.column_number);
      std::string what = "the long-value map of column " +
                         (col ? "'" + col->name + "'" : std::to_string(m.column_number)) + " of " +
                         label;
      MapContents lv, lv_free;
      if (!m.owned.empty()) {
        // `substr(4)` drops the leading "the " from what, so the message reads "The owned-pages
        // map of long-value map of column …".
        if (!ReadMap(m.owned, "The owned-pages map of " + what.substr(4), &lv)) return false;
        for (uint32_t p : lv.marked) {
          if (!Claim(p, Owner{Role::kLongValue, tdef, m.column_number})) return false;
        }
      }
      // An empty set is recorded even when the column has no owned-pages map. TraceLongValue
      // treats an empty set as nothing to check pages against.
      lv_pages[m.column_number].insert(lv.marked.begin(), lv.marked.end());
      if (!m.free_space.empty()) {
        if (!ReadMap(m.free_space, "The free-space map of " + what.substr(4), &lv_free)) {
          return false;
        }
        const std::set<uint32_t>& column_owned = lv_pages[m.column_number];
        for (uint32_t p : lv_free.marked) {
          if (!column_owned.count(p)) {
            return Fail(p, "The free-space map of " + what.substr(4) + " lists " + PageName(p) +
                               ", which its owned-pages map does not.");
          }
        }
      }
    }
    // One set per real index. A set stays empty when the index has no page map, and CheckIndex
    // then skips the test that each page is listed.
    std::vector<std::set<uint32_t>> index_map_pages(t.real_indexes.size());
    for (size_t i = 0; i < t.real_indexes.size(); ++i) {
      const RealIndexDef& ix = t.real_indexes[i];
      if (ix.usage_map.empty()) continue;
      MapContents im;
      // The name is taken from the first logical index that uses this real index, or its number
      // when no logical index does.
      if (!ReadMap(ix.usage_map, "The page map of " + IndexName(t, i) + " of " + label, &im)) {
        return false;
      }
      for (uint32_t p : im.marked) {
        if (!Claim(p, Owner{Role::kIndex, tdef, static_cast<uint32_t>(i)})) return false;
      }
      index_map_pages[i].insert(im.marked.begin(), im.marked.end());
    }

    // Rows.
    std::vector<IndexState> indexes(t.real_indexes.size());
    // Whether keys can be rebuilt is decided once per index, before any row is read. ScanRows then
    // either computes a key for each row or marks it kUnknown.
    for (size_t i = 0; i < t.real_indexes.size(); ++i) {
      indexes[i].computable =
          check::IndexKeysComputable(t, t.real_indexes[i], key_settings_, &indexes[i].why);
    }
    std::vector<uint32_t> rows;
    // Only pages the owned-pages map marks are scanned. Rows on an excused unlisted page are not
    // counted or indexed.
    if (!ScanRows(t, label, owned.marked, lv_pages, &rows, &indexes)) return false;
    report_->rows += rows.size();

    // Indexes. After a crash (when allowed) rows missing from an index are collected
    // instead of failing: they may be the one insert under way.
    std::set<size_t> unindexed;
    // The row positions missing from any index land in one set, so a row missing from three
    // indexes counts once.
    for (size_t i = 0; i < t.real_indexes.size(); ++i) {
      if (!CheckIndex(t, label, i, rows, indexes[i], index_map_pages[i], &unindexed)) {
        return false;
      }
    }

    // Access updates the stored counts of its own system tables lazily, so they may lag
    // behind the rows (seen in MSysACEs, MSysQueries, MSysAccessStorage). The catalogue and
    // every user table must count exactly.
    if (t.row_count < rows.size() && tdef != kCatalogPage && system_tables_.count(tdef) &&
        unindexed.empty()) {
      // The lenient case needs a system table other than the catalogue, fewer stored rows than
      // found, and every row indexed.
      report_->unchecked.push_back(label + ": stored row count " + std::to_string(t.row_count) +
                                   " lags behind the " + std::to_string(rows.size()) +
                                   " rows found, as Access leaves it in system tables");
      return true;
    }
    // The normal outcome: the stored count matches and every row appears in every index that must
    // list it.
    if (t.row_count == rows.size() && unindexed.empty()) return true;
    // At most one row may be missing, from any number of indexes. With count 10 and 11 rows found,
    // it passes when no row is unindexed, or when the single unindexed row is the last live row of
    // its page.
    if (options_.allow_interrupted_insert && t.row_count + 1 == rows.size() &&
        unindexed.size() <= 1) {
      // The writer stores the row, then its index entries, then the counters: a stop in
      // between leaves one row, the last on its page, that the count (and perhaps some
      // indexes) do not include yet.
      const size_t r = unindexed.empty() ? rows.size() : *unindexed.begin();
      // r == rows.size() is the case where only the count lags. Otherwise rows[r] must have no
      // later live row on its page.
      if (r == rows.size() || IsLastOnItsPage(rows, r)) {
        ++report_->interrupted_inserts;
        report_->unchecked.push_back(label + ": one insert under way when the writer stopped" +
                                     (r == rows.size() ? std::string(" (not counted yet)")
                                                       : " (row " + std::to_string(rows[r] & 0xFF) +
                                                             " of " + PageName(rows[r] >> 8) +
                                                             ", not counted or fully indexed)"));
        return true;
      }
    }
    // Reached when several rows are unindexed, or when the one unindexed row is not last on its
    // page, or when the counts do not allow an insert in progress.
    if (!unindexed.empty()) {
      const uint32_t at = rows[*unindexed.begin()];
      return Fail(at >> 8,
                  "Row " + std::to_string(at & 0xFF) + " of " + PageName(at >> 8) + " (" + label +
                      ") is missing from an index" +
                      (unindexed.size() > 1
                           ? ", as are " + std::to_string(unindexed.size() - 1) + " other rows."
                           : " while the table counts it."));
    }
    // Reached when every row is indexed but the stored count differs, other than in the cases
    // excused above.
    return Fail(tdef, "The definition of " + label + " on " + PageName(tdef) + " counts " +
                          std::to_string(t.row_count) + " rows but " + std::to_string(rows.size()) +
                          " were found.");
  }

  // The free-space field of each definition page: the first page carries bytes 0..page size
  // of the definition, each further page the next page size - 8; the last 8 bytes of the
  // last page stay unused.
  bool CheckTableDefSpace(const TableDef& t, const std::string& label) {
    // The jet3 layout skips this check. For the others, take a page size of 4096 and a definition
    // 5000 bytes long. The first page carries 4096 bytes and, not being last, expects 0 free
    // bytes. The second carries 904, so its body is 912 and it expects 4096 - 912 - 8 = 3176.
    if (layout_.jet3) return true;
    const uint32_t size = layout_.page_size;
    uint64_t left = t.tdef_length;
    for (size_t k = 0; k < t.tdef_pages.size(); ++k) {
      const uint32_t p = t.tdef_pages[k];
      const uint32_t room = k == 0 ? size : size - 8;
      const uint32_t here = static_cast<uint32_t>(std::min<uint64_t>(left, room));
      left -= here;
      const bool last = k + 1 == t.tdef_pages.size();
      const uint32_t body = k == 0 ? here : here + 8;
      // When the last page's body leaves no room for the 8 trailing bytes, the expected free count
      // is 0 rather than a negative number.
      const uint32_t want = last && body + 8 <= size ? size - body - 8 : 0;
      if (!ReadPage(p)) return false;
      // The recorded free count is the 16-bit field at offset 2 of each definition page.
      const uint32_t have = Get16(page_.data() + 2);
      if (have != want) {
        return Fail(p, "Definition " + PageName(p) + " of " + label + " records " +
                           std::to_string(have) + " free bytes where its length leaves " +
                           std::to_string(want) + ".");
      }
    }
    return true;
  }

  // Whether rows[r] is the highest-numbered live row of its page.
  static bool IsLastOnItsPage(const std::vector<uint32_t>& rows, size_t r) {
    // rows hold a page's rows together, in slot order. rows[r] is therefore last on its page when
    // no entry follows it, or when the next entry's packed page differs.
    return r + 1 == rows.size() || (rows[r + 1] >> 8) != (rows[r] >> 8);
  }

  // Several logical indexes can share one real index. The first one found lends its name.
  static std::string IndexName(const TableDef& t, size_t real) {
    for (const auto& ix : t.indexes) {
      if (ix.real_index == real) return "index '" + ix.name + "'";
    }
    return "index " + std::to_string(real);
  }

  bool ScanRows(const TableDef& t, const std::string& label, const std::vector<uint32_t>& pages,
                const std::map<uint16_t, std::set<uint32_t>>& lv_pages, std::vector<uint32_t>* rows,
                std::vector<IndexState>* indexes) {
    // ScanRows reads into its own buffer rather than page_, because TraceLongValue and
    // FollowOverflow call Claim and ReadPage, which would overwrite page_ mid-scan.
    RowDecoder decoder(&t, layout_, pager_, rep_->code_page());
    std::vector<Value> values;
    // ahead is shared by every page of the table. Across the whole table, only one AutoNumber one
    // past the counter can be excused.
    int ahead = 0;  // rows numbered past the stored counter
    std::string data(layout_.page_size, '\0'), moved;
    for (uint32_t page : pages) {
      Status s = pager_->ReadPage(page, data.data());
      if (!s.ok()) return Fail(page, s.message());
      uint32_t slots = 0;
      s = RowCountOf(data.data(), layout_, page, &slots);
      if (!s.ok()) return Fail(page, s.message());
      // The free-space field must not promise room that rows occupy.
      uint32_t lowest = layout_.page_size;
      for (uint32_t r = 0; r < slots; ++r) {
        RowSpan span;
        s = FindRow(data.data(), layout_, page, r, &span);
        if (!s.ok()) return Fail(page, s.message());
        if (span.size() > 0) lowest = std::min(lowest, span.start);
      }
      const uint32_t gap = lowest - (layout_.data_slots + 2 * slots);
      const uint32_t free_field = Get16(data.data() + 2);
      if (free_field != gap) {
        return Fail(page, "Data " + PageName(page) + " of " + label + " records " +
                              std::to_string(free_field) + " free bytes but " +
                              std::to_string(gap) + " lie between its row table and its rows.");
      }
      for (uint32_t r = 0; r < slots; ++r) {
        RowSpan span;
        // The result is not checked here because the loop above already ran FindRow on every slot
        // of this page and failed on any error.
        FindRow(data.data(), layout_, page, r, &span);
        if (span.flags & kRowDeleted) continue;
        const char* row = data.data() + span.start;
        size_t len = span.size();
        // An overflow slot holds only a pointer. The row's bytes are decoded from where the chain
        // ends, copied into moved.
        if (span.flags & kRowOverflow) {
          if (!FollowOverflow(t, label, page, r, row, len, &moved)) return false;
          row = moved.data();
          len = moved.size();
        }
        s = decoder.Decode(row, len, page, &values);
        if (!s.ok()) {
          return Fail(page, "Row " + std::to_string(r) + " of " + PageName(page) + " (" + label +
                                ") cannot be decoded: " + s.message());
        }
        for (size_t c = 0; c < t.columns.size(); ++c) {
          if (!t.columns[c].long_value() || values[c].is_null()) continue;
          // decoder.field(c) is the raw field of the column just decoded, and its header leads to
          // the value's pages. Null long values have no pages to trace.
          if (!TraceLongValue(t, label, t.columns[c], decoder.field(c), page, r, lv_pages)) {
            return false;
          }
        }
        if (!CheckAutoNumber(t, label, values, page, r, &ahead)) return false;
        // The row is recorded under its own page and slot, even when its bytes came from an
        // overflow target. CheckIndex then looks up index entries by these packed values.
        rows->push_back(PackRow(page, static_cast<uint8_t>(r)));
        for (size_t i = 0; i < indexes->size(); ++i) {
          IndexState& st = (*indexes)[i];
          // A key is pushed for every index even when it cannot be computed. st.keys stays aligned
          // with rows, and kUnknown marks the keys that will not be compared.
          st.keys.emplace_back();
          if (st.computable) {
            check::ComputeRowKey(t, t.real_indexes[i], values, key_settings_, &st.keys.back());
          } else {
            st.keys.back().outcome = KeyOutcome::kUnknown;
          }
        }
      }
    }
    return true;
  }

  // A Long AutoNumber above the last number the definition records as handed out would be
  // handed out again. After a crash the insert under way may be one ahead.
  bool CheckAutoNumber(const TableDef& t, const std::string& label,
                       const std::vector<Value>& values, uint32_t page, uint32_t r, int* ahead) {
    // A zero offset means the layout keeps no counter in the definition.
    if (layout_.tdef_autonumber == 0) return true;  // Access 97 keeps no counter here
    // The stored counter is read as a signed 32-bit value, and a negative counter disables the
    // check. With last 100, one row holding 101 is excused when the option is set. A second row
    // holding 101, or any row holding 102, fails.
    const int64_t last = static_cast<int32_t>(t.last_autonumber);
    for (size_t c = 0; c < t.columns.size(); ++c) {
      const ColumnDef& col = t.columns[c];
      if (!col.autonumber() || col.type() != ColumnType::kLong || values[c].is_null()) continue;
      const int64_t v = values[c].as_int();
      if (last < 0 || v <= last) continue;
      // `++*ahead` runs only when the first two conditions hold, so ahead counts only rows exactly
      // one past the counter.
      if (options_.allow_interrupted_insert && v == last + 1 && ++*ahead == 1) continue;
      return Fail(page, "Row " + std::to_string(r) + " of " + PageName(page) + " (" + label +
                            ") holds AutoNumber " + std::to_string(v) + " in column '" + col.name +
                            "', above the last number its definition on " + PageName(t.tdef_page) +
                            " records as handed out (" + std::to_string(last) +
                            "); the next insert would repeat it.");
    }
    return true;
  }

  // An overflow row's bytes point to where the row now lives: a row of the same table.
  bool FollowOverflow(const TableDef& t, const std::string& label, uint32_t page, uint32_t r,
                      const char* row, size_t len, std::string* moved) {
    RowRef at{page, static_cast<uint8_t>(r)};
    // Each hop reads the target page into a fresh buffer and takes the first 4 bytes of the
    // current row as the pointer. More than 8 hops is reported as an endless chain.
    for (int hop = 0; hop < 8; ++hop) {
      if (len < 4) {
        return Fail(at.page, "Overflow row " + std::to_string(at.row) + " of " + PageName(at.page) +
                                 " is too short to point anywhere.");
      }
      RowPointer next = RowPointer::Decode(row);
      if (next.page == 0 || next.page >= owners_.size()) {
        return Fail(at.page, "Overflow row " + std::to_string(at.row) + " of " + PageName(at.page) +
                                 " points outside the file.");
      }
      std::string buf(layout_.page_size, '\0');
      Status s = pager_->ReadPage(next.page, buf.data());
      if (!s.ok()) return Fail(next.page, s.message());
      // The target page must be a data page stamped with the same table. Moved rows never leave
      // their table.
      if (Get8(buf.data()) != kPageData || Get32(buf.data() + 4) != t.tdef_page) {
        return Fail(at.page, "Overflow row " + std::to_string(at.row) + " of " + PageName(at.page) +
                                 " points to " + PageName(next.page) + ", which holds no rows of " +
                                 label + ".");
      }
      RowSpan span;
      s = FindRow(buf.data(), layout_, next.page, next.row, &span);
      if (!s.ok()) return Fail(next.page, s.message());
      at = RowRef{next.page, next.row};
      if (!(span.flags & kRowOverflow)) {
        moved->assign(buf.data() + span.start, span.size());
        return true;
      }
      *moved = buf.substr(span.start, span.size());
      row = moved->data();
      len = moved->size();
    }
    return Fail(page, "The overflow rows starting at row " + std::to_string(r) + " of " +
                          PageName(page) + " form a chain that does not end.");
  }

  bool TraceLongValue(const TableDef& t, const std::string& label, const ColumnDef& col,
                      std::string_view field, uint32_t page, uint32_t r,
                      const std::map<uint16_t, std::set<uint32_t>>& lv_pages) {
    // A field shorter than the long-value header carries no pointer to follow.
    if (field.size() < kLongValueHeaderSize) return true;  // the decoder reported it already
    const uint32_t word = Get32(field.data());
    // The kind is the top two bits of the header's high byte. Inline values end here, a single
    // value has one row to check, and the remaining kind is walked as a chain of links.
    const uint8_t kind = static_cast<uint8_t>(word >> 24) & 0xC0;
    if (kind == kLongValueInline) return true;
    uint32_t remaining = word & kLongValueLengthMask;
    RowPointer at = RowPointer::Decode(field.data() + 4);
    const std::string where = "The " +
                              std::string(col.type() == ColumnType::kMemo ? "memo" : "OLE") +
                              " value of column '" + col.name + "' in row " + std::to_string(r) +
                              " of " + PageName(page) + " (" + label + ")";
    auto map_it = lv_pages.find(col.number);
    // column_pages is null when the column has no long-value map or its map marks nothing. Pages
    // are then not checked against a map.
    const std::set<uint32_t>* column_pages =
        map_it == lv_pages.end() || map_it->second.empty() ? nullptr : &map_it->second;
    std::string buf(layout_.page_size, '\0');
    ++report_->long_values;
    for (uint32_t link = 0; link < kMaxChainLinks; ++link) {
      if (at.page == 0 || at.page >= owners_.size()) {
        return Fail(page,
                    where + " points to " + PageName(at.page) + ", which lies outside the file.");
      }
      Status s = pager_->ReadPage(at.page, buf.data());
      if (!s.ok()) return Fail(at.page, s.message());
      if (Get8(buf.data()) != kPageData || std::memcmp(buf.data() + 4, kLvalTag, 4) != 0) {
        return Fail(at.page, where + " points to " + PageName(at.page) +
                                 ", which is not a long-value page.");
      }
      RowSpan span;
      s = FindRow(buf.data(), layout_, at.page, at.row, &span);
      if (!s.ok()) return Fail(at.page, where + " is broken: " + s.message());
      if (span.flags & kRowDeleted) {
        return Fail(at.page, where + " uses row " + std::to_string(at.row) + " of " +
                                 PageName(at.page) + ", which is deleted.");
      }
      // lval_rows_ spans the whole check, so two values anywhere in the database that use the same
      // long-value row fail here.
      if (!lval_rows_.insert(PackRow(at.page, at.row)).second) {
        return Fail(at.page, "Row " + std::to_string(at.row) + " of long-value " +
                                 PageName(at.page) + " is used by two values; one is " + where +
                                 ".");
      }
      if (column_pages != nullptr && !column_pages->count(at.page)) {
        return Fail(at.page, where + " is stored on " + PageName(at.page) +
                                 ", which the column's long-value map does not list.");
      }
      // The claim carries the column number as its part. Two columns of one table can share a
      // page, but no other table or structure can.
      if (!Claim(at.page, Owner{Role::kLongValue, t.tdef_page, col.number})) return false;
      if (kind == kLongValueSingle) return true;
      // A chain: each row starts with the pointer to the next.
      if (span.size() <= 4) {
        return Fail(at.page, where + " has an empty link on " + PageName(at.page) + ".");
      }
      // Each link's data is its size minus the 4-byte pointer. With a declared length of 10000 and
      // links of 4000 data bytes, 6000 and 2000 remain after the first two links. The third link
      // covers the rest and must end the chain with an empty pointer.
      const uint32_t data = span.size() - 4;
      RowPointer next = RowPointer::Decode(buf.data() + span.start);
      if (data >= remaining) {
        if (!next.empty()) {
          return Fail(at.page,
                      where + " goes on past its declared length on " + PageName(at.page) + ".");
        }
        return true;
      }
      remaining -= data;
      if (next.empty()) {
        return Fail(at.page,
                    where + " ends on " + PageName(at.page) + " before its declared length.");
      }
      at = next;
    }
    return Fail(page, where + " has a chain that does not end.");
  }

  // ---- Indexes -----------------------------------------------------------------------------

  bool CheckIndex(const TableDef& t, const std::string& label, size_t i,
                  const std::vector<uint32_t>& rows, const IndexState& st,
                  const std::set<uint32_t>& map_pages, std::set<size_t>* unindexed) {
    const RealIndexDef& ix = t.real_indexes[i];
    const std::string name = IndexName(t, i) + " of " + label;
    ++report_->indexes;
    // Index pages of the jet3 layout are not walked. Only the first such index adds the note to
    // the report.
    if (layout_.jet3) {
      if (!jet3_noted_) {
        report_->unchecked.push_back("indexes: the index pages of Access 97 files are not read");
        jet3_noted_ = true;
      }
      return true;
    }
    // The root comes from the definition, so the fault is put on the table's definition page.
    if (ix.root_page == 0 || ix.root_page >= owners_.size()) {
      return Fail(t.tdef_page, "The definition of " + label + " gives " +
                                   name.substr(0, name.find(" of ")) + " the root " +
                                   PageName(ix.root_page) + ", outside the file.");
    }
    IndexWalk walk;
    uint32_t fault_page = ix.root_page;
    // WalkIndex returns the pages it visited and the entries in walk order. entry_leaf[k] is the
    // leaf page of entry k.
    Status s = check::WalkIndex(pager_, t.tdef_page, ix.root_page, &walk, &fault_page);
    if (!s.ok()) return Fail(fault_page, "In " + name + ": " + s.message());
    for (uint32_t p : walk.pages) {
      // An index with a page map must list every page the walk reaches. Pages already claimed from
      // that map pass Claim as the same owner.
      if (!map_pages.empty() && !map_pages.count(p)) {
        return Fail(p, "Index " + PageName(p) + " belongs to " + name +
                           " but its page map does not list it.");
      }
      if (!Claim(p, Owner{Role::kIndex, t.tdef_page, static_cast<uint32_t>(i)})) return false;
    }
    report_->index_entries += walk.entries.size();

    // Entries against rows, both ways.
    const bool unique = (ix.flags & kIndexUnique) != 0;
    const bool ignore_nulls = (ix.flags & kIndexIgnoreNulls) != 0;
    // listed[r] marks rows[r] as found by an entry, so the second pass below can find the rows
    // that no entry names.
    std::vector<bool> listed(rows.size(), false);
    uint64_t uncertain = 0;
    for (size_t k = 0; k < walk.entries.size(); ++k) {
      const keys::IndexEntry& e = walk.entries[k];
      const uint32_t leaf = walk.entry_leaf[k];
      const uint32_t at = PackRow(e.data_page, e.data_row);
      // lower_bound needs rows in ascending packed order, which is page order, then slot order.
      auto it = std::lower_bound(rows.begin(), rows.end(), at);
      if (it == rows.end() || *it != at) {
        return Fail(leaf, "An entry of " + name + " on leaf " + PageName(leaf) + " points to row " +
                              std::to_string(e.data_row) + " of " + PageName(e.data_page) +
                              ", which is not a live row of the table.");
      }
      const size_t r = static_cast<size_t>(it - rows.begin());
      if (listed[r]) {
        return Fail(leaf, name + " lists row " + std::to_string(e.data_row) + " of " +
                              PageName(e.data_page) + " twice (again on leaf " + PageName(leaf) +
                              ").");
      }
      listed[r] = true;
      const RowKey& rk = st.keys[r];
      // A key marked kUnknown is never compared. A mismatch on a kUncertain key is only counted;
      // only a certain key that differs fails.
      if (rk.outcome != KeyOutcome::kUnknown && rk.key != e.key) {
        if (rk.outcome == KeyOutcome::kUncertain) {
          ++uncertain;
        } else {
          return Fail(leaf, "The entry of " + name + " on leaf " + PageName(leaf) + " for row " +
                                std::to_string(e.data_row) + " of " + PageName(e.data_page) +
                                " holds key " + ToHex(AsView(e.key)) +
                                " but the row's values give " + ToHex(AsView(rk.key)) + ".");
        }
      }
      // Equal keys sit next to each other in walk order, so comparing each entry with the one
      // before it finds duplicates in a unique index. A row whose key columns are all null may
      // repeat.
      if (unique && k > 0 && walk.entries[k - 1].key == e.key && !rk.all_null) {
        return Fail(leaf, "Unique " + name + " holds key " + ToHex(AsView(e.key)) +
                              " twice (leaf " + PageName(leaf) + ").");
      }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
      if (listed[r]) continue;
      const RowKey& rk = st.keys[r];
      // An index that ignores nulls may leave out rows with any null key column, but only when the
      // row's key was computed; a kUnknown key cannot excuse the row.
      if (ignore_nulls && rk.outcome != KeyOutcome::kUnknown && rk.any_null) continue;
      // With the option set, unlisted rows are collected and not failed. CheckTable decides
      // whether they can be the one insert in progress.
      if (options_.allow_interrupted_insert) {
        unindexed->insert(r);
        continue;
      }
      const uint32_t page = rows[r] >> 8;
      return Fail(page, "Row " + std::to_string(rows[r] & 0xFF) + " of " + PageName(page) + " (" +
                            label + ") has no entry in " + IndexName(t, i) + ".");
    }
    if (!st.computable) {
      report_->unchecked.push_back(name + ": keys not compared, " + st.why);
    } else {
      ++report_->indexes_key_checked;
      if (uncertain > 0) {
        report_->unchecked.push_back(name + ": " + std::to_string(uncertain) +
                                     " key(s) of text holding a character without a known weight");
      }
    }
    return true;
  }

  // Views the key bytes as chars so ToHex can print them.
  static std::string_view AsView(const std::vector<uint8_t>& b) {
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
  }

  // ---- Every page --------------------------------------------------------------------------

  void Sweep() {
    // A claimed page that the global map marks free fails, and the sweep stops there. An unclaimed
    // page that is not free is only counted as unused.
    for (uint32_t p = 0; p < owners_.size(); ++p) {
      const Owner& o = owners_[p];
      if (o.role != Role::kNone) {
        if (global_[p] == GlobalState::kFree) {
          Fail(p,
               PageName(p) + " holds " + Describe(o) + " but the global usage map marks it free.");
          return;
        }
        continue;
      }
      if (p == 1) continue;
      if (global_[p] == GlobalState::kFree) continue;
      ++report_->unowned_pages;
    }
  }

  uint32_t LiveRowsOn(uint32_t page) {
    // The page is read into page_. A read failure is recorded as the fault and returns 0, the same
    // as an unreadable row count.
    if (!ReadPage(page)) return 0;
    uint32_t slots = 0, live = 0;
    if (!RowCountOf(page_.data(), layout_, page, &slots).ok()) return 0;
    for (uint32_t r = 0; r < slots; ++r) {
      // Each slot entry is 16 bits wide, at data_slots + 2 * r. The deleted flag lives in the
      // entry itself, so no row needs decoding.
      if (!(Get16(page_.data() + layout_.data_slots + 2 * r) & kRowDeleted)) ++live;
    }
    return live;
  }

  // Does no reading of its own: it inspects whatever page the caller last loaded into page_.
  bool HasLiveRows(uint32_t page) {
    uint32_t slots = 0;
    if (!RowCountOf(page_.data(), layout_, page, &slots).ok()) return false;
    for (uint32_t r = 0; r < slots; ++r) {
      uint16_t slot = Get16(page_.data() + layout_.data_slots + 2 * r);
      if (!(slot & kRowDeleted)) return true;
    }
    return false;
  }

  CheckOptions options_;
  Database::Rep* rep_;
  Pager* pager_;
  Layout layout_;
  CheckReport* report_;
  std::string page_;
  check::KeySettings key_settings_;
  // One claim per page of the file, indexed by page number.
  std::vector<Owner> owners_;
  // The global map's view of each page, filled by ReadGlobalMap and compared against owners_ in
  // Sweep.
  std::vector<GlobalState> global_;
  std::map<uint32_t, std::string> tables_;  // TDEF page -> name
  // Packed page and row of every long-value row used so far, across all tables.
  std::unordered_set<uint32_t> lval_rows_;
  std::map<uint32_t, std::vector<uint32_t>> row_pages_;  // TDEF page -> pages with its rows
  bool jet3_noted_ = false;
  std::set<uint32_t> system_tables_;  // TDEF pages of system and Access-internal tables
  std::set<uint32_t> access_tables_;  // TDEF pages of Access's own user-interface tables
};

// "page 12" inside a message, for faults that arrive as a Status.
uint32_t PageMentioned(const std::string& message) {
  // Takes the number after the first "page " in the message. For "bad checksum on page 37." it
  // gives 37. It returns 0 when the phrase is absent or no digits follow, since strtoul stops at
  // the first non-digit.
  size_t at = message.find("page ");
  if (at == std::string::npos) return 0;
  return static_cast<uint32_t>(std::strtoul(message.c_str() + at + 5, nullptr, 10));
}

}  // namespace

std::string CheckReport::Summary() const {
  // With a fault, the summary is the fault's page followed by its message. Otherwise it lists the
  // counts the check gathered.
  if (!ok()) return PageName(fault_page) + ": " + fault;
  std::string s = "ok: " + std::to_string(pages) + " pages (" + std::to_string(free_pages) +
                  " free, " + std::to_string(unowned_pages) + " unused), " +
                  std::to_string(tables) + " tables, " + std::to_string(rows) + " rows, " +
                  std::to_string(long_values) + " long values, " + std::to_string(indexes) +
                  " indexes (" + std::to_string(indexes_key_checked) + " with keys compared), " +
                  std::to_string(index_entries) + " index entries";
  if (!unchecked.empty())
    s += "; " + std::to_string(unchecked.size()) + " part(s) not fully checked";
  return s;
}

// A bad Status means the check could not run. Faults in the file go into the report while the
// Status stays OK, and the report is reset first so a stale fault cannot survive.
Status CheckDatabase(Database* db, const CheckOptions& options, CheckReport* report) {
  *report = CheckReport{};
  JET_RETURN_IF_ERROR(RepOf(*db)->CheckOpen());
  Checker(db, options, report).Run();
  return Status::OK();
}

// The file is opened read-only. A corruption error at open becomes a fault in the report, with the
// page parsed out of its message.
Status CheckFile(const std::string& path, const CheckOptions& options, CheckReport* report) {
  *report = CheckReport{};
  OpenOptions open;
  open.password = options.password;
  open.env = options.env;
  open.read_only = true;
  std::unique_ptr<Database> db;
  Status s = Database::Open(path, open, &db);
  if (s.IsCorruption()) {
    // A file too damaged to open is a fault of the file, not a failure to check it.
    report->fault = "The database does not open: " + s.message();
    report->fault_page = PageMentioned(s.message());
    return Status::OK();
  }
  // Any other open failure is returned as the Status and leaves the report empty.
  JET_RETURN_IF_ERROR(s);
  return CheckDatabase(db.get(), options, report);
}

}  // namespace jet

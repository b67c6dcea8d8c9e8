// Copyright 2026 Harrowfen. All rights reserved.
//
// Checks the keys layer against databases made by Access: every index page parses, round-trips
// through the page builder, and forms a consistent tree; and the keys we compute from the
// tables' values (as an independent reader dumped them) are exactly the keys Access stored,
// in the same order. Files are read into memory; the corpus is never written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "jet/database.h"
#include "keys/column_key.h"
#include "keys/index_page.h"
#include "keys/index_tree.h"
#include "keys/sort_order.h"
#include "keys/text_key.h"
#include "test_util.h"

namespace jet::keys {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using nlohmann::json;
using testing::ToHex;

constexpr std::size_t kPage = 4096;

// Reads a little-endian 16-bit value; the caller must keep at+1 inside b.
uint16_t Le16(const Bytes& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Reads a little-endian 32-bit value; the top byte is widened first so shifting it by 24 cannot
// overflow a signed int.
uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// One corpus file held entirely in memory together with its parsed expected dump; every page is
// read from this copy.
struct Database {
  std::string name;
  std::string path;
  Bytes file;
  json expected;
  bool ace = false;
  SortOrder default_order;
  // Counts whole pages only, so a trailing partial page is never read.
  std::size_t pages() const { return file.size() / kPage; }
  // Copies page n; callers must keep n below pages(), because no bounds check is made here.
  Bytes Page(uint32_t n) const {
    return Bytes(file.begin() + n * kPage, file.begin() + (n + 1) * kPage);
  }
};

// Jet 4/ACE files that are not encrypted, with their expected dumps.
std::vector<Database> LoadCorpus() {
  // Files are sorted so the corpus is visited, and failures are reported, in a stable order.
  std::vector<Database> out;
  fs::path root = testing::SharedDir() / "corpus";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    auto ext = entry.path().extension();
    if (ext == ".mdb" || ext == ".accdb") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream j(path.string() + ".expected.json");
    // A file without a readable ".expected.json" next to it is skipped, and so are encrypted and
    // Jet3 files, files shorter than two pages and files whose byte 0x14 is zero; parsing without
    // exceptions makes a malformed dump skip its file rather than abort the test.
    if (!j) continue;
    Database db;
    db.expected = json::parse(j, nullptr, false);
    if (db.expected.is_discarded()) continue;
    if (db.expected.value("encryption", "") != "none") continue;
    if (db.expected.value("format", "") == "Jet3") continue;
    std::ifstream f(path, std::ios::binary);
    db.file.assign(std::istreambuf_iterator<char>(f), {});
    if (db.file.size() < 2 * kPage || db.file[0x14] == 0) continue;
    db.name = fs::relative(path, root).string();
    db.path = path.string();
    db.ace = path.extension() == ".accdb";
    // The header's sort order sits in the masked region; unmask those bytes with the
    // well-known Jet 4 mask only where needed: read the column sort orders instead, which
    // are plain. The default is used only for columns that record LCID 0.
    db.default_order = kGeneralLegacyOrder;
    out.push_back(std::move(db));
  }
  return out;
}

struct IndexDef {
  // The flag is true when the descriptor's per-column byte has bit 0 set.
  std::vector<std::pair<uint16_t, bool>> columns;  // column number, ascending
  uint32_t root = 0;
  // Of these bits, only 0x02 is read, as the ignore-nulls mark that drops all-null rows from the
  // computed keys.
  uint8_t flags = 0;
};

struct ColumnDef {
  uint8_t type = 0;
  uint16_t number = 0;
  SortOrder order;
  std::string name;
};

struct TableDef {
  uint32_t page = 0;
  std::vector<ColumnDef> columns;
  std::vector<IndexDef> indexes;
};

// Converts UTF-16LE names to UTF-8 for matching against the dump; a high surrogate is joined with
// the next unit, so D83D DE00 becomes 0x1F600 and then F0 9F 98 80, and a trailing odd byte is
// dropped.
std::string Utf16LeToUtf8(const uint8_t* p, std::size_t bytes) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    char32_t c = p[i] | (p[i + 1] << 8);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes) {
      char32_t lo = p[i + 2] | (p[i + 3] << 8);
      c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
      i += 2;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Reads a table definition starting at `page`; false when it does not look like one.
bool ReadTableDef(const Database& db, uint32_t page, TableDef* out) {
  Bytes first = db.Page(page);
  // Only a page starting 02 01 with the value 1625 at 0x0C is taken as the first page of a table
  // definition; any other page is rejected at once.
  if (first[0] != 0x02 || first[1] != 0x01 || Le32(first, 0x0C) != 1625) return false;
  Bytes buf = first;
  uint32_t next = Le32(first, 4);
  // Continuation pages are followed through the link at offset 4, and each one adds its bytes
  // after its 8-byte header; the guard stops after 50 pages so a link loop cannot hang the test.
  for (int guard = 0; next != 0 && next < db.pages() && guard < 50; ++guard) {
    Bytes more = db.Page(next);
    if (more[0] != 0x02) return false;
    buf.insert(buf.end(), more.begin() + 8, more.end());
    next = Le32(more, 4);
  }
  const uint32_t tdef_len = Le32(buf, 8);
  if (tdef_len > buf.size()) return false;
  const uint16_t num_cols = Le16(buf, 0x2D);
  const uint32_t num_real = Le32(buf, 0x33);
  // Capping num_real at 64 keeps the offset arithmetic below bounded for garbage pages.
  if (num_real > 64) return false;
  // Column descriptors start after a fixed part and 12 bytes per real index, 25 bytes each, with
  // the type at byte 0 and the column number at byte 5.
  std::size_t off = 63 + 12 * num_real;
  out->page = page;
  for (uint16_t i = 0; i < num_cols; ++i, off += 25) {
    if (off + 25 > buf.size()) return false;
    ColumnDef c;
    c.type = buf[off];
    c.number = Le16(buf, off + 5);
    Bytes desc(buf.begin() + off, buf.begin() + off + 25);
    if (!ReadColumnSortOrder(desc, false, &c.order).ok()) return false;
    out->columns.push_back(c);
  }
  // Names follow all descriptors in the same order, each as a 16-bit byte length and UTF-16LE
  // text.
  for (auto& c : out->columns) {
    if (off + 2 > buf.size()) return false;
    uint16_t len = Le16(buf, off);
    if (off + 2 + len > buf.size()) return false;
    c.name = Utf16LeToUtf8(buf.data() + off + 2, len);
    off += 2 + len;
  }
  for (uint32_t i = 0; i < num_real; ++i, off += 52) {
    if (off + 52 > buf.size()) return false;
    IndexDef idx;
    // Each 52-byte index descriptor has ten 3-byte column slots from offset 4; 0xFFFF marks an
    // unused slot, and the root page and flags sit at 0x26 and 0x2E.
    for (int k = 0; k < 10; ++k) {
      uint16_t col = Le16(buf, off + 4 + 3 * k);
      if (col == 0xFFFF) continue;
      idx.columns.push_back({col, (buf[off + 6 + 3 * k] & 0x01) != 0});
    }
    idx.root = Le32(buf, off + 0x26);
    idx.flags = buf[off + 0x2E];
    out->indexes.push_back(idx);
  }
  return true;
}

struct Tally {
  int files = 0, index_pages = 0, identical = 0, same_entries = 0, leaf_entries = 0;
  int indexes_walked = 0, indexes_compared = 0, keys_compared = 0, indexes_skipped = 0;
};

// Walks one index from its root. Returns false (with failures recorded) on inconsistency.
void WalkIndex(const Database& db, uint32_t root, uint32_t tdef, std::vector<IndexEntry>* leaf,
               const std::string& where) {
  // Parsed pages are cached in a std::map, whose nodes never move, so pointers returned by load
  // stay valid while more pages are added.
  std::map<uint32_t, IndexPage> seen;
  auto load = [&](uint32_t n) -> const IndexPage* {
    if (auto it = seen.find(n); it != seen.end()) return &it->second;
    if (n == 0 || n >= db.pages()) return nullptr;
    IndexPage p;
    if (!ParseIndexPage(db.Page(n), &p).ok()) return nullptr;
    return &(seen[n] = std::move(p));
  };
  // Node entries must equal the last entry of their child; find the leftmost leaf.
  std::function<const IndexEntry*(uint32_t, int)> last_of = [&](uint32_t n,
                                                                int depth) -> const IndexEntry* {
    const IndexPage* p = load(n);
    if (p == nullptr || depth > 10) {
      ADD_FAILURE() << where << ": page " << n << " is not a readable index page";
      return nullptr;
    }
    EXPECT_EQ(p->tdef_page, tdef) << where << " page " << n;
    if (p->leaf) return p->entries.empty() ? nullptr : &p->entries.back();
    for (const auto& e : p->entries) {
      const IndexEntry* child_last = last_of(e.child_page, depth + 1);
      if (child_last == nullptr) continue;
      EXPECT_EQ(child_last->key, e.key) << where << " node " << n << " child " << e.child_page;
      EXPECT_EQ(child_last->data_page, e.data_page) << where;
      EXPECT_EQ(child_last->data_row, e.data_row) << where;
    }
    // The tail page holds the rightmost subtree, so its last entry is the last entry of the whole
    // node.
    return p->tail_page ? last_of(p->tail_page, depth + 1) : nullptr;
  };
  last_of(root, 0);
  uint32_t n = root;
  // Descends through the first child of each level to reach the leftmost leaf, where the sibling
  // chain starts.
  for (int depth = 0; depth < 10; ++depth) {
    const IndexPage* p = load(n);
    if (p == nullptr || p->leaf) break;
    auto children = ChildPages(*p);
    if (children.empty()) break;
    n = children.front();
  }
  uint32_t prev = 0;
  std::set<uint32_t> visited;
  // Leaves are joined in chain order through next_page, and each one must point back to its
  // predecessor; the visited set ends the loop if the chain cycles.
  while (n != 0 && visited.insert(n).second) {
    const IndexPage* p = load(n);
    if (p == nullptr || !p->leaf) {
      ADD_FAILURE() << where << ": leaf chain reaches page " << n;
      return;
    }
    EXPECT_EQ(p->prev_page, prev) << where << " leaf " << n;
    leaf->insert(leaf->end(), p->entries.begin(), p->entries.end());
    prev = n;
    n = p->next_page;
  }
  // Entries must rise strictly across the whole chain, not just within a page, so out-of-order
  // siblings are also caught.
  for (std::size_t i = 1; i < leaf->size(); ++i) {
    EXPECT_LT(CompareIndexEntries((*leaf)[i - 1], (*leaf)[i]), 0)
        << where << ": leaf entries out of order at " << i;
  }
}

// Appends the column key for one value of the expected dump; false when the type or value is
// one this test does not convert (dates, whose text form loses the stored double's bits).
bool AppendValueKey(const ColumnDef& col, const json& v, bool ascending, bool ace,
                    const SortOrder& default_order, Bytes* key, bool* uncertain) {
  // A null Boolean column gets the key of false rather than the null key.
  if (v.is_null()) {
    if (col.type == 0x01) {
      AppendBooleanKey(false, ascending, key);
    } else {
      AppendNullKey(ascending, key);
    }
    return true;
  }
  // A value the dump shows in an unexpected form is not compared.
  const bool want_string = col.type == 0x05 || col.type == 0x13 || col.type == 0x09 ||
                           col.type == 0x0A || col.type == 0x0C || col.type == 0x0F ||
                           col.type == 0x10;
  // Boolean columns need a JSON boolean, the string-typed columns need a string and all others a
  // number; otherwise the index is not compared.
  if (col.type == 0x01 ? !v.is_boolean() : want_string ? !v.is_string() : !v.is_number()) {
    return false;
  }
  switch (col.type) {
    case 0x01:
      AppendBooleanKey(v.get<bool>(), ascending, key);
      return true;
    case 0x02:
      AppendByteKey(static_cast<uint8_t>(v.get<int>()), ascending, key);
      return true;
    case 0x03:
      AppendIntegerKey(static_cast<int16_t>(v.get<int>()), ascending, key);
      return true;
    case 0x04:
      AppendLongKey(v.get<int32_t>(), ascending, key);
      return true;
    case 0x05:
    case 0x13: {
      // The dump writes these values with a decimal point; dropping it leaves the scaled integer,
      // so "1.5000" becomes 15000.
      std::string s = v.get<std::string>();
      s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
      AppendInt64Key(std::stoll(s), ascending, key);
      return true;
    }
    case 0x06:
      AppendSingleKey(static_cast<float>(v.get<double>()), ascending, key);
      return true;
    case 0x07:
      AppendDoubleKey(v.get<double>(), ascending, key);
      return true;
    case 0x09:
      AppendBinaryKey(testing::Hex(v.get<std::string>()), ascending, key);
      return true;
    case 0x0A:
    case 0x0C: {
      // A column whose order has no writable collation is skipped; text that CanEncodeTextExactly
      // refuses is still keyed, but counted as uncertain.
      auto collation = CollationForWriting(EffectiveSortOrder(col.order, default_order), false);
      if (!collation) return false;
      std::u16string text;
      if (!Utf8ToUtf16(v.get<std::string>(), &text)) return false;
      if (!CanEncodeTextExactly(text, *collation)) *uncertain = true;
      AppendTextKeyUnchecked(text, *collation, ascending, key);
      return true;
    }
    case 0x0F: {
      Bytes printed = testing::Hex(v.get<std::string>());
      if (printed.size() != 16) return false;
      // The printed GUID's first three fields are reversed into stored little-endian order, the
      // same transform as the stored example in column_key_test.
      Bytes stored = {printed[3],  printed[2],  printed[1],  printed[0], printed[5],  printed[4],
                      printed[7],  printed[6],  printed[8],  printed[9], printed[10], printed[11],
                      printed[12], printed[13], printed[14], printed[15]};
      AppendGuidKey(std::span<const uint8_t, 16>(stored.data(), 16), ascending, key);
      return true;
    }
    case 0x10: {
      std::string s = v.get<std::string>();
      bool negative = !s.empty() && s[0] == '-';
      uint32_t words[4] = {};  // 128-bit unscaled magnitude, most significant word first
      // Every digit is multiplied into a 128-bit magnitude, least significant word first with the
      // carry moving up, while the sign and point are skipped; "-12.5" becomes negative 125, the
      // unscaled value.
      for (char c : s) {
        if (c < '0' || c > '9') continue;
        uint64_t carry = static_cast<uint64_t>(c - '0');
        for (int w = 3; w >= 0; --w) {
          uint64_t x = uint64_t{words[w]} * 10 + carry;
          words[w] = static_cast<uint32_t>(x);
          carry = x >> 32;
        }
      }
      // The magnitude is written in the stored layout: a sign byte, then four words most
      // significant first, each little-endian.
      Bytes stored(17, 0);
      stored[0] = negative ? 0x80 : 0x00;
      for (int w = 0; w < 4; ++w) {
        uint32_t word = words[w];
        for (int i = 0; i < 4; ++i) stored[1 + 4 * w + i] = static_cast<uint8_t>(word >> (8 * i));
      }
      return AppendNumericKey(stored, ascending, ace, key).ok();
    }
    default:
      return false;
  }
}

TEST(CorpusIndexTest, AccessIndexPagesParseRoundTripAndMatchComputedKeys) {
  std::vector<Database> corpus = LoadCorpus();
  if (corpus.empty()) GTEST_SKIP() << "corpus not found under TQ_SHARED_DIR/corpus";
  Tally t;
  std::map<std::string, int> mismatches_by_type;
  int mismatches_reported = 0, uncertain_values = 0;
  for (const Database& db : corpus) {
    ++t.files;
    // 1. Every index page: parse, order within the page, rebuild.
    for (uint32_t n = 1; n < db.pages(); ++n) {
      Bytes page = db.Page(n);
      if ((page[0] != 0x03 && page[0] != 0x04) || page[1] != 0x01) continue;
      ++t.index_pages;
      IndexPage parsed;
      Status s = ParseIndexPage(page, &parsed);
      ASSERT_TRUE(s.ok()) << db.name << " page " << n << ": " << s.ToString();
      for (std::size_t i = 1; i < parsed.entries.size(); ++i) {
        EXPECT_LT(CompareIndexEntries(parsed.entries[i - 1], parsed.entries[i]), 0)
            << db.name << " page " << n << " entry " << i;
      }
      if (parsed.leaf) t.leaf_entries += static_cast<int>(parsed.entries.size());
      Bytes rebuilt;
      // kAsGiven rebuilds the page from the parsed entries as given, so an identical result means
      // parse and build agree on every byte.
      s = BuildIndexPage(parsed, kPage, PrefixPolicy::kAsGiven, &rebuilt);
      ASSERT_TRUE(s.ok()) << db.name << " page " << n << ": " << s.ToString();
      if (rebuilt == page) {
        ++t.identical;
        continue;
      }
      // Access leaves stale bytes past the last entry; the entries must still agree.
      IndexPage again;
      ASSERT_TRUE(ParseIndexPage(rebuilt, &again).ok());
      EXPECT_EQ(again.entries, parsed.entries) << db.name << " page " << n;
      ++t.same_entries;
    }

    // 2. Every table definition: walk each index from its root and compare its keys with the
    // keys computed from the dumped rows of the same table. Tables are matched by name through
    // the catalogue: system tables are not in the dump, and some share column names with user
    // tables (MSysAccessObjects has "ID" and "Data" like many a user table).
    std::map<std::string, const json*> tables_by_name;
    for (const auto& table : db.expected["tables"]) {
      tables_by_name[table["name"].get<std::string>()] = &table;
    }
    std::map<uint32_t, std::string> table_names;  // by TDEF page
    {
      std::unique_ptr<jet::Database> opened;
      jet::OpenOptions options;
      // The password is only needed to open the catalogue, whose table entries map each TDEF page
      // to a table name.
      if (db.expected["password"].is_string()) options.password = db.expected["password"];
      Status s = jet::Database::Open(db.path, options, &opened);
      ASSERT_TRUE(s.ok()) << db.name << ": " << s.ToString();
      for (const auto& object : opened->objects()) {
        // The low 24 bits of the object id are used as the table's TDEF page number.
        if (object.type == kObjectTable) table_names[object.id & 0x00FFFFFF] = object.name;
      }
    }
    for (uint32_t n = 1; n < db.pages(); ++n) {
      TableDef def;
      // Every page is tried as a table definition; ReadTableDef rejects the rest.
      if (!ReadTableDef(db, n, &def)) continue;
      const json* table = nullptr;
      if (auto name = table_names.find(n); name != table_names.end()) {
        if (auto it = tables_by_name.find(name->second); it != tables_by_name.end()) {
          table = it->second;
        }
      }
      for (std::size_t ix = 0; ix < def.indexes.size(); ++ix) {
        const IndexDef& idx = def.indexes[ix];
        std::string where = db.name + " tdef " + std::to_string(n) + " index " + std::to_string(ix);
        if (idx.root == 0 || idx.root >= db.pages()) continue;
        std::vector<IndexEntry> leaf;
        WalkIndex(db, idx.root, n, &leaf, where);
        ++t.indexes_walked;
        // Indexes of tables missing from the dump, such as system tables, are walked for structure
        // but not compared.
        if (table == nullptr) continue;

        // Compute every row's key from the dump.
        std::vector<int> json_col;  // per index column: position in the dump's rows
        std::vector<const ColumnDef*> cols;
        // Index columns are found by column number in the definition and then by name in the dump;
        // any miss makes the whole index unusable.
        for (auto [num, asc] : idx.columns) {
          const ColumnDef* col = nullptr;
          for (const auto& c : def.columns) {
            if (c.number == num) col = &c;
          }
          int pos = -1;
          const auto& jc = (*table)["columns"];
          for (std::size_t k = 0; col && k < jc.size(); ++k) {
            if (jc[k]["name"] == col->name) pos = static_cast<int>(k);
          }
          cols.push_back(col);
          json_col.push_back(pos);
        }
        bool usable = !cols.empty();
        for (std::size_t k = 0; k < cols.size(); ++k)
          usable = usable && cols[k] && json_col[k] >= 0;
        std::vector<Bytes> computed;
        std::string types;
        for (std::size_t k = 0; usable && k < cols.size(); ++k) {
          // Builds a label such as "4+10" from the column type codes, used to group mismatches.
          types += (k ? "+" : "") + std::to_string(cols[k]->type);
        }
        for (const auto& row : (*table)["rows"]) {
          if (!usable) break;
          Bytes key;
          bool all_null = true, uncertain = false;
          for (std::size_t k = 0; k < cols.size() && usable; ++k) {
            const json& v = row[json_col[k]];
            all_null = all_null && v.is_null();
            usable = AppendValueKey(*cols[k], v, idx.columns[k].second, db.ace, db.default_order,
                                    &key, &uncertain);
          }
          if (uncertain) ++uncertain_values;
          if ((idx.flags & 0x02) && all_null) continue;  // ignore-nulls index
          computed.push_back(std::move(key));
        }
        if (!usable) {
          ++t.indexes_skipped;
          continue;
        }
        // Sorting with std::vector's byte order must reproduce the leaf order, since WalkIndex has
        // already checked that the leaves rise strictly.
        std::sort(computed.begin(), computed.end());
        std::vector<Bytes> stored;
        for (const auto& e : leaf) stored.push_back(e.key);
        ++t.indexes_compared;
        t.keys_compared += static_cast<int>(stored.size());
        if (computed != stored) {
          ++mismatches_by_type[types];
          // Only the first eight mismatches print details, each with the first position where the
          // sorted lists differ; all of them still count toward the per-type totals.
          if (++mismatches_reported <= 8) {
            std::size_t i = 0;
            while (i < computed.size() && i < stored.size() && computed[i] == stored[i]) ++i;
            ADD_FAILURE() << where << " (types " << types << "): " << computed.size()
                          << " computed vs " << stored.size()
                          << " stored keys; first difference at " << i << ": computed "
                          << (i < computed.size() ? ToHex(computed[i]) : "-") << " stored "
                          << (i < stored.size() ? ToHex(stored[i]) : "-");
          }
        }
      }
    }
  }
  std::cout << "corpus: " << t.files << " files, " << t.index_pages << " index pages ("
            << t.identical << " rebuilt byte for byte, " << t.same_entries
            << " with the same entries), " << t.leaf_entries << " leaf entries; "
            << t.indexes_walked << " indexes walked, " << t.indexes_compared
            << " compared with computed keys (" << t.keys_compared << " keys), "
            << t.indexes_skipped << " skipped; " << uncertain_values
            << " values flagged uncertain\n";
  for (auto& [types, count] : mismatches_by_type) {
    std::cout << "  mismatching indexes of types " << types << ": " << count << "\n";
  }
  // These floors make a nearly empty or unreadable corpus fail instead of passing with nothing
  // checked.
  EXPECT_GT(t.index_pages, 100);
  EXPECT_GT(t.indexes_compared, 20);
}

}  // namespace
}  // namespace jet::keys

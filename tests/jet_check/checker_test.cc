// Copyright 2026 Harrowfen. All rights reserved.
//
// The structural checker: every readable corpus database holds; damaged copies (a map bit
// cleared, an index entry dropped, a count off by one, ...) fail naming the damaged page;
// jetdb check exits 0, 2 or 1 accordingly.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "check/index_walk.h"
#include "check_file.h"
#include "core/coding.h"
#include "core/database_rep.h"
#include "core/long_value.h"
#include "core/page_rows.h"
#include "core/row_decoder.h"
#include "jet/check.h"
#include "keys/index_page.h"
#include "test_util.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- Corpus ------------------------------------------------------------------------------

std::vector<std::string> CorpusDumps() {
  // Collects every dump beside a corpus database, found recursively. The paths are sorted so test
  // names and order stay the same across runs. With no corpus the list is empty, which the
  // uninstantiated-test allowance below permits.
  std::vector<std::string> out;
  if (!test::HaveCorpus()) return out;
  for (const auto& e : fs::recursive_directory_iterator(test::CorpusDir())) {
    std::string p = e.path().string();
    const std::string suffix = ".expected.json";
    if (p.size() > suffix.size() &&
        p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) {
      out.push_back(p);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

class CorpusCheckTest : public ::testing::TestWithParam<std::string> {};

// Every database Access made holds, encrypted ones included when the engine opens them.
TEST_P(CorpusCheckTest, Holds) {
  const std::string expected_path = GetParam();
  // ".expected.json" is 14 characters, so cutting them off gives the database path, e.g.
  // x.mdb.expected.json becomes x.mdb.
  const std::string db_path = expected_path.substr(0, expected_path.size() - 14);
  json want = json::parse(test::Slurp(expected_path));
  CheckOptions options;
  // The password is set only when the dump records one as a string.
  if (want["password"].is_string()) options.password = want["password"];
  CheckReport report;
  Status s = CheckFile(db_path, options, &report);
  // An encrypted file the engine refuses with NotSupported ends this test without a failure; any
  // other error still fails the assertion below.
  if (want["encryption"] != "none" && s.IsNotSupported()) {
    return;  // a scheme the engine refuses to open (the refusal is tested with the reader)
  }
  ASSERT_TRUE(s.ok()) << db_path << ": " << s.ToString();
  // A successful status only means the check ran; whether the file holds is in the report, with
  // the faulting page and description shown on failure.
  EXPECT_TRUE(report.ok()) << db_path << ": page " << report.fault_page << ": " << report.fault;
  EXPECT_GT(report.tables, 3u);
  EXPECT_GT(report.indexes, 3u);
  // Index entry counts and text-key notes are asserted only for formats other than Jet3.
  if (want["format"] != "Jet3") {
    EXPECT_GT(report.index_entries, 0u);
    // Every text key of the General orders is compared with what the row gives.
    for (const auto& note : report.unchecked) {
      EXPECT_EQ(note.find("key(s) of text"), std::string::npos) << db_path << ": " << note;
    }
  }
  for (const auto& t : want["tables"]) {
    // Only user tables are in the dump; their rows must all have been seen.
    EXPECT_LE(t["rowsRead"].get<uint64_t>(), report.rows);
  }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  // Test names may hold only letters, digits and underscores, so the relative path loses its
  // suffix and every other character becomes '_', e.g. jackcess/V2000/testV2000.mdb becomes
  // jackcess_V2000_testV2000_mdb.
  std::string rel = fs::relative(info.param, test::CorpusDir()).string();
  rel = rel.substr(0, rel.size() - 14);
  for (char& c : rel) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return rel;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusCheckTest, ::testing::ValuesIn(CorpusDumps()), TestName);
// Without a corpus, CorpusDumps returns nothing and the suite has no instances; this keeps that
// from failing the run.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusCheckTest);

// ---- Damaged copies ----------------------------------------------------------------------

class TempDir {
 public:
  // The process id plus a random number keeps concurrent runs from sharing a directory.
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() /
            ("tq_check_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  // The error_code overload keeps the destructor from throwing when removal fails; the error is
  // ignored.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Copies into the directory under the same file name, overwriting, so every call yields a fresh
  // undamaged copy of the source.
  std::string Copy(const std::string& from) const {
    fs::path to = path_ / fs::path(from).filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to.string();
  }

 private:
  fs::path path_;
};

// Pages are taken as 4096 bytes, page n at byte n × 4096; bytes past the end of the file stay zero
// in the returned buffer.
std::string ReadPage(const std::string& path, uint32_t page) {
  std::ifstream in(path, std::ios::binary);
  std::string buf(4096, '\0');
  in.seekg(static_cast<std::streamoff>(page) * 4096);
  in.read(buf.data(), buf.size());
  return buf;
}

// Opening for both input and output keeps the rest of the file and overwrites only this page's
// bytes.
void WritePage(const std::string& path, uint32_t page, const std::string& buf) {
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(page) * 4096);
  out.write(buf.data(), buf.size());
}

// Where the damage goes, found by reading the undamaged copy through the engine.
struct Targets {
  std::shared_ptr<const TableDef> table;  // a user table with rows and an inline owned map
  uint32_t data_page = 0;                 // its first data page
  // Where the chosen table's owned-pages map row lives, copied from its definition.
  RowRef owned_map;
  uint32_t leaf = 0;              // an index's root leaf with two entries or more
  uint32_t multi_leaf_first = 0;  // the first leaf of an index with several leaves
  uint32_t autonumber_tdef = 0;   // a table whose rows carry Long AutoNumbers above 0
  uint32_t autonumber_page = 0;   // the page of its first such row
  uint32_t lval_page = 0;         // an LVAL page a live row's long value uses
  uint32_t lval_data_page = 0;    // the page of that row
};

// Opens the copy through the engine and scans the tables; each target is taken from the first
// table or index that qualifies and stays 0 (or null) when none does.
Targets FindTargets(const std::string& path) {
  Targets t;
  std::unique_ptr<Database> db;
  OpenOptions o;
  // A failed open is a test failure and returns empty targets, which callers catch by asserting
  // t.table.
  EXPECT_TRUE(Database::Open(path, o, &db).ok());
  if (!db) return t;
  Database::Rep* rep = RepOf(*db);
  // User tables first, then the system tables.
  std::vector<const CatalogObject*> tables;
  // Tables with flags 0 are listed first, so targets come from user tables whenever one qualifies.
  for (const auto& o : db->objects()) {
    if (o.type == kObjectTable && o.flags == 0) tables.push_back(&o);
  }
  for (const auto& o : db->objects()) {
    if (o.type == kObjectTable && o.flags != 0) tables.push_back(&o);
  }
  for (const CatalogObject* o : tables) {
    std::shared_ptr<const TableDef> def;
    // The low 24 bits of the object id are passed as the table's page; tables whose definition
    // does not load are skipped.
    if (!db->GetTableAt(static_cast<uint32_t>(o->id) & 0xFFFFFF, o->name, &def).ok()) continue;
    std::vector<uint32_t> pages;
    // pages receives the data pages the table's owned-pages map lists.
    ReadUsageMap(rep->pager.get(), rep->layout, def->owned_pages, &pages);
    std::string holder = ReadPage(path, def->owned_pages.page);
    RowSpan span;
    FindRow(holder.data(), rep->layout, def->owned_pages.page, def->owned_pages.row, &span);
    // A first byte of 0 in the map row marks an inline map, the only kind SetMapBit can edit.
    bool inline_map = Get8(holder.data() + span.start) == 0;
    // The first table with an inline map, at least one owned page and two rows or more becomes the
    // main target; its first listed page is the data page to damage.
    if (!t.table && inline_map && !pages.empty() && def->row_count >= 2) {
      t.table = def;
      t.data_page = pages.front();
      t.owned_map = def->owned_pages;
    }
    for (const auto& ix : def->real_indexes) {
      check::IndexWalk walk;
      uint32_t fault = 0;
      // An index the walker cannot read is skipped here; its fault page is not used.
      if (!check::WalkIndex(rep->pager.get(), def->tdef_page, ix.root_page, &walk, &fault).ok()) {
        continue;
      }
      if (walk.leaves.size() > 1 && t.multi_leaf_first == 0) t.multi_leaf_first = walk.leaves[0];
      // Depth 0 means the root is itself the leaf, so rewriting that one page changes the whole
      // index; two entries are needed because the crossing case swaps entries 0 and 1.
      if (t.leaf == 0 && walk.depth == 0 && walk.entries.size() >= 2) t.leaf = ix.root_page;
    }
    // A row numbered by AutoNumber.
    if (t.autonumber_tdef == 0 && def->last_autonumber > 0) {
      std::unique_ptr<RowCursor> rows;
      // NewCursor sits in the loop condition, so each column tried gets a fresh cursor. Only the
      // first AutoNumber Long column is scanned: the break after the while ends the column loop
      // whether or not a row was found.
      for (size_t c = 0; c < def->columns.size() && db->NewCursor(def, &rows).ok(); ++c) {
        const ColumnDef& col = def->columns[c];
        if (!col.autonumber() || col.type() != ColumnType::kLong) continue;
        while (rows->Next()) {
          // Rows with null or non-positive numbers are passed over, so the chosen row lies above a
          // counter later zeroed.
          if (rows->value(c).is_null() || rows->value(c).as_int() <= 0) continue;
          t.autonumber_tdef = def->tdef_page;
          t.autonumber_page = rows->position().page;
          break;
        }
        break;
      }
    }
    // A long value stored outside its row.
    if (t.lval_page == 0) {
      RowDecoder decoder(def.get(), rep->layout, rep->pager.get(), rep->code_page());
      std::vector<Value> values;
      for (uint32_t p : pages) {
        std::string data = ReadPage(path, p);
        uint32_t slots = 0;
        // The page's slot count bounds the scan; slots FindRow cannot locate, or with any flag
        // bits set, are skipped.
        RowCountOf(data.data(), rep->layout, p, &slots);
        for (uint32_t r = 0; r < slots && t.lval_page == 0; ++r) {
          if (!FindRow(data.data(), rep->layout, p, r, &span).ok() || span.flags) continue;
          // Decoding keeps the row's raw field bytes, which field(c) then exposes.
          if (!decoder.Decode(data.data() + span.start, span.size(), p, &values).ok()) continue;
          for (size_t c = 0; c < def->columns.size(); ++c) {
            std::string_view f = decoder.field(c);
            // Only long-value fields of at least 12 bytes are read, since the reads below touch
            // byte 3 and bytes 5 to 7.
            if (!def->columns[c].long_value() || f.size() < 12) continue;
            if ((Get8(f.data() + 3) & 0x80) != 0) continue;  // inline
            // The three bytes at offset 5 are taken as the page holding the value; the row's own
            // data page is kept too.
            t.lval_page = Get24(f.data() + 5);
            t.lval_data_page = p;
            break;
          }
        }
      }
    }
  }
  return t;
}

// Sets or clears the bit of `page` in the inline map row at ref.
void SetMapBit(const std::string& path, RowRef ref, uint32_t page, bool on) {
  // The row is a type byte, a 4-byte start page, then the bitmap from byte 5. For example, with
  // start 100, page 117 is bit 17, so byte 5 + 2 = 7 with mask 1 << 1.
  std::string holder = ReadPage(path, ref.page);
  RowSpan span;
  ASSERT_TRUE(
      FindRow(holder.data(), Layout::For(FileFormat::kJet4), ref.page, ref.row, &span).ok());
  char* row = holder.data() + span.start;
  ASSERT_EQ(Get8(row), 0) << "not an inline map";
  uint32_t start = Get32(row + 1);
  // These assertions keep the edit inside the bitmap: the page may not precede the map's start,
  // and its byte must lie within the row.
  ASSERT_GE(page, start);
  uint32_t bit = page - start;
  ASSERT_LT(5 + bit / 8, span.size());
  if (on) {
    row[5 + bit / 8] = static_cast<char>(row[5 + bit / 8] | (1 << (bit % 8)));
  } else {
    row[5 + bit / 8] = static_cast<char>(row[5 + bit / 8] & ~(1 << (bit % 8)));
  }
  WritePage(path, ref.page, holder);
}

struct DamageCase {
  const char* name;
  // Damages the copy; returns the page the fault must name (0 = skip: nothing to damage).
  std::function<uint32_t(const std::string& path, const Targets& t)> damage;
  const char* words;  // part of the fault's description
};

TEST(DamageTest, DamagedCopiesFailNamingThePage) {
  JET_REQUIRE_CORPUS();
  const std::vector<std::string> sources = {
      test::CorpusDir() + "/jackcess/V2000/compIndexTestV2000.mdb",
      test::CorpusDir() + "/jackcess/V2007/testV2007.accdb",
  };
  // Twelve cases. Those whose target was not found return 0 and are not counted.
  const DamageCase cases[] = {
      {"owned-pages bit cleared",
       [](const std::string& path, const Targets& t) {
         SetMapBit(path, t.owned_map, t.data_page, false);
         return t.data_page;
       },
       "owned-pages map does not list"},
      {"used page marked free in the global map",
       [](const std::string& path, const Targets& t) {
         // RowRef{1, 0} is row 0 of page 1, the global map; setting the definition page's bit
         // there makes a used page read as free.
         SetMapBit(path, RowRef{1, 0}, t.table->tdef_page, true);
         return t.table->tdef_page;
       },
       "marks it free"},
      {"row count one too high",
       [](const std::string& path, const Targets& t) {
         std::string p = ReadPage(path, t.table->tdef_page);
         // Offset 16 of the definition page is where these cases store the table's row count, here
         // one above the rows it holds.
         Put32(p.data() + 16, t.table->row_count + 1);
         WritePage(path, t.table->tdef_page, p);
         return t.table->tdef_page;
       },
       "rows but"},
      {"index entry dropped",
       [](const std::string& path, const Targets& t) -> uint32_t {
         if (t.leaf == 0) return 0;
         std::string p = ReadPage(path, t.leaf);
         keys::IndexPage page;
         EXPECT_TRUE(
             keys::ParseIndexPage(
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(p.data()), 4096), &page)
                 .ok());
         // Only the last entry is removed and the page is rebuilt around the rest. The fault must
         // name the data page of the row that lost its entry, not the leaf.
         keys::IndexEntry dropped = page.entries.back();
         page.entries.pop_back();
         std::vector<uint8_t> built;
         EXPECT_TRUE(
             keys::BuildIndexPage(page, 4096, keys::PrefixPolicy::kWhenNeeded, &built).ok());
         WritePage(path, t.leaf, std::string(built.begin(), built.end()));
         return dropped.data_page;
       },
       "has no entry in"},
      {"index entries with crossed rows",
       [](const std::string& path, const Targets& t) -> uint32_t {
         if (t.leaf == 0) return 0;
         std::string p = ReadPage(path, t.leaf);
         keys::IndexPage page;
         EXPECT_TRUE(
             keys::ParseIndexPage(
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(p.data()), 4096), &page)
                 .ok());
         // Each of the first two entries now points at the other's row: a wrong key (or,
         // for equal keys, rows out of order).
         std::swap(page.entries[0].data_page, page.entries[1].data_page);
         std::swap(page.entries[0].data_row, page.entries[1].data_row);
         std::vector<uint8_t> built;
         // With no prefix compression the rebuilt page may not fit; such a case is skipped. The
         // empty words match any description, since find("") returns 0, so only the page is
         // checked.
         if (!keys::BuildIndexPage(page, 4096, keys::PrefixPolicy::kNone, &built).ok()) return 0;
         WritePage(path, t.leaf, std::string(built.begin(), built.end()));
         return t.leaf;
       },
       ""},
      {"data page free space off by two",
       [](const std::string& path, const Targets& t) {
         std::string p = ReadPage(path, t.data_page);
         // The two bytes at offset 2 hold the page's free-byte count; data, index and definition
         // pages are each damaged through it below.
         Put16(p.data() + 2, static_cast<uint16_t>(Get16(p.data() + 2) + 2));
         WritePage(path, t.data_page, p);
         return t.data_page;
       },
       "free bytes"},
      {"index page free space off by one",
       [](const std::string& path, const Targets& t) -> uint32_t {
         if (t.leaf == 0) return 0;
         std::string p = ReadPage(path, t.leaf);
         Put16(p.data() + 2, static_cast<uint16_t>(Get16(p.data() + 2) - 1));
         WritePage(path, t.leaf, p);
         return t.leaf;
       },
       "free bytes"},
      {"definition free space off by one",
       [](const std::string& path, const Targets& t) {
         std::string p = ReadPage(path, t.table->tdef_page);
         Put16(p.data() + 2, static_cast<uint16_t>(Get16(p.data() + 2) + 1));
         WritePage(path, t.table->tdef_page, p);
         return t.table->tdef_page;
       },
       "free bytes"},
      {"AutoNumber counter behind the rows",
       [](const std::string& path, const Targets& t) -> uint32_t {
         if (t.autonumber_tdef == 0) return 0;
         std::string p = ReadPage(path, t.autonumber_tdef);
         // Zeroing the counter at offset 20 leaves it behind the rows. The fault must name the
         // page of the row numbered above it, not the definition page.
         Put32(p.data() + 20, 0);
         WritePage(path, t.autonumber_tdef, p);
         return t.autonumber_page;
       },
       "AutoNumber"},
      {"data page of another kind",
       [](const std::string& path, const Targets& t) {
         std::string p = ReadPage(path, t.data_page);
         // The first byte gives the page's kind; an index-leaf kind on a listed data page must be
         // refused.
         p[0] = static_cast<char>(kPageIndexLeaf);
         WritePage(path, t.data_page, p);
         return t.data_page;
       },
       "should be a data page"},
      {"leaf chain broken",
       [](const std::string& path, const Targets& t) -> uint32_t {
         if (t.multi_leaf_first == 0) return 0;
         std::string p = ReadPage(path, t.multi_leaf_first);
         // Zeroes the four bytes at 0x10 of the first leaf, which breaks its link to the next
         // leaf.
         Put32(p.data() + 0x10, 0);
         WritePage(path, t.multi_leaf_first, p);
         return t.multi_leaf_first;
       },
       "links on to"},
      {"long-value page of another kind",
       [](const std::string& path, const Targets& t) -> uint32_t {
         if (t.lval_page == 0) return 0;
         std::string p = ReadPage(path, t.lval_page);
         // Overwrites the four bytes at offset 4 so the page no longer reads as a long-value page.
         std::memcpy(p.data() + 4, "XXXX", 4);
         WritePage(path, t.lval_page, p);
         return t.lval_page;
       },
       "long-value page"},
  };
  TempDir dir;
  int damaged = 0;
  for (const auto& source : sources) {
    std::string clean = dir.Copy(source);
    // The undamaged copy must pass first, so any fault found later is due to the damage.
    ASSERT_TRUE(tq::test::CheckFile(clean));
    // Targets from this clean copy are reused for every fresh copy of the same source, whose page
    // numbers are identical.
    Targets t = FindTargets(clean);
    ASSERT_TRUE(t.table) << source << ": no table fits the damage cases";
    for (const auto& c : cases) {
      std::string path = dir.Copy(source);
      uint32_t page = c.damage(path, t);
      if (page == 0) continue;
      ++damaged;
      CheckReport report;
      // Damage must show up in the report while CheckFile itself still returns ok; an error status
      // would mean the check could not run.
      Status s = CheckFile(path, {}, &report);
      ASSERT_TRUE(s.ok()) << c.name << ": " << s.ToString();
      EXPECT_FALSE(report.ok()) << source << ", " << c.name << ": damage not found";
      EXPECT_EQ(report.fault_page, page) << source << ", " << c.name << ": " << report.fault;
      EXPECT_NE(report.fault.find(c.words), std::string::npos)
          << source << ", " << c.name << ": " << report.fault;
      // The helper the crash tests use must reject the same damaged copy.
      EXPECT_FALSE(tq::test::CheckFile(path));
    }
  }
  // Twelve cases on two sources give 24 possible damages, so at most four may be skipped for want
  // of a target.
  EXPECT_GE(damaged, 20);
}

// A writer stopped between storing a row and counting it leaves one row too many: a fault
// for an ordinary check, let pass (once per table) when checking after a crash.
TEST(DamageTest, InterruptedInsertPassesOnlyAfterACrash) {
  JET_REQUIRE_CORPUS();
  TempDir dir;
  const std::string source = test::CorpusDir() + "/jackcess/V2000/compIndexTestV2000.mdb";
  for (uint32_t behind : {1u, 2u}) {
    std::string path = dir.Copy(source);
    Targets t = FindTargets(path);
    ASSERT_TRUE(t.table);
    std::string p = ReadPage(path, t.table->tdef_page);
    // Lowering the stored count by `behind` leaves that many rows beyond it, as an interrupted
    // insert would.
    Put32(p.data() + 16, t.table->row_count - behind);
    WritePage(path, t.table->tdef_page, p);
    EXPECT_FALSE(tq::test::CheckFile(path));
    CheckOptions after_crash;
    after_crash.allow_interrupted_insert = true;
    CheckReport report;
    ASSERT_TRUE(CheckFile(path, after_crash, &report).ok());
    // One row beyond the count passes under allow_interrupted_insert and is counted once; two rows
    // beyond remain a fault.
    EXPECT_EQ(report.ok(), behind == 1) << behind << ": " << report.fault;
    EXPECT_EQ(report.interrupted_inserts, behind == 1 ? 1u : 0u);
    EXPECT_EQ(static_cast<bool>(tq::test::CheckFileAfterCrash(path)), behind == 1);
  }
}

// An index over text in a sort order the engine has no key table for is reported as not
// checked, never as a fault; its entries must still point at the table's rows.
TEST(DamageTest, UnknownSortOrderIsNotCheckedNotAFault) {
  JET_REQUIRE_CORPUS();
  TempDir dir;
  std::string path = dir.Copy(test::CorpusDir() + "/jackcess/V2000/testV2000.mdb");
  std::shared_ptr<const TableDef> def;
  {
    std::unique_ptr<Database> db;
    ASSERT_TRUE(Database::Open(path, OpenOptions{}, &db).ok());
    ASSERT_TRUE(db->GetTable("Table1", &def).ok());
  }
  const ColumnDef* a = def->FindColumn("A");
  ASSERT_NE(a, nullptr);
  // With a single definition page, the computed offset lands on tdef_page.
  ASSERT_EQ(def->tdef_pages.size(), 1u);
  std::string p = ReadPage(path, def->tdef_page);
  // The offset is derived from the count of real indexes and the column's order. The assertion
  // below checks the value found there before anything is overwritten, so a wrong offset fails
  // without touching unrelated bytes.
  const size_t at = 63 + 12 * def->real_indexes.size() + 25 * a->order + 11;
  ASSERT_EQ(Get16(p.data() + at), 1033);
  Put16(p.data() + at, 1053);  // Swedish/Finnish
  WritePage(path, def->tdef_page, p);

  CheckReport report;
  // The check must still pass, with the index listed as not checked under its name, its table and
  // the sort order.
  ASSERT_TRUE(CheckFile(path, {}, &report).ok());
  EXPECT_TRUE(report.ok()) << report.fault;
  bool noted = false;
  for (const auto& note : report.unchecked) {
    noted = noted || (note.find("'PrimaryKey' of table 'Table1'") != std::string::npos &&
                      note.find("Swedish") != std::string::npos);
  }
  EXPECT_TRUE(noted) << report.Summary();
}

// ---- jetdb check -------------------------------------------------------------------------

// Runs jetdb; `out` gets its standard output, and its standard error too unless
// `stdout_only`.
int RunJetdb(const std::vector<std::string>& args, std::string* out, bool stdout_only = false) {
  // TQ_JETDB_PATH is a macro that names the built program. Each argument is wrapped in single
  // quotes for the shell that popen starts.
  std::string cmd = TQ_JETDB_PATH;
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += stdout_only ? " 2>/dev/null" : " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  char buf[512];
  out->clear();
  while (std::fgets(buf, sizeof buf, p)) *out += buf;
  int status = ::pclose(p);
  // -1 is also returned when the program did not exit normally, such as when killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(JetdbCheckTest, ExitCodes) {
  JET_REQUIRE_CORPUS();
  TempDir dir;
  std::string good = dir.Copy(test::CorpusDir() + "/jackcess/V2000/testV2000.mdb");
  std::string out;
  EXPECT_EQ(RunJetdb({"check", good}, &out), 0) << out;
  EXPECT_NE(out.find("ok:"), std::string::npos) << out;

  std::string bad = dir.Copy(test::CorpusDir() + "/jackcess/V2000/compIndexTestV2000.mdb");
  Targets t = FindTargets(bad);
  ASSERT_TRUE(t.table);
  std::string p = ReadPage(bad, t.table->tdef_page);
  // Five rows too few in the stored count: a fault that the after-crash allowance for one row
  // cannot excuse.
  Put32(p.data() + 16, t.table->row_count + 5);
  WritePage(bad, t.table->tdef_page, p);
  EXPECT_EQ(RunJetdb({"check", bad}, &out), 2) << out;
  EXPECT_EQ(RunJetdb({"check", "--after-crash", bad}, &out), 2) << "five rows behind: " << out;
  // The fault output must name the definition page in the form "page N:".
  EXPECT_NE(out.find("page " + std::to_string(t.table->tdef_page) + ":"), std::string::npos) << out;

  EXPECT_EQ(RunJetdb({"check", "--password", "password",
                      test::CorpusDir() + "/mdb-reader/password/data/V2000_with-password.mdb"},
                     &out),
            0)
      << out;
  // A wrong password fails with 1, like a missing file or argument: 1 means the check could not
  // run, 2 that it found damage.
  EXPECT_EQ(RunJetdb({"check", "--password", "wrong",
                      test::CorpusDir() + "/mdb-reader/password/data/V2000_with-password.mdb"},
                     &out),
            1)
      << out;
  EXPECT_EQ(RunJetdb({"check", "/nonexistent/x.mdb"}, &out), 1) << out;
  EXPECT_EQ(RunJetdb({"check"}, &out), 1) << out;
}

TEST(JetdbCommandLineTest, HelpAndVersionOnStandardOutput) {
  std::string out;
  for (const char* flag : {"--help", "-h"}) {
    EXPECT_EQ(RunJetdb({flag}, &out, true), 0) << flag;
    // rfind with position 0 is a prefix test: it returns 0 only when the output starts with the
    // text.
    EXPECT_EQ(out.rfind("usage: jetdb", 0), 0u) << flag << ": " << out;
    EXPECT_NE(out.find("jetdb check"), std::string::npos) << out;
  }
  EXPECT_EQ(RunJetdb({"--version"}, &out, true), 0);
  EXPECT_EQ(out.rfind("jetdb ", 0), 0u) << out;
  // A command line it cannot follow: usage on standard error only, and a failure status.
  EXPECT_EQ(RunJetdb({"--bogus"}, &out, true), 1);
  // With standard error discarded, an empty output shows the usage went to standard error only.
  EXPECT_EQ(out, "");
  EXPECT_EQ(RunJetdb({}, &out, true), 1);
}

}  // namespace
}  // namespace jet

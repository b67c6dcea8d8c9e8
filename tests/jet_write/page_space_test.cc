// Copyright 2026 Harrowfen. All rights reserved.
//
// Page allocation and usage maps on copies of Access-made databases: pages handed out
// are marked used in the global map, recorded in their owner's map (inline windows
// moved, promoted to reference maps when needed) and the file still reads everywhere.

#include "write/page_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../conformance/readers.h"
#include "../support/check_file.h"
#include "core/coding.h"
#include "core/database_rep.h"
#include "core/page_rows.h"
#include "jet/create.h"
#include "jet/table_writer.h"
#include "write/data_page.h"
#include "write_test_util.h"

namespace jet::write {
namespace {

using test::OpenForReading;
using test::OpenForWriting;
using test::ScratchDir;

std::set<uint32_t> AsSet(const std::vector<uint32_t>& v) { return {v.begin(), v.end()}; }

// Pages the global map says are free, limited to the file. A reference global map
// whose pointers lead past the file (seen in an Access-made file) describes nothing.
std::set<uint32_t> FreePages(PageSpace* space) {
  std::vector<uint32_t> pages;
  if (!space->MapPages(kGlobalMap, &pages).ok()) return {};
  return AsSet(pages);
}

std::string EmptyDataPage(const Layout& layout, uint32_t owner) {
  std::string page(layout.page_size, '\0');
  InitDataPage(layout, owner, page.data());
  return page;
}

struct MapCase {
  const char* file;
  const char* table;
};

class PageSpaceTest : public ::testing::TestWithParam<MapCase> {};

// Many pages into one table's free-space map: more than one inline window holds, so
// the map is moved or promoted; every page must stay listed and none may look free.
// (Not the owned map: readers take an empty page listed there for a row.)
TEST_P(PageSpaceTest, MapTakesManyPages) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  std::string path = dir.CopyOf(GetParam().file);
  std::vector<uint32_t> added;
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::shared_ptr<const TableDef> def;
    ASSERT_OK(db->GetTable(GetParam().table, &def));
    PageSpace space(RepOf(*db));
    ASSERT_OK(space.Refresh());
    std::vector<uint32_t> before;
    ASSERT_OK(space.MapPages(def->free_space_pages, &before));
    std::set<uint32_t> free_before = FreePages(&space);
    uint32_t count_before = space.page_count();
    std::string content = EmptyDataPage(space.layout(), def->tdef_page);
    for (int i = 0; i < 700; ++i) {
      uint32_t p = 0;
      ASSERT_OK(space.AllocatePage(def->free_space_pages, content.data(), &p));
      ASSERT_TRUE(free_before.count(p) || p >= count_before) << "page " << p << " was in use";
      added.push_back(p);
    }
    // Free pages inside the file are used before the file grows.
    for (uint32_t p : free_before) {
      if (p > 2 && p < count_before) {
        EXPECT_NE(std::find(added.begin(), added.end(), p), added.end()) << p;
      }
    }
    std::vector<uint32_t> after;
    ASSERT_OK(space.MapPages(def->free_space_pages, &after));
    std::set<uint32_t> want = AsSet(before);
    want.insert(added.begin(), added.end());
    EXPECT_EQ(AsSet(after), want);
    std::set<uint32_t> free_after = FreePages(&space);
    for (uint32_t p : want) EXPECT_EQ(free_after.count(p), 0u) << "page " << p << " looks free";
    for (uint32_t p = 0; p <= 2; ++p) EXPECT_EQ(free_after.count(p), 0u);
  }
  // The file reads the same everywhere: the new pages hold no rows.
  auto db = OpenForReading(path);
  ASSERT_TRUE(db);
  std::string report;
  if (!tq::conformance::ReadersAvailable(&report)) GTEST_SKIP() << report;
  std::string expected = test::CorpusDir() + "/" + GetParam().file + ".expected.json";
  EXPECT_TRUE(tq::conformance::ReadersAgree(path, "", expected, &report)) << report;
}

INSTANTIATE_TEST_SUITE_P(Corpus, PageSpaceTest,
                         ::testing::Values(MapCase{"jackcess/V2000/queryTestV2000.mdb", "Table1"},
                                           MapCase{"jackcess/V2010/queryTestV2010.accdb", "Table2"},
                                           MapCase{"jackcess/V2000/testRefGlobalV2000.mdb",
                                                   "Table1"}));

// An index-style map (inline, start at its root page) gets pages far apart: it cannot
// hold them in one window and becomes a reference map listing all of them.
TEST(PageSpaceMapTest, InlineMapPromotedToReference) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  std::string path = dir.CopyOf("jackcess/V2000/queryTestV2000.mdb");
  auto db = OpenForWriting(path);
  ASSERT_TRUE(db);
  std::shared_ptr<const TableDef> def;
  ASSERT_OK(db->GetTable("Table3", &def));
  PageSpace space(RepOf(*db));
  ASSERT_OK(space.Refresh());
  std::string holder(space.page_size(), '\0');
  ASSERT_OK(space.ReadPage(def->free_space_pages.page, holder.data()));
  RowSpan span;
  ASSERT_OK(FindRow(holder.data(), space.layout(), def->free_space_pages.page,
                    def->free_space_pages.row, &span));
  ASSERT_EQ(Get8(holder.data() + span.start), 0) << "expected an inline map";

  std::vector<uint32_t> pages;
  std::string blank = EmptyDataPage(space.layout(), def->tdef_page);
  for (int i = 0; i < 1100; ++i) {
    uint32_t p = 0;
    ASSERT_OK(space.AllocatePage(RowRef{}, blank.data(), &p));
    if (i % 100 == 0 || i == 1099) pages.push_back(p);
  }
  for (uint32_t p : pages) ASSERT_OK(space.AddToMap(def->free_space_pages, p));
  std::vector<uint32_t> listed;
  ASSERT_OK(space.MapPages(def->free_space_pages, &listed));
  std::set<uint32_t> want = AsSet(pages);
  std::vector<uint32_t> before_pages;
  EXPECT_TRUE(std::includes(listed.begin(), listed.end(), want.begin(), want.end()));
  ASSERT_OK(space.ReadPage(def->free_space_pages.page, holder.data()));
  ASSERT_OK(FindRow(holder.data(), space.layout(), def->free_space_pages.page,
                    def->free_space_pages.row, &span));
  EXPECT_EQ(Get8(holder.data() + span.start), 1) << "expected promotion to a reference map";

  // Removing works in the promoted map too.
  ASSERT_OK(space.RemoveFromMap(def->free_space_pages, pages.back()));
  ASSERT_OK(space.MapPages(def->free_space_pages, &listed));
  EXPECT_EQ(std::count(listed.begin(), listed.end(), pages.back()), 0);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), pages.front()), 1);
}

// A page's content is in the file before any map lists it: a write failure while
// storing the content leaves every map as it was.
TEST(PageSpaceMapTest, FailedContentWriteChangesNoMap) {
  JET_REQUIRE_CORPUS();
  ScratchDir dir;
  std::string path = dir.CopyOf("jackcess/V2000/queryTestV2000.mdb");
  auto db = OpenForWriting(path);
  ASSERT_TRUE(db);
  std::shared_ptr<const TableDef> def;
  ASSERT_OK(db->GetTable("Table1", &def));
  PageSpace space(RepOf(*db));
  ASSERT_OK(space.Refresh());
  std::vector<uint32_t> owned_before, owned_after;
  ASSERT_OK(space.MapPages(def->owned_pages, &owned_before));
  std::set<uint32_t> free_before = FreePages(&space);
  // A page past the end cannot be written partially.
  EXPECT_FALSE(space.WritePart(space.page_count(), 0, "x").ok());
  EXPECT_FALSE(space.WritePart(3, space.page_size() - 1, "xy").ok());
  ASSERT_OK(space.MapPages(def->owned_pages, &owned_after));
  EXPECT_EQ(owned_before, owned_after);
  EXPECT_EQ(free_before, FreePages(&space));
}

// A file that grows past what page 1 can describe inline (about 125 MB): the global map
// becomes a reference map, every page in use stays marked used, new pages still come from
// the end, and the file keeps reading everywhere and taking rows after it is opened again.
TEST(PageSpaceMapTest, GlobalMapBecomesAReferenceMapAsTheFileGrows) {
  ScratchDir dir;
  const std::string path = dir.path() + "/big.accdb";
  NewDatabaseOptions options;
  ASSERT_OK(FormatForPath(path, &options.format));
  ASSERT_OK(CreateDatabase(path, options));
  auto global_kind = [](PageSpace* space) {
    std::string holder(space->page_size(), '\0');
    EXPECT_OK(space->ReadPage(kGlobalMap.page, holder.data()));
    RowSpan span;
    EXPECT_OK(FindRow(holder.data(), space->layout(), kGlobalMap.page, kGlobalMap.row, &span));
    return Get8(holder.data() + span.start);
  };
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    ASSERT_OK(
        CreateTable(db.get(), {"T", {{"n", ColumnType::kLong}, {"s", ColumnType::kText}}, {}}));
    PageSpace space(RepOf(*db));
    ASSERT_OK(space.Refresh());
    ASSERT_EQ(global_kind(&space), 0);
    const std::set<uint32_t> free_before = FreePages(&space);
    const std::string blank = EmptyDataPage(space.layout(), 0);
    uint32_t p = 0;
    while (space.page_count() < 36000) ASSERT_OK(space.AllocatePage(RowRef{}, blank.data(), &p));
    EXPECT_EQ(global_kind(&space), 1);
    // Nothing in the file looks free but what was free before; the next page is appended.
    for (uint32_t f : FreePages(&space)) {
      EXPECT_TRUE(free_before.count(f)) << "page " << f << " looks free";
    }
    const uint32_t end = space.page_count();
    ASSERT_OK(space.AllocatePage(RowRef{}, blank.data(), &p));
    EXPECT_EQ(p, end);
  }
  EXPECT_TRUE(tq::test::CheckFile(path));
  {
    auto db = OpenForWriting(path);
    ASSERT_TRUE(db);
    std::unique_ptr<TableWriter> w;
    ASSERT_OK(TableWriter::Open(db.get(), "T", &w));
    for (int i = 0; i < 2000; ++i) {
      ASSERT_OK(w->InsertText({std::to_string(i), std::string(200, 'a' + i % 26)}));
    }
  }
  EXPECT_TRUE(tq::test::CheckFile(path));
  std::string report;
  if (!tq::conformance::ReadersAvailable(&report)) GTEST_SKIP() << report;
  EXPECT_TRUE(tq::conformance::ReadersAgree(path, "", "", &report)) << report;
}

}  // namespace
}  // namespace jet::write

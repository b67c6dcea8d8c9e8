// Copyright 2026 Harrowfen. All rights reserved.

#include "write/table_def_writer.h"

#include <gtest/gtest.h>

#include "core/coding.h"
#include "core/table_def_reader.h"
#include "create_test_util.h"
#include "write/page_image.h"

namespace jet::write {
namespace {

using test::Corpus;

// Everything the reader keeps, compared field by field.
void ExpectSameDef(const TableDef& a, const TableDef& b, const std::string& where) {
  // Header fields first; tdef_page is not compared, as the reparsed copy has it set by hand.
  EXPECT_EQ(a.tdef_length, b.tdef_length) << where;
  EXPECT_EQ(a.table_type, b.table_type) << where;
  EXPECT_EQ(a.row_count, b.row_count) << where;
  EXPECT_EQ(a.last_autonumber, b.last_autonumber) << where;
  EXPECT_EQ(a.last_complex_autonumber, b.last_complex_autonumber) << where;
  EXPECT_EQ(a.max_cols, b.max_cols) << where;
  EXPECT_EQ(a.num_var_cols, b.num_var_cols) << where;
  EXPECT_EQ(a.fixed_area, b.fixed_area) << where;
  EXPECT_EQ(a.owned_pages.page, b.owned_pages.page) << where;
  EXPECT_EQ(a.owned_pages.row, b.owned_pages.row) << where;
  EXPECT_EQ(a.free_space_pages.page, b.free_space_pages.page) << where;
  EXPECT_EQ(a.free_space_pages.row, b.free_space_pages.row) << where;
  // ASSERT stops this helper before the loop could index past the shorter column list; the calling
  // test goes on.
  ASSERT_EQ(a.columns.size(), b.columns.size()) << where;
  for (size_t k = 0; k < a.columns.size(); ++k) {
    const ColumnDef &x = a.columns[k], &y = b.columns[k];
    const std::string at = where + " column " + x.name;
    EXPECT_EQ(x.name, y.name) << at;
    EXPECT_EQ(x.type_code, y.type_code) << at;
    EXPECT_EQ(x.number, y.number) << at;
    EXPECT_EQ(x.var_index, y.var_index) << at;
    // The offset is compared only for fixed columns, matching MeaningfulBytes, which ignores the
    // stored offset of variable columns.
    if (x.fixed()) {
      EXPECT_EQ(x.fixed_offset, y.fixed_offset) << at;
    }
    EXPECT_EQ(x.length, y.length) << at;
    EXPECT_EQ(x.flags, y.flags) << at;
    EXPECT_EQ(x.ext_flags, y.ext_flags) << at;
    EXPECT_EQ(x.precision, y.precision) << at;
    EXPECT_EQ(x.scale, y.scale) << at;
    EXPECT_EQ(x.sort_lcid, y.sort_lcid) << at;
    EXPECT_EQ(x.sort_version, y.sort_version) << at;
    EXPECT_EQ(x.complex_id, y.complex_id) << at;
    EXPECT_EQ(x.order, y.order) << at;
  }
  ASSERT_EQ(a.real_indexes.size(), b.real_indexes.size()) << where;
  for (size_t k = 0; k < a.real_indexes.size(); ++k) {
    const RealIndexDef &x = a.real_indexes[k], &y = b.real_indexes[k];
    ASSERT_EQ(x.columns.size(), y.columns.size()) << where;
    for (size_t c = 0; c < x.columns.size(); ++c) {
      EXPECT_EQ(x.columns[c].column_number, y.columns[c].column_number) << where;
      EXPECT_EQ(x.columns[c].ascending, y.columns[c].ascending) << where;
    }
    EXPECT_EQ(x.usage_map.page, y.usage_map.page) << where;
    EXPECT_EQ(x.usage_map.row, y.usage_map.row) << where;
    EXPECT_EQ(x.root_page, y.root_page) << where;
    EXPECT_EQ(x.flags, y.flags) << where;
    EXPECT_EQ(x.unique_count, y.unique_count) << where;
    EXPECT_EQ(x.stat_unknown, y.stat_unknown) << where;
  }
  // Logical indexes are compared position by position after parsing, since their stored bytes are
  // left out of the byte comparison.
  ASSERT_EQ(a.indexes.size(), b.indexes.size()) << where;
  for (size_t k = 0; k < a.indexes.size(); ++k) {
    const IndexDef &x = a.indexes[k], &y = b.indexes[k];
    EXPECT_EQ(x.name, y.name) << where;
    EXPECT_EQ(x.number, y.number) << where;
    EXPECT_EQ(x.real_index, y.real_index) << where;
    EXPECT_EQ(x.kind, y.kind) << where;
    EXPECT_EQ(x.related_role, y.related_role) << where;
    EXPECT_EQ(x.related_index, y.related_index) << where;
    EXPECT_EQ(x.related_table, y.related_table) << where;
    EXPECT_EQ(x.cascade_updates, y.cascade_updates) << where;
    EXPECT_EQ(x.cascade_deletes, y.cascade_deletes) << where;
  }
  // Only the page halves of the two long value references are compared, not their rows.
  ASSERT_EQ(a.long_value_maps.size(), b.long_value_maps.size()) << where;
  for (size_t k = 0; k < a.long_value_maps.size(); ++k) {
    EXPECT_EQ(a.long_value_maps[k].column_number, b.long_value_maps[k].column_number) << where;
    EXPECT_EQ(a.long_value_maps[k].owned.page, b.long_value_maps[k].owned.page) << where;
    EXPECT_EQ(a.long_value_maps[k].free_space.page, b.long_value_maps[k].free_space.page) << where;
  }
}

// Which stored bytes carry meaning: the ones Access fills with leftovers (unknown header
// words, the repeated column number, offsets of variable columns, sort orders of
// non-text columns, the bytes after a decimal's scale, unused index slots) are not compared.
std::vector<bool> MeaningfulBytes(const std::string& d, const Layout& l) {
  std::vector<bool> m(d.size(), true);
  // The range is clipped to the buffer, so skipping past the end of a short definition marks
  // nothing out of range; skip(40, 8) on 44 bytes clears only 40 to 43.
  auto skip = [&](size_t from, size_t n) {
    for (size_t k = from; k < from + n && k < m.size(); ++k) m[k] = false;
  };
  skip(0, 8);                                    // page header: free space and next page
  // With a complex autonumber field bytes 25 to 27 and 32 to 39 are ignored and 28 to 31 still
  // compared; without it the whole run 25 to 39 is ignored.
  skip(25, l.tdef_complex_autonumber ? 3 : 15);  // unknown words of the header
  if (l.tdef_complex_autonumber) skip(32, 8);
  // The counts are read from the stored bytes themselves, so the walk follows that definition's
  // own layout.
  const uint32_t cols = Get16(&d[l.tdef_num_cols]);
  const uint32_t real = Get32(&d[l.tdef_num_real_indexes]);
  size_t pos = l.tdef_header_size;
  // Twelve bytes of statistics per real index follow the header; three real indexes skip 36 bytes.
  skip(pos, real * 12);  // statistics: compared through the parsed definition
  pos += real * 12;
  // Each column descriptor is 25 bytes; bytes 9 and 10 are never compared, and bytes 11 to 14 only
  // for the four listed type codes.
  for (uint32_t c = 0; c < cols; ++c, pos += 25) {
    const uint8_t type = static_cast<uint8_t>(d[pos]);
    skip(pos + 9, 2);
    if (type != 0x0A && type != 0x0C && type != 0x10 && type != 0x12) skip(pos + 11, 4);
    if (type == 0x10) skip(pos + 13, 2);  // after precision and scale
    // The stored offset at 21 and 22 is ignored for columns whose flag byte at 15 lacks
    // kColumnFixed.
    if ((d[pos + 15] & kColumnFixed) == 0) skip(pos + 21, 2);
  }
  // Names are a 2-byte length then that many bytes and stay compared; a length of 8 moves pos by
  // 10.
  for (uint32_t c = 0; c < cols; ++c) pos += 2 + Get16(&d[pos]);
  // Each real index entry is 52 bytes with ten 3-byte slots from byte 4; a slot whose column
  // number reads 0xFFFF has its order byte ignored, and bytes 42 to 45 and 47 to 51 are always
  // ignored, leaving byte 46 compared.
  for (uint32_t r = 0; r < real; ++r, pos += 52) {
    for (int slot = 0; slot < 10; ++slot) {
      if (Get16(&d[pos + 4 + 3 * slot]) == 0xFFFF) skip(pos + 6 + 3 * slot, 1);
    }
    skip(pos + 42, 4);
    skip(pos + 47, 5);
  }
  // Logical indexes and their names: Access keeps no fixed order; compared parsed.
  skip(pos, d.size() - pos);
  return m;
}

// Every table definition of every readable Jet 4 / ACE corpus database is parsed, written
// back, and compared with the original, parsed and byte by byte.
TEST(TableDefWriter, RoundTripsEveryCorpusDefinition) {
  if (!std::filesystem::is_directory(Corpus())) GTEST_SKIP() << "no corpus at " << Corpus();
  int files = 0, defs = 0, multi_page = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Corpus())) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".mdb" && ext != ".accdb") continue;
    OpenOptions options;
    std::unique_ptr<Database> db;
    // Files the engine cannot open, and Jet 3 files, are passed over without a failure.
    if (!Database::Open(entry.path().string(), options, &db).ok()) continue;
    if (db->info().format == FileFormat::kJet3) continue;
    ++files;
    const Layout layout = Layout::For(db->info().format);
    std::set<uint32_t> done;
    for (const CatalogObject& o : db->objects()) {
      if (o.type != kObjectTable) continue;
      // The low 24 bits of the object id give the definition's page, e.g. 0x01000123 gives 0x123;
      // a page already done is not compared twice.
      const uint32_t page = static_cast<uint32_t>(o.id) & 0x00FFFFFF;
      if (!done.insert(page).second) continue;
      std::shared_ptr<const TableDef> def;
      if (!db->GetTableAt(page, o.name, &def).ok()) continue;
      const std::string where = entry.path().filename().string() + " " + o.name;
      // The stored definition, continuation headers removed.
      std::string stored;
      // The first page is taken whole and each later page without its 8-byte header, then the
      // result is cut to tdef_length; a 5000-byte definition reads 4096 + 4088 bytes and keeps
      // 5000.
      std::string buf(layout.page_size, '\0');
      for (size_t k = 0; k < def->tdef_pages.size(); ++k) {
        ASSERT_TRUE(RepOf(*db)->pager->ReadPage(def->tdef_pages[k], buf.data()).ok());
        stored.append(buf, k == 0 ? 0 : 8, std::string::npos);
      }
      stored.resize(std::min<size_t>(stored.size(), def->tdef_length));
      if (def->tdef_pages.size() > 1) ++multi_page;

      std::string written;
      // The written bytes are parsed again so the field comparison and the byte comparison both
      // test the encoder.
      ASSERT_TRUE(EncodeTableDef(*def, layout, TableDefStyle{}, &written).ok()) << where;
      TableDef reparsed;
      reparsed.tdef_page = def->tdef_page;
      ASSERT_TRUE(ParseTableDef(written, layout, 1252, &reparsed).ok()) << where;
      ExpectSameDef(*def, reparsed, where);
      // Equal sizes are required first, so the loop below can index written by the stored
      // positions.
      ASSERT_EQ(written.size(), stored.size()) << where;
      const std::vector<bool> meaningful = MeaningfulBytes(stored, layout);
      for (size_t k = 0; k < stored.size(); ++k) {
        // Only the first differing meaningful byte is reported for each definition, keeping one
        // bad definition to one failure.
        if (meaningful[k] && stored[k] != written[k]) {
          ADD_FAILURE() << where << ": byte " << k << " differs";
          break;
        }
      }
      ++defs;
    }
  }
  // The floors make sure the corpus was really walked, including at least one definition spread
  // over several pages.
  EXPECT_GT(files, 50);
  EXPECT_GT(defs, 1000);
  EXPECT_GT(multi_page, 0);
  std::printf("round-tripped %d definitions (%d on several pages) from %d files\n", defs,
              multi_page, files);
}

// A definition longer than a page is cut into a full first page and continuation pages
// whose headers chain them, and the reader puts it back together.
TEST(TableDefWriter, LongDefinitionSpansPagesAndReadsBack) {
  // Even k gives a 4-byte Long, odd k a 510-byte Text, so 128 fixed and 127 variable columns,
  // which the checks at the end read back.
  TableDef def;
  def.table_type = 0x4E;
  for (int k = 0; k < 255; ++k) {
    ColumnDef c;
    c.name = "Column with a long name number " + std::to_string(k);
    c.type_code = static_cast<uint8_t>(k % 2 ? ColumnType::kText : ColumnType::kLong);
    c.length = k % 2 ? 510 : 4;
    c.flags = k % 2 ? 0x02 : 0x03;
    c.sort_lcid = k % 2 ? 1033 : 0;
    def.columns.push_back(c);
  }
  LayOutColumns(&def);
  const Layout layout = Layout::For(FileFormat::kJet4);
  std::string bytes;
  ASSERT_TRUE(EncodeTableDef(def, layout, TableDefStyle{1033, 0}, &bytes).ok());
  // The long names and 255 descriptors must need at least four pages.
  const uint32_t n = TableDefPageCount(bytes.size(), 4096);
  ASSERT_GE(n, 4u);
  std::vector<uint32_t> pages;
  // The page numbers 40, 43, 46 and so on are spaced apart, so the chain must come from the
  // headers, not from adjacency.
  for (uint32_t k = 0; k < n; ++k) pages.push_back(40 + 3 * k);  // need not be adjacent
  std::vector<std::string> images;
  ASSERT_TRUE(SplitTableDef(bytes, pages, 4096, &images).ok());
  std::string joined;
  for (size_t k = 0; k < images.size(); ++k) {
    ASSERT_EQ(images[k].size(), 4096u);
    EXPECT_EQ(images[k][0], 0x02);
    // The word at byte 4 names the next page of the chain and is 0 on the last image.
    EXPECT_EQ(Get32(&images[k][4]), k + 1 < n ? pages[k + 1] : 0u);
    if (k + 1 < n) {
      // Every page but the last is full, so its free-space word at byte 2 is 0.
      EXPECT_EQ(Get16(&images[k][2]), 0);
    }
    joined.append(images[k], k == 0 ? 0 : 8, std::string::npos);
  }
  // For 12000 bytes on three pages the last page holds 12000 - 4096 - 4088 = 3816 bytes plus its
  // 8-byte header, so last_used is 3824 and the expected free space 4096 - 3824 - 8 = 264.
  const size_t last_used = bytes.size() - 4096 - (n - 2) * 4088 + 8;
  EXPECT_EQ(Get16(&images.back()[2]), 4096 - last_used - 8);
  TableDef back;
  ASSERT_TRUE(ParseTableDef(joined, layout, 1252, &back).ok());
  ASSERT_EQ(back.columns.size(), 255u);
  EXPECT_EQ(back.columns[254].name, def.columns[254].name);
  EXPECT_EQ(back.num_var_cols, 127);
  // 128 fixed Long columns of 4 bytes make a fixed area of 512.
  EXPECT_EQ(back.fixed_area, 128 * 4);

  // The boundaries: up to a whole page stays on one page.
  EXPECT_EQ(TableDefPageCount(4096, 4096), 1u);
  // The first page carries 4096 bytes and each continuation 4088, so 8184 bytes fit on two pages
  // and 8185 need three.
  EXPECT_EQ(TableDefPageCount(4097, 4096), 2u);
  EXPECT_EQ(TableDefPageCount(4096 + 4088, 4096), 2u);
  EXPECT_EQ(TableDefPageCount(4096 + 4089, 4096), 3u);
}

}  // namespace
}  // namespace jet::write

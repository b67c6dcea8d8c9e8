// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/index_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "keys/column_key.h"
#include "test_util.h"

namespace jet::keys {
namespace {

using testing::Hex;
using testing::ToHex;

// Builds a leaf entry whose key comes from AppendLongKey for id (ascending unless told otherwise),
// pointing at row `row` of data page `page`.
IndexEntry LongEntry(int32_t id, uint32_t page, uint8_t row, bool ascending = true) {
  IndexEntry e;
  AppendLongKey(id, ascending, &e.key);
  e.data_page = page;
  e.data_row = row;
  return e;
}

TEST(IndexPageTest, EmptyIndexMatchesAccess) {
  std::vector<uint8_t> page = EmptyIndexPage(0x2B);
  // A fresh page is 4096 bytes and entries start at 0x1E0 (480), so 4096 - 480 = 3616 bytes are
  // free for them, the figure checked below.
  ASSERT_EQ(page.size(), 4096u);
  // Byte 0 is 0x04 on a leaf page (the node page below gets 0x03), and the 0x2B passed in appears
  // at byte 4.
  EXPECT_EQ(ToHex({page.begin(), page.begin() + 8}), "04 01 20 0E 2B 00 00 00");
  EXPECT_TRUE(std::all_of(page.begin() + 8, page.end(), [](uint8_t b) { return b == 0; }));
  IndexPage parsed;
  ASSERT_TRUE(ParseIndexPage(page, &parsed).ok());
  EXPECT_TRUE(parsed.leaf);
  EXPECT_TRUE(parsed.entries.empty());
  EXPECT_EQ(parsed.free_space, 3616);
}

TEST(IndexPageTest, LeafRoundTripAndBitmap) {
  IndexPage page;
  page.tdef_page = 2;
  page.prev_page = 7;
  page.next_page = 9;
  // Twelve ascending entries on data page 0x0E, row i; each takes 5 key bytes plus a 4-byte row
  // pointer, 9 bytes in all.
  for (int i = 1; i <= 12; ++i) page.entries.push_back(LongEntry(i, 0x0E, i));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(BuildIndexPage(page, 4096, PrefixPolicy::kNone, &bytes).ok());
  // 9-byte entries end at 9, 18, 27, ...: the bitmap of the catalogue's Id index.
  EXPECT_EQ(ToHex({bytes.begin() + 0x1B, bytes.begin() + 0x1B + 12}),
            "00 02 04 08 10 20 40 80 00 01 02 04");
  // The first entry at 0x1E0 holds key 7F 80 00 00 01 for id 1, then page 0x0E as three big-endian
  // bytes, then row 1.
  EXPECT_EQ(ToHex({bytes.begin() + 0x1E0, bytes.begin() + 0x1E0 + 9}),
            "7F 80 00 00 01 00 00 0E 01");
  // Free space is little-endian at bytes 2 and 3: 3616 - 12 × 9 = 3508.
  EXPECT_EQ(bytes[2] | (bytes[3] << 8), 3616 - 12 * 9);

  IndexPage back;
  ASSERT_TRUE(ParseIndexPage(bytes, &back).ok());
  // A round trip must give back equal entries, page links and tdef page.
  EXPECT_EQ(back.entries, page.entries);
  EXPECT_EQ(back.prev_page, 7u);
  EXPECT_EQ(back.next_page, 9u);
  EXPECT_EQ(back.tdef_page, 2u);
}

TEST(IndexPageTest, PrefixCompression) {
  // The notes' Access-made leaf: descending LONG keys stored with a 3-byte prefix.
  IndexPage page;
  IndexEntry a, b;
  a.key = Hex("80 7F FF ED 32");
  a.data_page = 0x14;
  a.data_row = 0x38;
  b.key = Hex("80 7F FF ED 33");
  b.data_page = 0x14;
  b.data_row = 0x37;
  page.entries = {a, b};
  // The first entry is stored whole. The second drops the 3 shared bytes 80 7F FF and keeps only
  // ED 33 before its row pointer, as the bytes at 0x1E0 show.
  page.prefix_length = 3;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(BuildIndexPage(page, 4096, PrefixPolicy::kAsGiven, &bytes).ok());
  EXPECT_EQ(ToHex({bytes.begin() + 0x1E0, bytes.begin() + 0x1E0 + 15}),
            "80 7F FF ED 32 00 00 14 38 ED 33 00 00 14 37");
  IndexPage back;
  ASSERT_TRUE(ParseIndexPage(bytes, &back).ok());
  EXPECT_EQ(back.entries, page.entries);
  EXPECT_EQ(back.prefix_length, 3);

  // Our own choice: the whole shared key prefix of the first and last entry.
  ASSERT_TRUE(BuildIndexPage(page, 4096, PrefixPolicy::kAlways, &bytes).ok());
  // Byte 0x18 holds the prefix length. Both keys share 80 7F FF ED and differ only in their fifth
  // byte (32 against 33), so kAlways takes 4.
  EXPECT_EQ(bytes[0x18], 4);
  ASSERT_TRUE(ParseIndexPage(bytes, &back).ok());
  EXPECT_EQ(back.entries, page.entries);
  // kWhenNeeded leaves a page that fits uncompressed alone.
  ASSERT_TRUE(BuildIndexPage(page, 4096, PrefixPolicy::kWhenNeeded, &bytes).ok());
  EXPECT_EQ(bytes[0x18], 0);
  // A given prefix the entries do not share is refused.
  page.prefix_length = 5;
  EXPECT_EQ(BuildIndexPage(page, 4096, PrefixPolicy::kAsGiven, &bytes).code(),
            StatusCode::kInvalidArgument);
}

TEST(IndexPageTest, NodeEntriesCarryChildPages) {
  IndexPage node;
  node.leaf = false;
  node.level = 1;
  node.tail_page = 0x33;
  IndexEntry e = LongEntry(19, 0x11, 0, false);
  e.child_page = 0x20;
  node.entries = {e};
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(BuildIndexPage(node, 4096, PrefixPolicy::kNone, &bytes).ok());
  // 0x03 marks a node page, and byte 0x1A holds its level, here 1.
  EXPECT_EQ(bytes[0], 0x03);
  EXPECT_EQ(bytes[0x1A], 1);
  // A node entry adds the child page as four big-endian bytes after the row pointer, 13 bytes
  // here. The tail page is in no entry and must still survive the round trip.
  EXPECT_EQ(ToHex({bytes.begin() + 0x1E0, bytes.begin() + 0x1E0 + 13}),
            "80 7F FF FF EC 00 00 11 00 00 00 00 20");
  IndexPage back;
  ASSERT_TRUE(ParseIndexPage(bytes, &back).ok());
  EXPECT_EQ(back.entries, node.entries);
  EXPECT_EQ(back.tail_page, 0x33u);
}

TEST(IndexPageTest, BuildRefusesBadInput) {
  IndexPage page;
  // Entries out of key order are refused.
  page.entries = {LongEntry(2, 1, 0), LongEntry(1, 1, 0)};
  std::vector<uint8_t> bytes;
  EXPECT_EQ(BuildIndexPage(page, 4096, PrefixPolicy::kNone, &bytes).code(),
            StatusCode::kInvalidArgument);
  // Page 0x1000000 needs more than the three bytes a row pointer has for its page.
  page.entries = {LongEntry(1, 0x1000000, 0)};
  EXPECT_EQ(BuildIndexPage(page, 4096, PrefixPolicy::kNone, &bytes).code(),
            StatusCode::kInvalidArgument);
  // Too many distinct 500-byte keys for one page, even compressed.
  page.entries.clear();
  for (int i = 0; i < 8; ++i) {
    IndexEntry e;
    e.key.assign(500, static_cast<uint8_t>(i));
    page.entries.push_back(e);
  }
  // These keys differ in their first byte, so no prefix helps: 8 × (500 + 4) = 4032 > 3616.
  EXPECT_FALSE(EntriesFit(page.entries, true, 4096));
  EXPECT_EQ(BuildIndexPage(page, 4096, PrefixPolicy::kWhenNeeded, &bytes).code(),
            StatusCode::kInvalidArgument);
  // The same keys with a long shared prefix fit once compressed.
  for (std::size_t i = 0; i < page.entries.size(); ++i) {
    // 500 shared bytes and one distinct byte. Once the 500 are stored as the prefix, every entry
    // after the first needs only 1 key byte plus its row pointer.
    page.entries[i].key.assign(500, 0xAA);
    page.entries[i].key.push_back(static_cast<uint8_t>(i));
  }
  EXPECT_TRUE(EntriesFit(page.entries, true, 4096));
  ASSERT_TRUE(BuildIndexPage(page, 4096, PrefixPolicy::kWhenNeeded, &bytes).ok());
  // The prefix length is a little-endian 16-bit field at 0x18 and 0x19; 500 is 0x01F4.
  EXPECT_EQ(bytes[0x18] | (bytes[0x19] << 8), 500);
  IndexPage back;
  ASSERT_TRUE(ParseIndexPage(bytes, &back).ok());
  EXPECT_EQ(back.entries, page.entries);
}

TEST(IndexPageTest, ParseRejectsDamagedPages) {
  std::vector<uint8_t> page = EmptyIndexPage(5);
  IndexPage out;
  // 0x01 is neither the leaf nor the node page type.
  page[0] = 0x01;
  EXPECT_TRUE(ParseIndexPage(page, &out).IsCorruption());
  page[0] = 0x04;
  page[0x1B] = 0x04;  // an entry of 2 bytes: shorter than its row pointer
  EXPECT_TRUE(ParseIndexPage(page, &out).IsCorruption());
  page[0x1B] = 0;
  // Bit 7 of bitmap byte 452 marks an entry end at 452 × 8 + 7 = 3623, beyond the 3616-byte entry
  // area.
  page[0x1B + 452] = 0x80;  // an end past the page
  EXPECT_TRUE(ParseIndexPage(page, &out).IsCorruption());
  // Every byte is 0x04, so the type byte looks right, yet 100 bytes are still refused.
  EXPECT_TRUE(ParseIndexPage(std::vector<uint8_t>(100, 4), &out).IsCorruption());
}

}  // namespace
}  // namespace jet::keys

// Copyright 2026 Harrowfen. All rights reserved.

#include "keys/sort_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace jet::keys {
namespace {

TEST(SortOrderTest, ReadsHeaderAndColumnFields) {
  std::vector<uint8_t> header(4096, 0);
  // The header LCID is little-endian at 0x6E and 0x6F (0x0409 = 1033), with 1 at 0x71. Read with
  // the second argument false, this gives kGeneralOrder.
  header[0x6E] = 0x09;
  header[0x6F] = 0x04;
  header[0x71] = 1;
  SortOrder order;
  ASSERT_TRUE(ReadHeaderSortOrder(header, false, &order).ok());
  EXPECT_EQ(order, kGeneralOrder);
  header[0x3A] = 0x1D;  // 1053 Swedish/Finnish
  header[0x3B] = 0x04;
  // With the second argument true, the LCID comes from 0x3A and 0x3B instead.
  ASSERT_TRUE(ReadHeaderSortOrder(header, true, &order).ok());
  EXPECT_EQ(order.lcid, 1053);

  std::vector<uint8_t> column(25, 0);
  // A column keeps its LCID at 0x0B and 0x0C. 1033 with nothing else set gives
  // kGeneralLegacyOrder.
  column[0x0B] = 0x09;
  column[0x0C] = 0x04;
  ASSERT_TRUE(ReadColumnSortOrder(column, false, &order).ok());
  EXPECT_EQ(order, kGeneralLegacyOrder);
  // Ten bytes end before offset 0x0B, so the field cannot be read.
  EXPECT_TRUE(ReadColumnSortOrder(std::vector<uint8_t>(10), false, &order).IsCorruption());
}

TEST(SortOrderTest, WritePolicy) {
  struct Case {
    SortOrder order;
    bool jet3;
    bool writable;
  } cases[] = {
      {kGeneralLegacyOrder, false, true}, {kGeneralOrder, false, true}, {{1033, 2}, false, false},
      {kGeneralLegacyOrder, true, false}, {{1053, 0}, false, false},    {{0, 0}, false, false},
  };
  // Of these cases, only the two General orders with jet3 false pass. Another version byte, the
  // legacy order under jet3, another LCID and LCID 0 are refused.
  for (const auto& c : cases) {
    EXPECT_EQ(CheckSortOrderWritable(c.order, c.jet3).ok(), c.writable)
        << SortOrderName(c.order, c.jet3);
  }
  EXPECT_EQ(*CollationForWriting(kGeneralOrder, false), TextCollation::kGeneral);
  Status s = CheckSortOrderWritable({1053, 0}, false);
  EXPECT_TRUE(s.IsNotSupported());
  EXPECT_NE(s.message().find("Swedish/Finnish"), std::string::npos);
  // A column with LCID 0 follows the database default.
  EXPECT_EQ(EffectiveSortOrder({0, 0}, kGeneralOrder), kGeneralOrder);
  // When both the column and the database give LCID 0, the result falls back to
  // kGeneralLegacyOrder.
  EXPECT_EQ(EffectiveSortOrder({0, 0}, {0, 0}), kGeneralLegacyOrder);
  EXPECT_EQ(EffectiveSortOrder({1053, 0}, kGeneralOrder).lcid, 1053);
}

}  // namespace
}  // namespace jet::keys

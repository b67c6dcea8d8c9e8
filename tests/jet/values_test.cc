// Copyright 2026 Harrowfen. All rights reserved.
//
// Value decoding: text encodings, the dump's value notation, and rows built byte by
// byte for both row layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/coding.h"
#include "core/layout.h"
#include "core/row_decoder.h"
#include "core/text.h"
#include "jet/value.h"

namespace jet {
namespace {

// Builds a byte string from small integers so the cases below can spell stored bytes exactly; each
// value is narrowed to char, so only its low eight bits count.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST(TextTest, Jet4Encodings) {
  struct Case {
    std::string stored;
    std::string utf8;
  } cases[] = {
      {Bytes({0x61, 0, 0x62, 0}), "ab"},               // plain UTF-16LE
      {Bytes({0xFF, 0xFE, 0x61, 0x62, 0x63}), "abc"},  // compressed
      {Bytes({0xFF, 0xFE, 0x61, 0, 0x3A, 0x04, 0, 0x62}),
       "a\xd0\xba"
       "b"},                                                            // toggles
      {Bytes({0xFF, 0xFE, 0xE9}), "\xc3\xa9"},                          // Latin-1 byte
      {Bytes({0x61, 0, 0x3D, 0xD8, 0x00, 0xDE}), "a\xf0\x9f\x98\x80"},  // surrogate pair
      {Bytes({0x3D, 0xD8, 0x61, 0}),
       "\xef\xbf\xbd"
       "a"},                          // lone surrogate
      {Bytes({0x61, 0, 0x62}), "a"},  // odd byte dropped
      {std::string(), ""},
  };
  // out starts as "junk" so each case also shows that decoding replaces the output instead of
  // appending to it; the input's hex is printed when a case fails.
  for (const auto& c : cases) {
    std::string out = "junk";
    DecodeJet4Text(c.stored.data(), c.stored.size(), &out);
    EXPECT_EQ(out, c.utf8) << ToHex(c.stored);
  }
}

TEST(TextTest, Jet3CodePage) {
  std::string out;
  // Under code page 1252 each byte above 0x7F becomes a multi-byte UTF-8 sequence, so these four
  // input bytes must give eight output bytes (1 + 3 + 2 + 2).
  std::string in = Bytes({0x41, 0x80, 0xE9, 0x9F});
  DecodeCodePageText(in.data(), in.size(), 1252, &out);
  EXPECT_EQ(out, "A\xe2\x82\xac\xc3\xa9\xc5\xb8");
}

TEST(ValueFormatTest, Dates) {
  struct Case {
    double days;
    const char* text;
  } cases[] = {
      {0, "1899-12-30T00:00:00.000"},         {27293.0, "1974-09-21T00:00:00.000"},
      {2.5, "1900-01-01T12:00:00.000"},       {-1.25, "1899-12-29T06:00:00.000"},
      {-0.25, "1899-12-30T06:00:00.000"},     {0.99999999999, "1899-12-31T00:00:00.000"},
      {-115858.0, "1582-10-15T00:00:00.000"}, {38143.5465, "2004-06-05T13:06:57.600"},
      {std::nan(""), "invalid date"},         {1e300, "invalid date"},
  };
  // Day 0 is 1899-12-30. For negative values the whole days count back while the fraction still
  // counts forward from that midnight, so -1.25 gives the 29th at 06:00. For 38143.5465, 0.5465 ×
  // 86400 = 47217.6 seconds, which is 13:06:57.600. 0.99999999999 rounds up to the next midnight
  // at millisecond precision. NaN and values far out of range give "invalid date".
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.days), c.text) << c.days;
}

TEST(ValueFormatTest, MoneyDecimalGuidHex) {
  // Money is a whole count of ten-thousandths, so 35000 prints as 3.5000; the int64 minimum must
  // print in full, without overflowing when its sign is taken off.
  EXPECT_EQ(FormatMoney(35000), "3.5000");
  EXPECT_EQ(FormatMoney(0), "0.0000");
  EXPECT_EQ(FormatMoney(-1), "-0.0001");
  EXPECT_EQ(FormatMoney(std::numeric_limits<int64_t>::min()), "-922337203685477.5808");
  // The fields are sign, scale, high word and low word: {false, 0, 1, 0} is 2^64, and a negative
  // zero prints as plain "0".
  EXPECT_EQ(FormatDecimal({true, 2, 0, 12345}), "-123.45");
  EXPECT_EQ(FormatDecimal({false, 5, 0, 1}), "0.00001");
  EXPECT_EQ(FormatDecimal({false, 0, 1, 0}), "18446744073709551616");
  EXPECT_EQ(FormatDecimal({true, 0, 0, 0}), "0");
  // The first three groups are stored little-endian and printed reversed; the last eight bytes
  // print in stored order.
  EXPECT_EQ(FormatGuid(Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA,
                              0xBB, 0xCC, 0xDD, 0xEE, 0xFF})),
            "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(ToHex(Bytes({0x00, 0xAB, 0x7F})), "00ab7f");
}

// Builds a column definition: a fixed column gets its byte offset in the fixed area, a variable
// one its index among the variable columns, and every column is marked updatable.
ColumnDef Column(const char* name, ColumnType type, uint16_t number, bool fixed,
                 uint16_t offset_or_var, uint16_t length) {
  ColumnDef c;
  c.name = name;
  c.type_code = static_cast<uint8_t>(type);
  c.number = number;
  c.flags = fixed ? (kColumnFixed | kColumnUpdatable) : kColumnUpdatable;
  if (fixed) {
    c.fixed_offset = offset_or_var;
  } else {
    c.var_index = offset_or_var;
  }
  c.length = length;
  return c;
}

TEST(RowDecoderTest, Jet4Row) {
  TableDef def;
  def.max_cols = 6;
  def.num_var_cols = 2;
  def.columns = {Column("Id", ColumnType::kLong, 0, true, 0, 4),
                 Column("Name", ColumnType::kText, 1, false, 0, 100),
                 Column("Flag", ColumnType::kBoolean, 2, true, 0, 1),
                 Column("Note", ColumnType::kText, 3, false, 1, 100),
                 Column("Price", ColumnType::kMoney, 4, true, 4, 8),
                 Column("Added", ColumnType::kLong, 6, true, 12, 4)};  // added after the row
  // Layout: the 2-byte column count, Id at bytes 2 to 5, Price at 6 to 13, then Name from 14. Next
  // comes the offset table, read from the end, and last the null mask; eod is 18 = 2 + 4 + 8 + 4,
  // so Note's slice from 18 to 18 is empty.
  std::string row;
  row += Bytes({6, 0});                          // six columns when written
  row += Bytes({42, 0, 0, 0});                   // Id
  row += Bytes({0xB8, 0x88, 0, 0, 0, 0, 0, 0});  // Price 3.5
  row += Bytes({0xFF, 0xFE, 'h', 'i'});          // Name at 14
  row += Bytes({18, 0, 18, 0, 14, 0, 2, 0});     // eod, var1, var0, count
  row += Bytes({0x17});                          // Id, Name, Flag, Price not null; Note null
  // Decode's third argument is the page number that error messages name, as HostileVariableOffsets
  // checks.
  RowDecoder decoder(&def, Layout::For(FileFormat::kJet4), nullptr, 1252);
  std::vector<Value> v;
  ASSERT_TRUE(decoder.Decode(row.data(), row.size(), 7, &v).ok());
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].as_int(), 42);
  EXPECT_EQ(v[1].bytes(), "hi");
  // Flag shares fixed offset 0 with Id yet reads true: the boolean takes its value from its bit in
  // the null mask, bit 2 of 0x17.
  EXPECT_TRUE(v[2].as_bool());
  EXPECT_TRUE(v[3].is_null());
  EXPECT_EQ(v[4].kind(), ValueKind::kMoney);
  // The little-endian bytes B8 88 make 0x88B8 = 35000 ten-thousandths, the 3.5 of the row comment.
  EXPECT_EQ(v[4].as_int(), 35000);
  // Added has column number 6, but the row was written with six columns (numbers 0 to 5), so it
  // reads as null and not from bytes past the fixed area.
  EXPECT_TRUE(v[5].is_null());

  // Every truncation of the row is refused or decoded within bounds, never read past.
  for (size_t n = 0; n < row.size(); ++n) {
    // The row is 27 bytes, so prefixes of 0 to 26 bytes are tried.
    std::string cut = row.substr(0, n);
    Status s = decoder.Decode(cut.data(), cut.size(), 7, &v);
    if (!s.ok()) {
      // A prefix may still decode successfully; the only requirement is that any refusal is
      // reported as corruption.
      EXPECT_TRUE(s.IsCorruption());
    }
  }
}

TEST(RowDecoderTest, Jet3RowWithJumpTable) {
  TableDef def;
  def.max_cols = 2;
  def.num_var_cols = 2;
  def.columns = {Column("A", ColumnType::kText, 0, false, 0, 255),
                 Column("B", ColumnType::kText, 1, false, 1, 255)};
  std::string row;
  row += Bytes({2});                          // column count
  row += std::string(300, 'a');               // A at 1
  row += "bbbbb";                             // B at 301, data ends at 306
  row += Bytes({306 & 0xFF, 301 & 0xFF, 1});  // eod, var1, var0 (low bytes)
  row += Bytes({1});                          // jump table: the offsets pass 256 at slot 1
  row += Bytes({2});                          // variable count
  row += Bytes({0x03});                       // null mask
  // 1 count byte + 300 + 5 data bytes + 3 offset bytes + jump table + variable count + null mask =
  // 312.
  ASSERT_EQ(row.size(), 312u);
  RowDecoder decoder(&def, Layout::For(FileFormat::kJet3), nullptr, 1252);
  std::vector<Value> v;
  // Only the low byte of each offset is stored, and the jump-table entry makes the offsets from
  // slot 1 on count 256 higher. So eod and var1 must read as 306 and 301 while var0 stays 1, or
  // the 300-byte value would be cut short.
  Status s = decoder.Decode(row.data(), row.size(), 3, &v);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(v[0].bytes(), std::string(300, 'a'));
  EXPECT_EQ(v[1].bytes(), "bbbbb");
}

TEST(RowDecoderTest, HostileVariableOffsets) {
  TableDef def;
  def.max_cols = 1;
  def.num_var_cols = 1;
  def.columns = {Column("A", ColumnType::kText, 0, false, 0, 100)};
  struct Case {
    std::string row;
    const char* what;
  } cases[] = {
      {Bytes({1, 0, 'x', 0, 0xFF, 0x7F, 2, 0, 1, 0, 1}), "eod past the row"},
      {Bytes({1, 0, 'x', 0, 2, 0, 9, 0, 1, 0, 1}), "start after end"},
      {Bytes({1, 0, 0xFF, 0xFF, 1}), "count larger than the row"},
      {Bytes({0xFF, 0xFF, 1}), "mask larger than the row"},
  };
  RowDecoder decoder(&def, Layout::For(FileFormat::kJet4), nullptr, 1252);
  std::vector<Value> v;
  for (const auto& c : cases) {
    // Each malformed row must be refused as corruption, not decoded past its end.
    Status s = decoder.Decode(c.row.data(), c.row.size(), 9, &v);
    EXPECT_TRUE(s.IsCorruption()) << c.what << ": " << s.ToString();
    if (!s.ok()) {
      // The page passed to Decode, 9, must appear in the corruption message so a fault can be
      // traced to its page.
      EXPECT_NE(s.message().find("page 9"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace jet

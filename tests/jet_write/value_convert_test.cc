// Copyright 2026 Harrowfen. All rights reserved.
//
// Text to column values, as Access converts: a table of accepted texts with the value
// stored, and of refused ones with the reason the message must give.

#include "write/value_convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "jet/value.h"

namespace jet::write {
namespace {

// Builds a minimal updatable column named "Col". Length, precision and scale default to zero, so
// cases about text length or decimal digits must pass them. The refused-text test looks for 'Col'
// in every message, so it relies on this name.
ColumnDef Column(ColumnType t, uint16_t length = 0, uint8_t precision = 0, uint8_t scale = 0) {
  ColumnDef c;
  c.name = "Col";
  c.type_code = static_cast<uint8_t>(t);
  c.length = length;
  c.precision = precision;
  c.scale = scale;
  c.flags = kColumnUpdatable;
  return c;
}

// The stored value in a form a table can hold.
std::string Shown(const Value& v) {
  // Turns each value kind into one comparable string. All integer kinds share as_int. Money goes
  // through FormatMoney, whose expected strings carry four decimals (e.g. "1234.5600"). Kinds
  // without their own case fall to the hex of the raw bytes.
  switch (v.kind()) {
    case ValueKind::kNull:
      return "NULL";
    case ValueKind::kBoolean:
      return v.as_bool() ? "true" : "false";
    case ValueKind::kByte:
    case ValueKind::kInt:
    case ValueKind::kLong:
    case ValueKind::kBigInt:
      return std::to_string(v.as_int());
    case ValueKind::kMoney:
      return FormatMoney(v.as_int());
    case ValueKind::kFloat:
    case ValueKind::kDouble: {
      char buf[64];
      // %.17g prints enough digits to pin the exact double stored, so "3.14159" is expected as
      // "3.1415899999999999". A value that is exact in binary, such as 0.5, still prints short.
      std::snprintf(buf, sizeof buf, "%.17g", v.as_double());
      return buf;
    }
    case ValueKind::kDateTime:
      return FormatDateTime(v.as_double());
    case ValueKind::kNumeric:
      return FormatDecimal(v.decimal());
    case ValueKind::kGuid:
      return FormatGuid(v.bytes());
    case ValueKind::kText:
      return std::string(v.bytes());
    default:
      // This branch is how Binary and ExtDateTime expectations are written. The two-character text
      // "ab" in a length-4 Binary column takes four bytes here, while a length-2 column refuses
      // it.
      return ToHex(v.bytes());
  }
}

// One conversion that must succeed: the column, the input text, and the Shown form of the stored
// value.
struct Accepted {
  ColumnDef col;
  const char* text;
  const char* stored;
};

// Every rounding case resolves halves to even. "2.5" gives 2 but "3.5" gives 4, a scale-2 Numeric
// takes "1234.565" to 1234.56, and Money takes "0.00015" to 0.0002 and "-0.00005" to 0.0000.
// Two-digit years split as "99" giving 1999 and "29" giving 2029. A time with no date lands on
// 1899-12-30.
TEST(ConvertTextTest, AcceptedTexts) {
  const Accepted cases[] = {
      {Column(ColumnType::kByte), " 255 ", "255"},
      {Column(ColumnType::kByte), "2.5", "2"},  // half to even
      {Column(ColumnType::kInt), "-32768", "-32768"},
      {Column(ColumnType::kInt), "3.5", "4"},
      {Column(ColumnType::kLong), "1,234,567", "1234567"},
      {Column(ColumnType::kLong), "+42", "42"},
      {Column(ColumnType::kLong), "1e3", "1000"},
      {Column(ColumnType::kLong), "12-", "-12"},
      {Column(ColumnType::kBigInt), "-9223372036854775808", "-9223372036854775808"},
      {Column(ColumnType::kMoney), "$1,234.56", "1234.5600"},
      {Column(ColumnType::kMoney), "-0.00005", "0.0000"},
      {Column(ColumnType::kMoney), "0.00015", "0.0002"},
      {Column(ColumnType::kMoney), "922337203685477.5807", "922337203685477.5807"},
      {Column(ColumnType::kDouble), "3.14159", "3.1415899999999999"},
      {Column(ColumnType::kDouble), "-1.5E-3", "-0.0015"},
      {Column(ColumnType::kFloat), "0.5", "0.5"},
      {Column(ColumnType::kNumeric, 17, 6, 2), "1234.565", "1234.56"},
      {Column(ColumnType::kNumeric, 17, 6, 2), "-0.005", "0.00"},
      {Column(ColumnType::kNumeric, 17, 28, 0), "9999999999999999999999999999",
       "9999999999999999999999999999"},
      {Column(ColumnType::kBoolean), "Yes", "true"},
      {Column(ColumnType::kBoolean), "off", "false"},
      {Column(ColumnType::kBoolean), "TRUE", "true"},
      {Column(ColumnType::kBoolean), "-1", "true"},
      {Column(ColumnType::kBoolean), "0", "false"},
      {Column(ColumnType::kDateTime), "2024-03-05", "2024-03-05T00:00:00.000"},
      {Column(ColumnType::kDateTime), "2024-03-05T13:45:30", "2024-03-05T13:45:30.000"},
      {Column(ColumnType::kDateTime), "2024-03-05 13:45:30.250", "2024-03-05T13:45:30.250"},
      {Column(ColumnType::kDateTime), "3/5/2024", "2024-03-05T00:00:00.000"},
      {Column(ColumnType::kDateTime), "12/31/99 11:59 PM", "1999-12-31T23:59:00.000"},
      {Column(ColumnType::kDateTime), "1/2/29", "2029-01-02T00:00:00.000"},
      {Column(ColumnType::kDateTime), "March 5, 2024", "2024-03-05T00:00:00.000"},
      {Column(ColumnType::kDateTime), "Tue, Mar 5 2024 12:00 AM", "2024-03-05T00:00:00.000"},
      {Column(ColumnType::kDateTime), "5-Mar-2024", "2024-03-05T00:00:00.000"},
      {Column(ColumnType::kDateTime), "13:45", "1899-12-30T13:45:00.000"},
      {Column(ColumnType::kDateTime), "1 PM", "1899-12-30T13:00:00.000"},
      {Column(ColumnType::kDateTime), "1800-01-01 06:00", "1800-01-01T06:00:00.000"},
      {Column(ColumnType::kDateTime), "2000-02-29", "2000-02-29T00:00:00.000"},
      {Column(ColumnType::kGuid), "{6f9619ff-8b86-d011-b42d-00c04fc964ff}",
       "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
      {Column(ColumnType::kGuid), "6F9619FF-8B86-D011-B42D-00C04FC964FF",
       "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
      {Column(ColumnType::kText, 10), "Ωμέγα", "Ωμέγα"},
      {Column(ColumnType::kText, 4), "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // two units
      {Column(ColumnType::kBinary, 4), "ab", "61006200"},
      {Column(ColumnType::kExtDateTime, 42), "2020-07-01 00:00:01.5",
       "303030303030303030303030303733373630363a303030303030303030303031353030303030303a3700"},
  };
  // storage and v are fresh for every case, so nothing from an earlier conversion can show
  // through.
  for (const Accepted& c : cases) {
    std::string storage;
    Value v;
    Status s = ConvertText(c.col, c.text, &storage, &v);
    // ASSERT rather than EXPECT: the loop stops at the first refused text instead of formatting a
    // value that was never set.
    ASSERT_TRUE(s.ok()) << c.text << ": " << s.ToString();
    // The type name in the failure note tells apart cases that share the same input text, such as
    // "0" for Boolean and for other types.
    EXPECT_EQ(Shown(v), c.stored) << c.text << " as " << TypeNameForMessages(c.col);
  }
}

// One conversion that must fail: the column, the text, a fragment the message must contain, and
// the number the status must carry.
struct Refused {
  ColumnDef col;
  const char* text;
  const char* reason;  // part of the message
  int number;
};

// Every refusal must quote the text and the column in single quotes, besides the reason. For
// example, "256" into a Byte column needs '256', 'Col' and "outside the range 0 to 255" in its
// message. A Text column of length 10 allows "at most 5", two bytes per character. "1,23" is
// refused although "1,234,567" is accepted, and "2023-02-29" fails because 2023 is not a leap
// year.
TEST(ConvertTextTest, RefusedTextsNameValueAndColumn) {
  const Refused cases[] = {
      {Column(ColumnType::kByte), "256", "outside the range 0 to 255", 3349},
      {Column(ColumnType::kByte), "-1", "outside the range", 3349},
      {Column(ColumnType::kInt), "32768", "outside the range", 3349},
      {Column(ColumnType::kLong), "2147483648", "outside the range", 3349},
      {Column(ColumnType::kLong), "12abc", "not a number", 3421},
      {Column(ColumnType::kLong), "1,23", "not a number", 3421},
      {Column(ColumnType::kLong), "", "not a number", 3421},
      {Column(ColumnType::kLong), "1.2.3", "not a number", 3421},
      {Column(ColumnType::kDouble), "1e400", "too large", 3349},
      {Column(ColumnType::kFloat), "1e39", "too large", 3349},
      {Column(ColumnType::kMoney), "922337203685477.5808", "outside the range", 3349},
      {Column(ColumnType::kMoney), "12 dollars", "not an amount", 3421},
      {Column(ColumnType::kNumeric, 17, 6, 2), "10000", "more than 4 digits", 3349},
      {Column(ColumnType::kBoolean), "maybe", "neither Yes/No", 3421},
      {Column(ColumnType::kDateTime), "2023-02-29", "not a date", 3421},
      {Column(ColumnType::kDateTime), "13/1/2024", "not a date", 3421},
      {Column(ColumnType::kDateTime), "24:00", "not a date", 3421},
      {Column(ColumnType::kDateTime), "0099-01-01", "years 100 to 9999", 3421},
      {Column(ColumnType::kDateTime), "tomorrow", "not a date", 3421},
      {Column(ColumnType::kGuid), "{6F9619FF-8B86-D011-B42D-00C04FC964F}", "not a GUID", 3421},
      {Column(ColumnType::kText, 10), "123456", "at most 5", 3163},
      {Column(ColumnType::kBinary, 2), "ab", "at most 2", 3163},
  };
  for (const Refused& c : cases) {
    std::string storage;
    Value v;
    Status s = ConvertText(c.col, c.text, &storage, &v);
    // On an unexpected success, the converted value is shown to make the failure readable.
    ASSERT_FALSE(s.ok()) << c.text << " was accepted as " << Shown(v);
    // Both range failures and unparseable texts share kInvalidArgument; only the number tells them
    // apart.
    EXPECT_EQ(s.code(), StatusCode::kInvalidArgument) << c.text;
    EXPECT_EQ(s.number(), c.number) << c.text;
    EXPECT_NE(s.message().find(c.reason), std::string::npos) << s.message();
    // For the empty text this looks for '' (two quotes), so even an empty input must be quoted in
    // the message.
    EXPECT_NE(s.message().find("'" + std::string(c.text) + "'"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("'Col'"), std::string::npos) << s.message();
  }
}

// ConvertValue applies the same column rules to typed input. A Long 7 becomes a Byte value, while
// a Long 300 is refused by the Byte range. A Double 2.5 into Text is stored as the text "2.5", and
// a Binary value cannot become a date.
TEST(ConvertValueTest, TypedValuesAreCheckedLikeTexts) {
  std::string storage;
  Value v;
  ASSERT_TRUE(
      ConvertValue(Column(ColumnType::kByte), Value::Integer(ValueKind::kLong, 7), &storage, &v)
          .ok());
  EXPECT_EQ(v.kind(), ValueKind::kByte);
  EXPECT_FALSE(
      ConvertValue(Column(ColumnType::kByte), Value::Integer(ValueKind::kLong, 300), &storage, &v)
          .ok());
  ASSERT_TRUE(ConvertValue(Column(ColumnType::kText, 20), Value::Real(ValueKind::kDouble, 2.5),
                           &storage, &v)
                  .ok());
  EXPECT_EQ(v.bytes(), "2.5");
  ASSERT_TRUE(ConvertValue(Column(ColumnType::kBoolean), Value::Null(), &storage, &v).ok());
  EXPECT_EQ(v.kind(), ValueKind::kBoolean);  // a Yes/No column cannot hold Null
  EXPECT_FALSE(ConvertValue(Column(ColumnType::kDateTime), Value::Bytes(ValueKind::kBinary, "x"),
                            &storage, &v)
                   .ok());
}

}  // namespace
}  // namespace jet::write

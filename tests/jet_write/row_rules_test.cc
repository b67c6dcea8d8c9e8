// Copyright 2026 Harrowfen. All rights reserved.
//
// What Access enforces on insert from a table's design properties: a column's validation
// rule (which may leave out the column it checks) with its validation text, the table's
// rule, and "allow zero length". A rule that comes out Null lets the row pass.

#include "write/row_rules.h"

#include <gtest/gtest.h>

namespace jet::write {
namespace {

TEST(RowRulesTest, RulesRefuseWithTheirTextsAndLetNullPass) {
  TableDef def;
  def.name = "Orders";
  ColumnDef qty;
  qty.name = "Qty";
  qty.type_code = static_cast<uint8_t>(ColumnType::kLong);
  qty.validation_rule = ">0";
  qty.validation_text = "Qty must be positive.";
  ColumnDef name;
  name.name = "Name";
  name.type_code = static_cast<uint8_t>(ColumnType::kText);
  name.allow_zero_length = false;
  def.columns = {qty, name};
  def.validation_rule = "[Qty] < 100 Or [Name] Is Not Null";

  struct Case {
    Value qty;
    Value name;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {Value::Integer(ValueKind::kLong, 5), Value::Bytes(ValueKind::kText, "x"), nullptr},
      {Value::Null(), Value::Null(), nullptr},
      {Value::Integer(ValueKind::kLong, 0), Value::Bytes(ValueKind::kText, "x"),
       "Qty must be positive."},
      {Value::Integer(ValueKind::kLong, 5), Value::Bytes(ValueKind::kText, ""),
       "cannot be a zero-length string"},
      {Value::Integer(ValueKind::kLong, 200), Value::Null(),
       "validation rule of table 'Orders': [Qty] < 100 Or [Name] Is Not Null"},
      {Value::Integer(ValueKind::kLong, 200), Value::Bytes(ValueKind::kText, "big"), nullptr},
  };
  RowRules rules(def);
  ASSERT_TRUE(rules.active());
  for (const Case& c : cases) {
    std::vector<Value> values = {c.qty, c.name};
    std::vector<std::string> storage(2);
    Status s = rules.Apply(&values, &storage);
    if (!c.refusal) {
      EXPECT_TRUE(s.ok()) << s.ToString();
      continue;
    }
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find(c.refusal), std::string::npos) << s.message();
  }
}

TEST(RowRulesTest, ARuleOutsideTheSubsetRefusesNamingIt) {
  TableDef def;
  def.name = "T";
  ColumnDef a;
  a.name = "A";
  a.type_code = static_cast<uint8_t>(ColumnType::kLong);
  a.validation_rule = "DLookUp(\"x\", \"Y\") > 0";
  def.columns = {a};
  RowRules rules(def);
  std::vector<Value> values = {Value::Integer(ValueKind::kLong, 1)};
  std::vector<std::string> storage(1);
  Status s = rules.Apply(&values, &storage);
  EXPECT_TRUE(s.IsNotSupported()) << s.ToString();
  EXPECT_NE(s.message().find("DLookUp"), std::string::npos) << s.message();
  EXPECT_NE(s.message().find("column 'A'"), std::string::npos) << s.message();
}

}  // namespace
}  // namespace jet::write

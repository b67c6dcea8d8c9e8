// Copyright 2026 Harrowfen. All rights reserved.
//
// The expression language against the results Access gives: a table of expressions over
// one row, each with the type and value expected (or the error), then compile refusals.

#include "expr/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jet::expr {
namespace {

// Columns of the test row.
const char* const kNames[] = {"Name",  "First", "Salary", "Qty",  "Price", "When",
                              "Empty", "Flag",  "Dec",    "Zero", "Text12"};

std::vector<Val> Row() {
  Dec dec;
  DecimalParse("50.325", &dec);
  return {Val::Text("Wayne"), Val::Text("Bruce"), Val::Currency(1000000LL * 10000),
          Val::Int(3),        Val::Double(2.5),   Val::Date(44361.53125),  // 2021-06-14 12:45
          Val::Null(),        Val::Bool(true),    Val::Decimal(dec),
          Val::Int(0),        Val::Text("12")};
}

int Lookup(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
    if (name.size() == std::string_view(kNames[i]).size()) {
      bool same = true;
      for (size_t k = 0; k < name.size(); ++k) {
        same = same && std::tolower(static_cast<unsigned char>(name[k])) ==
                           std::tolower(static_cast<unsigned char>(kNames[i][k]));
      }
      if (same) return i;
    }
  }
  return -1;
}

std::string Describe(const Val& v) {
  switch (v.kind) {
    case VKind::kNull:
      return "Null";
    case VKind::kBool:
      return std::string("Bool:") + (v.b ? "True" : "False");
    case VKind::kInt:
      return "Int:" + std::to_string(v.i);
    case VKind::kCurrency:
      return "Cur:" + ToText(v);
    case VKind::kDouble:
      return "Dbl:" + ToText(v);
    case VKind::kDecimal:
      return "Dec:" + DecimalToString(v.dec);
    case VKind::kDate:
      return "Date:" + ToText(v);
    case VKind::kText:
      return "Text:" + v.s;
  }
  return "?";
}

std::string Eval(const std::string& text, int subject = -1) {
  Expression e;
  CompileOptions options;
  options.subject_column = subject;
  Status s = Expression::Compile(text, Lookup, options, &e);
  if (!s.ok()) return "refused: " + s.message();
  std::vector<Val> row = Row();
  Val out;
  EvalError err = e.Evaluate(row, &out);
  if (err != EvalError::kNone) return std::string("error: ") + EvalErrorText(err);
  return Describe(out);
}

struct Case {
  const char* expression;
  const char* expected;
};

TEST(ExpressionTest, ValuesAsAccessComputesThem) {
  const Case cases[] = {
      // Text and Null.
      {"[Name] & \", \" & [First]", "Text:Wayne, Bruce"},
      {"[Name] & [Empty]", "Text:Wayne"},
      {"[Empty] & [Empty]", "Null"},
      {"[Empty] + 1", "Null"},
      {"[Empty] = [Empty]", "Null"},
      {"Len([Name] & \", \" & [First])", "Int:12"},
      {"Len([Empty])", "Null"},
      {"\"a\" + \"b\"", "Text:ab"},
      {"[Text12] + 1", "Dbl:13"},
      {"[Qty] & \"\"", "Text:3"},
      {"'it''s'", "Text:it's"},
      // Numbers and their result types.
      {"[Salary] / 12", "Dbl:83333.3333333333"},
      {"[Salary] / 52", "Dbl:19230.7692307692"},
      {"[Salary] > 100000", "Bool:True"},
      {"[Salary] * 0.13", "Dbl:130000"},
      {"[Salary] + 0.5", "Cur:1000000.5"},
      {"[Salary] * [Qty]", "Cur:3000000"},
      {"[Qty] + 1", "Int:4"},
      {"2147483647 + 1", "Int:2147483648"},
      {"7 \\ 2", "Int:3"},
      {"7.5 \\ 2", "Int:4"},  // 7.5 rounds to 8 (half to even) before dividing
      {"-7 Mod 3", "Int:-1"},
      {"2 ^ 10", "Dbl:1024"},
      {"-2 ^ 2", "Dbl:-4"},
      {"[Flag] + 1", "Int:0"},
      {"[Price] * [Qty]", "Dbl:7.5"},
      {"1 / [Zero]", "error: division by zero"},
      {"1 \\ [Zero]", "error: division by zero"},
      {"[Name] * 2", "error: type mismatch"},
      // Decimal arithmetic keeps its digits.
      {"([Salary] * CCur(83333.3333) / [Dec]) * 34.12342134", "Dec:56505085819.424791296572280180"},
      {"[Dec] * 2", "Dec:100.650"},
      {"[Dec] / 3", "Dec:16.775"},
      {"CDec(1) / 3", "Dec:0.3333333333333333333333333333"},
      {"CDec(0) / [Dec] * 34.12342134", "Dec:0.00000000"},
      // Comparisons and logic with Null.
      {"\"abc\" = \"ABC\"", "Bool:True"},
      {"[Text12] = 12", "Bool:True"},
      {"[Qty] < [Price]", "Bool:False"},
      {"[Empty] > 1 Or True", "Bool:True"},
      {"[Empty] > 1 And False", "Bool:False"},
      {"[Empty] > 1 And True", "Null"},
      {"Not [Empty]", "Null"},
      {"Not 0", "Int:-1"},
      {"5 And 3", "Int:1"},
      {"[Name] Like \"W*\"", "Bool:True"},
      {"[Name] Like \"w?yn[a-f]\"", "Bool:True"},
      {"[Name] Like \"*x*\"", "Bool:False"},
      {"\"A1\" Like \"[!0-9]#\"", "Bool:True"},
      {"[Empty] Is Null", "Bool:True"},
      {"[Name] Is Not Null", "Bool:True"},
      {"[Qty] Between 1 And 3", "Bool:True"},
      {"[Qty] In (1, 2)", "Bool:False"},
      // Functions.
      {"IIf([Qty] > 2, \"many\", 1 / 0)", "Text:many"},
      {"IIf([Empty], 1, 2)", "Int:2"},
      {"Nz([Empty], 5)", "Int:5"},
      {"Nz([Empty])", "Text:"},
      {"Left([Name], 2) & Right([Name], 2) & Mid([Name], 2, 3)", "Text:Waneayn"},
      {"Mid([Name], 10)", "Text:"},
      {"Trim(\"  x  \") & \"|\" & LTrim(\" y \") & \"|\" & RTrim(\" z \")", "Text:x|y | z"},
      {"UCase(\"straße é\") & LCase(\"ÀB\")", "Text:STRAßE Éàb"},
      {"InStr([Name], \"Y\")", "Int:3"},
      {"InStr(4, \"abcabc\", \"b\")", "Int:5"},
      {"InStr(1, \"abc\", \"B\", 0)", "Int:0"},
      {"Replace(\"a-b-c\", \"-\", \"+\")", "Text:a+b+c"},
      {"Replace(\"a-b-c\", \"-\", \"\", 3)", "Text:bc"},
      {"Space(2) & String(3, \"xy\") & String(2, 65)", "Text:  xxxAA"},
      {"Abs(-[Salary])", "Cur:1000000"},
      {"Int(-2.5) & \" \" & Fix(-2.5)", "Text:-3 -2"},
      {"Round(2.5) & \" \" & Round(3.5) & \" \" & Round(2.675, 2)", "Text:2 4 2.68"},
      {"Sgn(-3) + Sgn(0) + Sgn([Price])", "Int:0"},
      {"Sqr(16)", "Dbl:4"},
      {"Sqr(-1)", "error: invalid procedure call or argument"},
      {"CLng(2.5) + CInt(3.5)", "Int:6"},
      {"CInt(40000)", "error: overflow"},
      {"CCur(1.23456)", "Cur:1.2346"},
      {"CBool(\"yes\")", "Bool:True"},
      {"CStr([Flag])", "Text:True"},
      {"CLng([Empty])", "error: invalid use of Null"},
      {"CDate(\"2021-06-14\")", "Date:6/14/2021"},
      {"Year([When]) * 10000 + Month([When]) * 100 + Day([When])", "Int:20210614"},
      {"Hour([When]) & \":\" & Minute([When]) & \":\" & Second([When])", "Text:12:45:0"},
      {"Weekday([When])", "Int:2"},
      {"Weekday([When], 2)", "Int:1"},
      {"DateSerial(2021, 14, 0)", "Date:1/31/2022"},
      {"DateSerial(21, 2, 29)", "Date:3/1/2021"},
      {"TimeSerial(13, 45, 30)", "Date:1:45:30 PM"},
      {"DateAdd(\"m\", 1, #1/31/2021#)", "Date:2/28/2021"},
      {"DateAdd(\"m\", 1E+25, [When])", "error: overflow"},
      {"DateAdd(\"h\", 12, [When])", "Date:6/15/2021 12:45:00 AM"},
      {"DateDiff(\"d\", #6/1/2021#, [When])", "Int:13"},
      {"DateDiff(\"yyyy\", #12/31/2020#, #1/1/2021#)", "Int:1"},
      {"DateDiff(\"ww\", #6/12/2021#, #6/14/2021#)", "Int:1"},
      {"DatePart(\"q\", [When]) & DatePart(\"y\", [When])", "Text:2165"},
      {"[When]", "Date:6/14/2021 12:45:00 PM"},
      {"[When] + 1", "Date:6/15/2021 12:45:00 PM"},
      {"[When] - #6/13/2021#", "Dbl:1.53125"},
      {"#6/14/2021# = CDate(\"6/14/2021\")", "Bool:True"},
      {"Format([Salary], \"Currency\")", "Text:$1,000,000.00"},
      {"Format(-1234.5, \"Currency\")", "Text:($1,234.50)"},
      {"Format(0.256, \"Percent\")", "Text:25.60%"},
      {"Format([When], \"Long Date\")", "Text:Monday, June 14, 2021"},
      {"Format([When], \"Short Time\")", "Text:12:45"},
      {"Format([Flag], \"Yes/No\")", "Text:Yes"},
      {"Format([Qty], \"0.00\")", "error: a form this engine does not compute"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }
}

TEST(ExpressionTest, ValidationRulesMayLeaveOutTheirColumn) {
  const Case cases[] = {
      {"> 2", "Bool:True"},
      {">= 0 And < 3", "Bool:False"},
      {"Between 1 And 5", "Bool:True"},
      {"In (1, 2, 3)", "Bool:True"},
      {"Not In (3)", "Bool:False"},
      {"Is Not Null", "Bool:True"},
      {"<> 3 Or Is Null", "Bool:False"},
  };
  const int qty = Lookup("Qty");
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.expression, qty), c.expected) << c.expression;
  }
}

TEST(ExpressionTest, RefusesWhatItCannotCompute) {
  const Case cases[] = {
      {"DLookUp(\"x\", \"T\")", "uses the function DLookUp()"},
      {"[Forms]![F]![C]", "another object"},
      {"[Nope] + 1", "names a column \"Nope\""},
      {"1 +", "ends too early"},
      {"(1", "ends too early"},
      {"1 Eqv 2", "the operator Eqv"},
      {"\"abc", "not closed"},
      {"#13/45/2021#", "a date Access would not read"},
      {"Left(\"a\")", "calls Left() with 1 arguments"},
      {"1 2", "has \"2\" where it cannot stand"},
  };
  for (const Case& c : cases) {
    std::string got = Eval(c.expression);
    EXPECT_EQ(got.rfind("refused: ", 0), 0u) << c.expression << " -> " << got;
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.expression << " -> " << got;
  }
}

TEST(ExpressionTest, DeepOrLongExpressionsAreRefusedNotOverflowed) {
  std::string nested(5000, '(');
  nested += "1" + std::string(5000, ')');
  EXPECT_NE(Eval(nested).find("nested too deeply"), std::string::npos);
  std::string chain = "1";
  for (int i = 0; i < 5000; ++i) chain += "+1";
  EXPECT_NE(Eval(chain).find("nested too deeply"), std::string::npos);
  std::string fine = "1";
  for (int i = 0; i < 150; ++i) fine += "+1";
  EXPECT_EQ(Eval(fine), "Int:151");
  EXPECT_EQ(Eval("Len(Space(1000000))"), "Int:1000000");
  EXPECT_EQ(Eval("Space(1000001)"), "error: a text longer than 1,000,000 characters");
}

}  // namespace
}  // namespace jet::expr

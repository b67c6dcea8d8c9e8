// Copyright 2026 Harrowfen. All rights reserved.

#include "sql/parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace jet::sql {
namespace {

using ::testing::HasSubstr;

// A failed parse is recorded without stopping the test, and the Statement is still returned, so
// the caller's own ASSERTs on kind or sizes end the test.
Statement MustParse(std::string_view sql) {
  Statement st;
  Status s = Parse(sql, &st);
  EXPECT_TRUE(s.ok()) << sql << "\n" << s.ToString();
  return st;
}

// Each value's text is copied into an owned string, so comparisons hold after the Statement is
// reparsed or moved. Number values contribute their source text too.
std::vector<std::string> Texts(const Insert& insert) {
  std::vector<std::string> out;
  for (const Value& v : insert.values) out.emplace_back(v.text);
  return out;
}

// ----- The statements the program itself sends -----

TEST(ParserTest, ProgramCreateTable) {
  // This is the form the program sends. VARCHAR without a length gives a text column of 255, and
  // with no options both not_null and primary_key stay false.
  Statement st = MustParse("CREATE TABLE `NewTable1`(`Name` VARCHAR, `State` VARCHAR);");
  ASSERT_EQ(st.kind, StatementKind::kCreateTable);
  EXPECT_EQ(st.create_table.table, "NewTable1");
  ASSERT_EQ(st.create_table.columns.size(), 2u);
  EXPECT_EQ(st.create_table.columns[0].name, "Name");
  EXPECT_EQ(st.create_table.columns[1].name, "State");
  for (const ColumnDef& c : st.create_table.columns) {
    EXPECT_EQ(c.type, ColumnType::kText);
    EXPECT_EQ(c.length, 255);
    EXPECT_FALSE(c.not_null);
    EXPECT_FALSE(c.primary_key);
  }
}

TEST(ParserTest, ProgramInsertWithDoubledQuote) {
  // Inside a literal, '' stands for one quote, and an empty literal gives an empty text value, not
  // NULL. With no column list, insert.columns is empty.
  Statement st = MustParse("INSERT INTO `T` VALUES('O''Brien','NH','');");
  ASSERT_EQ(st.kind, StatementKind::kInsert);
  EXPECT_EQ(st.insert.table, "T");
  EXPECT_TRUE(st.insert.columns.empty());
  EXPECT_EQ(Texts(st.insert), (std::vector<std::string>{"O'Brien", "NH", ""}));
  for (const Value& v : st.insert.values) EXPECT_EQ(v.kind, ValueKind::kText);
}

TEST(ParserTest, ProgramColumnCountQuery) {
  // "*" is represented by an empty column list, not by a "*" entry.
  Statement st = MustParse("SELECT * FROM `Contacts`");
  ASSERT_EQ(st.kind, StatementKind::kSelect);
  EXPECT_EQ(st.select.table, "Contacts");
  EXPECT_TRUE(st.select.columns.empty());
}

// ----- Column types -----

struct TypeCase {
  // length applies to text and binary types, and precision and scale to decimals. Each field a
  // type does not use is expected to be 0.
  const char* definition;
  ColumnType type;
  int length;
  int precision;
  int scale;
};

// Bare TEXT becomes a memo while TEXT(n) stays text, CHAR and VARCHAR default to 255, BINARY
// defaults to 510 bytes, and DECIMAL defaults to precision 18, scale 0. Type words are
// case-insensitive and allow spaces inside the parentheses.
TEST(ParserTest, ColumnTypes) {
  const TypeCase cases[] = {
      {"VARCHAR", ColumnType::kText, 255, 0, 0},
      {"varchar(20)", ColumnType::kText, 20, 0, 0},
      {"TEXT(50)", ColumnType::kText, 50, 0, 0},
      {"Text ( 12 )", ColumnType::kText, 12, 0, 0},
      {"TEXT", ColumnType::kMemo, 0, 0, 0},
      {"CHAR(10)", ColumnType::kText, 10, 0, 0},
      {"CHAR", ColumnType::kText, 255, 0, 0},
      {"TEXT(255)", ColumnType::kText, 255, 0, 0},
      {"TEXT(1)", ColumnType::kText, 1, 0, 0},
      {"MEMO", ColumnType::kMemo, 0, 0, 0},
      {"LONGTEXT", ColumnType::kMemo, 0, 0, 0},
      {"BYTE", ColumnType::kByte, 0, 0, 0},
      {"SHORT", ColumnType::kInteger16, 0, 0, 0},
      {"SMALLINT", ColumnType::kInteger16, 0, 0, 0},
      {"INTEGER2", ColumnType::kInteger16, 0, 0, 0},
      {"INTEGER", ColumnType::kInteger32, 0, 0, 0},
      {"LONG", ColumnType::kInteger32, 0, 0, 0},
      {"int", ColumnType::kInteger32, 0, 0, 0},
      {"SINGLE", ColumnType::kSingle, 0, 0, 0},
      {"REAL", ColumnType::kSingle, 0, 0, 0},
      {"DOUBLE", ColumnType::kDouble, 0, 0, 0},
      {"FLOAT", ColumnType::kDouble, 0, 0, 0},
      {"CURRENCY", ColumnType::kCurrency, 0, 0, 0},
      {"MONEY", ColumnType::kCurrency, 0, 0, 0},
      {"DATETIME", ColumnType::kDateTime, 0, 0, 0},
      {"DATE", ColumnType::kDateTime, 0, 0, 0},
      {"YESNO", ColumnType::kBoolean, 0, 0, 0},
      {"BIT", ColumnType::kBoolean, 0, 0, 0},
      {"LOGICAL", ColumnType::kBoolean, 0, 0, 0},
      {"COUNTER", ColumnType::kAutoIncrement, 0, 0, 0},
      {"AUTOINCREMENT", ColumnType::kAutoIncrement, 0, 0, 0},
      {"GUID", ColumnType::kGuid, 0, 0, 0},
      {"DECIMAL", ColumnType::kDecimal, 0, 18, 0},
      {"DECIMAL(10,2)", ColumnType::kDecimal, 0, 10, 2},
      {"NUMERIC( 5 )", ColumnType::kDecimal, 0, 5, 0},
      {"DECIMAL(28, 28)", ColumnType::kDecimal, 0, 28, 28},
      {"BINARY", ColumnType::kBinary, 510, 0, 0},
      {"BINARY(16)", ColumnType::kBinary, 16, 0, 0},
      {"LONGBINARY", ColumnType::kLongBinary, 0, 0, 0},
      {"OLEOBJECT", ColumnType::kLongBinary, 0, 0, 0},
  };
  for (const TypeCase& c : cases) {
    // Each definition is wrapped as the only column, named c, so "TEXT(50)" is parsed as "CREATE
    // TABLE t (c TEXT(50))".
    const std::string sql = std::string("CREATE TABLE t (c ") + c.definition + ")";
    Statement st = MustParse(sql);
    ASSERT_EQ(st.create_table.columns.size(), 1u) << sql;
    const ColumnDef& col = st.create_table.columns[0];
    EXPECT_EQ(col.type, c.type) << sql;
    EXPECT_EQ(col.length, c.length) << sql;
    EXPECT_EQ(col.precision, c.precision) << sql;
    EXPECT_EQ(col.scale, c.scale) << sql;
  }
}

TEST(ParserTest, ColumnOptionsAndNameForms) {
  // This covers a bracketed table name, backquoted and unquoted non-ASCII column names, a tab and
  // a newline between NOT and NULL, CRLF line ends, and a ";" on its own line after ")".
  Statement st = MustParse(
      "create table [Order Details] (\n"
      "  ID counter primary key,\n"
      "  `Unit Price` CURRENCY NOT NULL,\n"
      "  Größe TEXT(20)\tNOT\nNULL,\r\n"
      "  [a`b] LONG\n"
      ")\n;\n");
  ASSERT_EQ(st.kind, StatementKind::kCreateTable);
  EXPECT_EQ(st.create_table.table, "Order Details");
  const auto& cols = st.create_table.columns;
  ASSERT_EQ(cols.size(), 4u);
  EXPECT_EQ(cols[0].name, "ID");
  EXPECT_TRUE(cols[0].primary_key);
  // PRIMARY KEY on its own does not set not_null in the parsed column.
  EXPECT_FALSE(cols[0].not_null);
  EXPECT_EQ(cols[1].name, "Unit Price");
  EXPECT_TRUE(cols[1].not_null);
  EXPECT_EQ(cols[2].name, "Größe");
  EXPECT_EQ(cols[2].length, 20);
  EXPECT_TRUE(cols[2].not_null);
  // Quoted names are taken literally; Access's name rules are checked by the engine.
  EXPECT_EQ(cols[3].name, "a`b");
}

TEST(ParserTest, OptionsInEitherOrderAndTypeNamesAsColumnNames) {
  // Type words such as Date and Text are accepted as unquoted column names, unlike Key, which the
  // refused cases reject as reserved. NOT NULL may also follow PRIMARY KEY.
  Statement st = MustParse("CREATE TABLE t (Date DATE PRIMARY KEY NOT NULL, Text TEXT(5))");
  ASSERT_EQ(st.create_table.columns.size(), 2u);
  EXPECT_EQ(st.create_table.columns[0].name, "Date");
  EXPECT_TRUE(st.create_table.columns[0].primary_key);
  EXPECT_TRUE(st.create_table.columns[0].not_null);
  EXPECT_EQ(st.create_table.columns[1].name, "Text");
}

TEST(ParserTest, EmptyQuotedNamesAreLeftToTheEngine) {
  // What the program builds for a header field that cleans to nothing.
  Statement st = MustParse("CREATE TABLE `T`(`` VARCHAR, [] VARCHAR);");
  // The parser accepts empty quoted names, even though ValidateAccessName refuses an empty name.
  ASSERT_EQ(st.create_table.columns.size(), 2u);
  EXPECT_EQ(st.create_table.columns[0].name, "");
  EXPECT_EQ(st.create_table.columns[1].name, "");
}

// ----- Values -----

TEST(ParserTest, ValueKinds) {
  // NULL, true and False are matched without regard to case. Numbers are kept as their source text
  // and are not converted.
  Statement st = MustParse(
      "insert into t (a, [b c], `d`, e, f, g, h, i, j, k, l) values "
      "(NULL, true, False, 0, -12, +3.25, .5, 7., 1e10, -1.5E-3, 'x')");
  const auto& v = st.insert.values;
  ASSERT_EQ(v.size(), 11u);
  EXPECT_EQ(st.insert.columns[1], "b c");
  EXPECT_EQ(v[0].kind, ValueKind::kNull);
  EXPECT_EQ(v[1].kind, ValueKind::kBoolean);
  EXPECT_TRUE(v[1].boolean);
  EXPECT_EQ(v[2].kind, ValueKind::kBoolean);
  EXPECT_FALSE(v[2].boolean);
  // The text matches the source exactly, including a leading "+", a leading "." and a trailing
  // ".".
  const char* numbers[] = {"0", "-12", "+3.25", ".5", "7.", "1e10", "-1.5E-3"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(v[3 + i].kind, ValueKind::kNumber);
    EXPECT_EQ(v[3 + i].text, numbers[i]);
  }
  EXPECT_EQ(v[10].kind, ValueKind::kText);
}

TEST(ParserTest, TextLiterals) {
  // Each pair is a literal as written and the text it must give. Newlines, tabs and a NUL byte
  // pass through unchanged inside quotes, and a quoted 'NULL' stays text.
  const std::pair<std::string, std::string> cases[] = {
      {"''", ""},
      {"''''", "'"},
      {"''''''", "''"},
      {"'a''b''c'", "a'b'c"},
      {"'it''s'", "it's"},
      {"'line1\nline2\r\n'", "line1\nline2\r\n"},
      {"'tab\there'", "tab\there"},
      {"'Zoë, Łódź, 東京, 🙂'", "Zoë, Łódź, 東京, 🙂"},
      {"'😀''😀'", "😀'😀"},
      {"'a;b)c,d`e[f]g\"h'", "a;b)c,d`e[f]g\"h"},
      {"'  spaces  '", "  spaces  "},
      {std::string("'nul\0byte'", 10), std::string("nul\0byte", 8)},
      {"'NULL'", "NULL"},
  };
  for (const auto& [literal, expected] : cases) {
    // Each literal is parsed as the only value of the program's INSERT form.
    const std::string sql = "INSERT INTO `T` VALUES(" + literal + ");";
    Statement st = MustParse(sql);
    ASSERT_EQ(st.insert.values.size(), 1u) << sql;
    EXPECT_EQ(st.insert.values[0].kind, ValueKind::kText);
    EXPECT_EQ(st.insert.values[0].text, expected) << sql;
  }
}

TEST(ParserTest, ManyEscapedLiteralsStayValid) {
  // Every literal goes through the unescape buffer; views handed out early must survive.
  std::string sql = "INSERT INTO `T` VALUES(";
  std::vector<std::string> expected;
  // For i = 7 the literal is '7''x''é7' and the expected text is 7'x'é7. Every literal needs
  // unescaping, and the number makes each one distinct.
  for (int i = 0; i < 2000; ++i) {
    if (i) sql += ",";
    const std::string n = std::to_string(i);
    sql += "'" + n + "''x''é" + n + "'";
    expected.push_back(n + "'x'é" + n);
  }
  sql += ")";
  Statement st = MustParse(sql);
  EXPECT_EQ(Texts(st.insert), expected);
  // Moving the statement keeps the views valid too.
  Statement moved = std::move(st);
  // The check is repeated on the moved-to Statement after st has been moved from.
  EXPECT_EQ(Texts(moved.insert), expected);
}

TEST(ParserTest, WhitespaceAndCase) {
  // Keywords are case-insensitive and may be separated by any mix of spaces, tabs, CR and LF. No
  // space is needed next to a quoted name, and an optional ";" may have whitespace on either side.
  const char* forms[] = {
      "InSeRt InTo t VaLuEs(1)",
      "\n\t INSERT\r\nINTO\n`t`\nVALUES\n(\n1\n)\n;\n\t ",
      "INSERT INTO`t`VALUES(1);",
      "INSERT INTO [t] VALUES (1) ;",
      "  INSERT   INTO   t   VALUES   (   1   )   ",
  };
  for (const char* sql : forms) {
    Statement st = MustParse(sql);
    ASSERT_EQ(st.kind, StatementKind::kInsert) << sql;
    EXPECT_EQ(st.insert.table, "t") << sql;
    ASSERT_EQ(st.insert.values.size(), 1u) << sql;
    EXPECT_EQ(st.insert.values[0].text, "1") << sql;
  }
  // A backquoted name may touch FROM directly, spaces around commas are optional, and
  // "SELECT*FROM[T];" needs no spaces at all.
  Statement st = MustParse("select\n\ta ,[b] , `c d`from`T`");
  EXPECT_EQ(st.select.table, "T");
  EXPECT_EQ(st.select.columns, (std::vector<std::string_view>{"a", "b", "c d"}));
  st = MustParse("SELECT*FROM[T];");
  EXPECT_EQ(st.select.table, "T");
  EXPECT_TRUE(st.select.columns.empty());
}

TEST(ParserTest, UnicodeNames) {
  // Unquoted table and column names may start with and contain non-ASCII letters.
  Statement st = MustParse("INSERT INTO Ñandú (Größe, `名前`, [Émile Zola]) VALUES ('x','y','z')");
  EXPECT_EQ(st.insert.table, "Ñandú");
  EXPECT_EQ(st.insert.columns, (std::vector<std::string_view>{"Größe", "名前", "Émile Zola"}));
}

TEST(ParserTest, ReusingAStatement) {
  // An INSERT parsed after a CREATE TABLE leaves create_table.columns empty, and a second INSERT
  // replaces the values rather than appending. A failed parse resets kind to kNone, so leftovers
  // are never mistaken for a result.
  Statement st;
  ASSERT_TRUE(Parse("CREATE TABLE a (x LONG, y LONG)", &st).ok());
  ASSERT_TRUE(Parse("INSERT INTO b VALUES ('1''2')", &st).ok());
  EXPECT_EQ(st.kind, StatementKind::kInsert);
  EXPECT_TRUE(st.create_table.columns.empty());
  EXPECT_EQ(Texts(st.insert), std::vector<std::string>{"1'2"});
  ASSERT_TRUE(Parse("INSERT INTO c VALUES ('z')", &st).ok());
  EXPECT_EQ(Texts(st.insert), std::vector<std::string>{"z"});
  EXPECT_FALSE(Parse("INSERT INTO c VALUES ('z'", &st).ok());
  EXPECT_EQ(st.kind, StatementKind::kNone);
}

// ----- Refused statements -----

struct RefusedCase {
  std::string sql;
  // Position in the message is a character position.
  int position;  // 1-based character position named in the message
  int number;
  const char* says;  // a part of the message
};

TEST(ParserTest, RefusedStatements) {
  // On empty input the position is 1, and on "   " it is 4, one past the last character. For the
  // count mismatch, "INSERT INTO T (a, b) VALUES(1)" reports 30, which is the closing ")" of the
  // value list. For the two statements, 29 is the first character after the first ";". In "INSERT
  // INTO `Tä` VALUES('é', x)", x is character 30 but byte 32.
  const RefusedCase cases[] = {
      {"", 1, kErrNotAStatement, "expected a statement"},
      {"   ", 4, kErrNotAStatement, "found the end of the statement"},
      {"UPDATE t SET a = 1", 1, kErrNotAStatement, "found \"UPDATE\""},
      {"CREATETABLE t (a LONG)", 1, kErrNotAStatement, "CREATE TABLE, INSERT INTO or SELECT"},
      {"CREATE INDEX i ON t (a)", 8, kErrCreateTable, "TABLE after CREATE"},
      // What the import builds for a file with no columns: refused, not misread.
      {"CREATE TABLE `T);", 14, kErrCreateTable, "backquotes that starts here is not closed"},
      {"INSERT INTO `T` VALUES);", 23, kErrInsert, "\"(\" after VALUES, found \")\""},
      // One statement only, and nothing after it.
      {"INSERT INTO `T` VALUES('a');INSERT INTO `T` VALUES('b');", 29, kErrTrailingText,
       "already ended (found \"INSERT\")"},
      {"SELECT * FROM T;;", 17, kErrTrailingText, "at most one \";\""},
      {"SELECT * FROM T WHERE 1", 17, kErrTrailingText, "found \"WHERE\""},
      {"SELECT * FROM T\x01", 16, kErrTrailingText, "the control character 1"},
      // A backquote in a table name cannot turn into structure.
      {"INSERT INTO `a`b` VALUES('x');", 16, kErrInsert,
       "expected VALUES or \"(\" after the table name, found \"b\""},
      {"CREATE TABLE `a`b`(`x` VARCHAR);", 17, kErrCreateTable, "\"(\" to open"},
      {"INSERT INTO `T VALUES('a')", 13, kErrInsert, "backquotes that starts here is not closed"},
      {"INSERT INTO [T VALUES('a')", 13, kErrInsert, "brackets that starts here is not closed"},
      {"INSERT INTO `T` VALUES('abc", 24, kErrTextLiteral, "no closing quote"},
      {"INSERT INTO `T` VALUES('abc'')", 24, kErrTextLiteral, "no closing quote"},
      {"INSERT INTO T VALUES()", 22, kErrInsert, "expected a value"},
      {"INSERT INTO T VALUES('a',)", 26, kErrInsert, "expected a value"},
      {"INSERT INTO T VALUES('a' 'b')", 26, kErrInsert, "\",\" or \")\" after a value"},
      {"INSERT INTO T VALUES('a'", 25, kErrInsert, "found the end of the statement"},
      {"INSERT INTO T VALUES(\"x\")", 22, kErrInsert, "found \"\"\""},
      {"INSERT INTO T VALUES(x)", 22, kErrInsert, "expected a value"},
      {"INSERT INTO T VALUES(12abc)", 24, kErrInsert, "after a number"},
      {"INSERT INTO T VALUES(1.2.3)", 25, kErrInsert, "after a number"},
      {"INSERT INTO T VALUES(1e)", 24, kErrInsert, "exponent"},
      {"INSERT INTO T VALUES(-)", 22, kErrInsert, "expected a value"},
      {"INSERT INTO T VALUES(- 1)", 22, kErrInsert, "expected a value"},
      {"INSERT INTO T VALUES 1", 22, kErrInsert, "\"(\" after VALUES"},
      {"INSERT T VALUES(1)", 8, kErrInsert, "INTO after INSERT"},
      {"INSERT INTO VALUES(1)", 13, kErrInsert, "VALUES is a reserved word"},
      {"INSERT INTO T (a, b) VALUES(1)", 30, kErrValueCount, "names 2 columns but gives 1"},
      {"INSERT INTO T (a, b VALUES(1)", 21, kErrInsert, "after a column name"},
      {"INSERT INTO T () VALUES(1)", 16, kErrInsert, "expected a column name"},
      {"CREATE TABLE T", 15, kErrCreateTable, "\"(\" to open the list of columns"},
      {"CREATE TABLE T()", 16, kErrCreateTable, "expected a column name"},
      {"CREATE TABLE (a LONG)", 14, kErrCreateTable, "expected the table name"},
      {"CREATE TABLE T(a)", 17, kErrFieldDefinition, "expected a column type"},
      {"CREATE TABLE T(a `LONG`)", 18, kErrFieldDefinition, "expected a column type"},
      {"CREATE TABLE T(a BLOB)", 18, kErrFieldDefinition, "\"BLOB\" is not a known column type"},
      {"CREATE TABLE T(a TEXT(0))", 23, kErrFieldDefinition, "1 to 255 characters; 0"},
      {"CREATE TABLE T(a TEXT(256))", 23, kErrFieldDefinition, "256 is out of range"},
      {"CREATE TABLE T(a VARCHAR(99999999999))", 26, kErrFieldDefinition,
       "; 99999999999 is out of range"},
      {"CREATE TABLE T(a BINARY(511))", 25, kErrFieldDefinition, "1 to 510 bytes"},
      {"CREATE TABLE T(a DECIMAL(29))", 26, kErrFieldDefinition, "precision must be 1 to 28"},
      {"CREATE TABLE T(a DECIMAL(5,6))", 28, kErrFieldDefinition, "scale must be 0 to"},
      {"CREATE TABLE T(a LONG(4))", 22, kErrFieldDefinition, "LONG takes no length"},
      {"CREATE TABLE T(a MEMO(4))", 22, kErrFieldDefinition, "MEMO takes no length"},
      {"CREATE TABLE T(a TEXT(abc))", 23, kErrFieldDefinition, "expected a length"},
      {"CREATE TABLE T(a TEXT(-5))", 23, kErrFieldDefinition, "expected a length"},
      {"CREATE TABLE T(a TEXT(2.5))", 23, kErrFieldDefinition, "expected a length"},
      {"CREATE TABLE T(a TEXT(10)", 26, kErrCreateTable, "\",\" or \")\" after a column"},
      {"CREATE TABLE T(a TEXT(10 x))", 26, kErrFieldDefinition, "\")\" after the type's size"},
      {"CREATE TABLE T(a LONG NOT)", 26, kErrFieldDefinition, "NULL after NOT"},
      {"CREATE TABLE T(a LONG PRIMARY)", 30, kErrFieldDefinition, "KEY after PRIMARY"},
      {"CREATE TABLE T(a LONG UNIQUE)", 23, kErrFieldDefinition, "NOT NULL, PRIMARY KEY"},
      {"CREATE TABLE T(a LONG NOT NULL NOT NULL)", 32, kErrFieldDefinition, "given twice"},
      {"CREATE TABLE T(a LONG PRIMARY KEY, b LONG PRIMARY KEY)", 36, kErrTwoPrimaryKeys,
       "only one primary key"},
      {"CREATE TABLE T(a LONG, )", 24, kErrCreateTable, "expected a column name"},
      {"CREATE TABLE T(a LONG", 22, kErrCreateTable, "found the end of the statement"},
      {"CREATE TABLE T(1a LONG)", 16, kErrCreateTable, "expected a column name, found \"1a\""},
      {"CREATE TABLE T(Key LONG)", 16, kErrCreateTable, "Key is a reserved word"},
      {"SELECT FROM T", 8, kErrSelect, "FROM is a reserved word"},
      {"SELECT * T", 10, kErrSelect, "FROM after \"*\""},
      {"SELECT a b FROM T", 10, kErrSelect, "\",\" or FROM after a column name"},
      {"SELECT , FROM T", 8, kErrSelect, "\"*\" or a column name"},
      {"SELECT * FROM", 14, kErrFromClause, "expected the table name"},
      {"SELECT * FROM T, U", 16, kErrTrailingText, "found \",\""},
      // Positions count characters, not bytes.
      {"INSERT INTO `Tä` VALUES('é', x)", 30, kErrInsert, "expected a value"},
      {"INSERT INTO T VALUES('ab\xff')", 25, kErrTextLiteral, "not valid UTF-8"},
      {"INSERT INTO `\xc3` VALUES(1)", 14, kErrInsert, "the name is not valid UTF-8"},
  };
  for (const RefusedCase& c : cases) {
    // A fresh Statement per case means kNone after failure comes from Parse itself, not from an
    // earlier case.
    Statement st;
    Status s = Parse(c.sql, &st);
    ASSERT_FALSE(s.ok()) << c.sql;
    EXPECT_EQ(s.code(), StatusCode::kSyntax) << c.sql;
    EXPECT_EQ(s.number(), c.number) << c.sql << "\n" << s.message();
    // Every refusal message carries the form "at character N:", so the trailing colon keeps 1 from
    // matching 14.
    EXPECT_THAT(s.message(), HasSubstr("at character " + std::to_string(c.position) + ":"))
        << c.sql;
    EXPECT_THAT(s.message(), HasSubstr(c.says)) << c.sql;
    EXPECT_EQ(st.kind, StatementKind::kNone) << c.sql;
  }
}

// ----- Size and odd inputs -----

TEST(ParserTest, HundredThousandValues) {
  // There are 100000 values, and each i with i % 3 == 1 is a quoted literal. So 99997 (remainder
  // 1) is text "v99997" and 99999 (remainder 0) is the number "99999".
  std::string sql = "INSERT INTO `Big` VALUES(";
  for (int i = 0; i < 100000; ++i) {
    if (i) sql += ",";
    sql += (i % 3 == 1) ? "'v" + std::to_string(i) + "'" : std::to_string(i);
  }
  sql += ");";
  Statement st = MustParse(sql);
  ASSERT_EQ(st.insert.values.size(), 100000u);
  EXPECT_EQ(st.insert.values[99999].text, "99999");
  EXPECT_EQ(st.insert.values[99999].kind, ValueKind::kNumber);
  EXPECT_EQ(st.insert.values[99997].kind, ValueKind::kText);
  EXPECT_EQ(st.insert.values[99997].text, "v99997");

  // The same size, spoilt in its last number: the position is still exact.
  sql[sql.size() - 3] = '@';
  Status s = Parse(sql, &st);
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.message(), HasSubstr("at character " + std::to_string(sql.size() - 2) + ":"));
}

TEST(ParserTest, LongLiteralsAndNames) {
  // A 1 MiB literal and a 10000-character name must both come through at full size.
  const std::string text(1 << 20, 'x');
  const std::string name(10000, 'n');
  Statement st = MustParse("INSERT INTO `" + name + "` VALUES('" + text + "')");
  EXPECT_EQ(st.insert.table.size(), name.size());
  EXPECT_EQ(st.insert.values[0].text.size(), text.size());
  // A long unexpected word is shortened in the message.
  Status s = Parse("SELECT * FROM T " + name, &st);
  ASSERT_FALSE(s.ok());
  EXPECT_LT(s.message().size(), 300u);
}

TEST(ParserTest, OddInputsAreRefusedCleanly) {
  // Only a Syntax status with a non-empty message is required here, not a position. The cases
  // cover long runs of "(", backquotes, spaces and commas, NUL bytes, a lone quote and a lone ";".
  const std::string odd[] = {
      std::string(100000, '('),
      "INSERT INTO T VALUES" + std::string(50000, '('),
      "SELECT * FROM " + std::string(100000, '`'),
      std::string("\0\0\0", 3),
      "\xEF\xBB\xBFSELECT * FROM T",  // a byte-order mark is not whitespace
      std::string(100000, ' ') + ";",
      "CREATE TABLE T (" + std::string(50000, ',') + ")",
      "'",
      ";",
  };
  for (const std::string& sql : odd) {
    Statement st;
    Status s = Parse(sql, &st);
    // Only the first 40 bytes go into the failure output, since some inputs are 100000 bytes long.
    EXPECT_FALSE(s.ok()) << sql.substr(0, 40);
    EXPECT_EQ(s.code(), StatusCode::kSyntax);
    EXPECT_FALSE(s.message().empty());
  }
}

}  // namespace
}  // namespace jet::sql

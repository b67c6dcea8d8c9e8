// Copyright 2026 Harrowfen. All rights reserved.
//
// Quoted records and detected column types, below the import run.

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>
#include <vector>

#include "import/column_types.h"
#include "import/quoted_records.h"
#include "import/statements.h"

namespace tq {
namespace {

using Records = std::vector<QStringList>;

// Drains a QuotedRecordReader into owned records: Next fills `fields` with views and returns false
// once the text is used up, and each view is copied with toString so the records outlive the
// reader and `text`. The unclosed-quote line is written only when a pointer is given.
Records Read(const QString& text, const QString& separator, qsizetype* unclosedLine = nullptr) {
  QuotedRecordReader reader(text, separator);
  Records records;
  QList<QStringView> fields;
  while (reader.Next(&fields)) {
    QStringList record;
    for (QStringView field : fields) record.append(field.toString());
    records.push_back(record);
  }
  // Read after the last Next, once the whole text has been seen; the tests expect 0 when every
  // quote closed, otherwise the line on which the open field began.
  if (unclosedLine != nullptr) *unclosedLine = reader.unclosedLine();
  return records;
}

// Flattens records so a mismatch prints readably: {{"a","b"},{}} shows as {[a][b]}{[]}.
std::string Show(const Records& records) {
  std::string out;
  for (const QStringList& r : records) out += "{[" + r.join("][").toStdString() + "]}";
  return out;
}

// Each case pairs a text and separator with the records expected; a final line break yields one
// more, empty record, as in the first case, while an empty text or one of carriage returns alone
// yields none.
TEST(QuotedRecordsTest, ReadsFieldsAsCsvFilesWriteThem) {
  const struct {
    const char* name;
    QString text;
    QString separator;
    Records records;
  } kCases[] = {
      {"separator inside quotes",
       "\"Smith, John\",\"12 Main St, Apt 4\",Boston\n",
       ",",
       {{"Smith, John", "12 Main St, Apt 4", "Boston"}, {}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\",x", ",", {{"say \"hi\"", "\"", "x"}}},
      {"line breaks kept as written",
       "\"a\r\nb\",\"c\nd\"\r\ne,f\r\n",
       ",",
       {{"a\r\nb", "c\nd"}, {"e", "f"}, {}}},
      {"empty quoted fields", "\"\",,\"\"", ",", {{"", "", ""}}},
      {"comma-space around quoted fields", "\"a, b\", \"c\", d", ", ", {{"a, b", "c", "d"}}},
      {"blanks around quotes dropped", " \"a\" ,\t\"b\"\t", ",", {{"a", "b"}}},
      {"blanks of unquoted fields kept", " a , b", ",", {{" a ", " b"}}},
      {"tab separator", "\"a\tb\"\tc\t\"\"", "\t", {{"a\tb", "c", ""}}},
      {"semicolon separator", "\"1;2\";3", ";", {{"1;2", "3"}}},
      {"several-character other text", "\"a::b\"::c", "::", {{"a::b", "c"}}},
      {"quote inside an unquoted field", "5\" tall,x", ",", {{"5\" tall", "x"}}},
      {"text after a closing quote", "\"ab\"cd,e", ",", {{"abcd", "e"}}},
      {"empty separator", "\"a,b\nc\"\nd", "", {{"a,b\nc"}, {"d"}}},
      {"carriage returns outside quotes dropped", "a\r,b\r\r\n\r\n", ",", {{"a", "b"}, {}, {}}},
      {"separator holding a quote reads as lines", "\"a\"b\"", "\"", {{"", "a", "b", ""}}},
      {"no records in an empty text", "", ",", {}},
      {"nor in carriage returns alone", "\r\r", ",", {}},
  };
  for (const auto& c : kCases) {
    // Starts at -1 so the check below fails if Read never writes it.
    qsizetype unclosed = -1;
    EXPECT_EQ(Show(Read(c.text, c.separator, &unclosed)), Show(c.records)) << c.name;
    EXPECT_EQ(unclosed, 0) << c.name;
  }
}

TEST(QuotedRecordsTest, OpenQuoteStopsWithTheLineWhereItsFieldStarts) {
  qsizetype line = 0;
  const Records records = Read("a,b\n\"c\nd\",e\nf,\"g\nh\ni\n", ",", &line);
  EXPECT_EQ(Show(records), Show({{"a", "b"}, {"c\nd", "e"}}));
  EXPECT_EQ(line, 4);
  EXPECT_EQ(Show(Read("\"\"\"", ",", &line)), "");
  EXPECT_EQ(line, 1);
}

TEST(ColumnTypesTest, EveryValueDecidesTheColumnType) {
  // 256 characters; the "long text" case expects this one value to make the column kLongText.
  const QString longText = QString(256, u'x');
  const struct {
    const char* name;
    QStringList values;
    ColumnType type;
  } kCases[] = {
      {"whole numbers", {"1", "-20", "2147483647", "-2147483648", "0"}, ColumnType::kLongInteger},
      {"decimals with a point", {"1.5", "-0.25", "3", ".5", "1e3"}, ColumnType::kDouble},
      {"beyond a Long", {"2147483648", "1"}, ColumnType::kDouble},
      {"more digits than a Double holds", {"1234567890123456"}, ColumnType::kShortText},
      {"leading zeros stay text", {"00123", "1"}, ColumnType::kShortText},
      {"leading zero of a decimal", {"007.5"}, ColumnType::kShortText},
      {"ISO dates", {"2024-01-31", "1999-12-31"}, ColumnType::kDateTime},
      {"ISO date-times", {"2024-01-31 13:05", "2024-02-29T08:00:59"}, ColumnType::kDateTime},
      {"locale dates", {"1/31/2024", "12/1/2023 4:05 PM"}, ColumnType::kDateTime},
      {"no such day", {"2023-02-29"}, ColumnType::kShortText},
      {"booleans", {"True", "false", "YES", "no"}, ColumnType::kYesNo},
      {"mixed", {"1", "abc"}, ColumnType::kShortText},
      {"numbers and dates", {"1", "2024-01-01"}, ColumnType::kShortText},
      {"long text", {"1", longText}, ColumnType::kLongText},
      {"empty values only", {"", ""}, ColumnType::kShortText},
      {"empty values left aside", {"", "5", ""}, ColumnType::kLongInteger},
      {"comma decimals are text", {"1,5"}, ColumnType::kShortText},
      {"signs and blanks are text", {"+5", " 5"}, ColumnType::kShortText},
  };
  // A US English locale, under which the month-first "1/31/2024" and the "4:05 PM" time of the
  // locale-dates case read as dates.
  const ValueForms forms{QLocale(QLocale::English, QLocale::UnitedStates)};
  for (const auto& c : kCases) {
    // A fresh one-column detector per case; it takes the address of `forms`, which is declared
    // before it and so outlives it.
    ColumnTypeDetector detector(1, &forms);
    for (const QString& value : c.values) detector.Add({QStringView(value)});
    EXPECT_EQ(detector.Types(), std::vector<ColumnType>{c.type}) << c.name;
  }
}

TEST(ColumnTypesTest, FieldsBeyondTheColumnsCountForNothing) {
  const ValueForms forms{QLocale(QLocale::English, QLocale::UnitedStates)};
  ColumnTypeDetector detector(2, &forms);
  // The third field is ignored, and the one-field row adds nothing to the second column, so that
  // column is typed from "x" alone and the first from "1" and "2".
  detector.Add({u"1", u"x", u"y"});
  detector.Add({u"2"});
  EXPECT_EQ(detector.Types(),
            (std::vector<ColumnType>{ColumnType::kLongInteger, ColumnType::kShortText}));
}

TEST(ColumnTypesTest, RowStatementsCarryConvertedValuesAndNulls) {
  const ValueForms forms{QLocale(QLocale::English, QLocale::UnitedStates)};
  RowForm form;
  // Keeps the double quotes of the third value as written; without this option the text is
  // expected to match the plain call.
  form.keepDoubleQuotes = true;
  // Four types for three values: with a column count of 4 the missing fourth value becomes NULL,
  // as does the empty value in the LongInteger column; the date is rewritten as "2024-01-31
  // 16:05:00" and the single quote is doubled.
  form.types = {ColumnType::kLongInteger, ColumnType::kDateTime, ColumnType::kShortText,
                ColumnType::kYesNo};
  form.forms = &forms;
  std::string statement;
  BuildInsertStatementUtf8("T", {u"", u"1/31/2024 4:05 PM", u"say \"hi\" it's"}, 4, form,
                           &statement);
  EXPECT_EQ(statement,
            "INSERT INTO `T` VALUES(NULL,'2024-01-31 16:05:00','say \"hi\" it''s',NULL);");
  // Without an option the text is that of every other row.
  std::string plain;
  // `statement` still holds the first INSERT; the equality below expects this call to leave only
  // the new text in it.
  BuildInsertStatementUtf8("T", {u"a\"b"}, 1, RowForm(), &statement);
  BuildInsertStatementUtf8("T", {u"a\"b"}, 1, &plain);
  EXPECT_EQ(statement, plain);
  // kDouble maps to DOUBLE and kLongText to MEMO, with the table and column names in backquotes.
  EXPECT_EQ(
      BuildCreateTableStatement("T", {"a", "b"}, {ColumnType::kDouble, ColumnType::kLongText}),
      "CREATE TABLE `T`(`a` DOUBLE, `b` MEMO);");
}

}  // namespace
}  // namespace tq

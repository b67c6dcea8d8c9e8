// Copyright 2026 Harrowfen. All rights reserved.

#include <gtest/gtest.h>

#include "import/column_names.h"
#include "import/fundamental.h"
#include "import/split_fields.h"

namespace tq {
namespace {

// Builds options that differ only in naming mode and prefix; the default prefix
// "NewTable[counter]" turns into "NewTable1" at position 1 under kPrefix, as the cases below show.
ImportOptions Naming(TableNaming naming, const QString& prefix = "NewTable[counter]") {
  ImportOptions options;
  options.tableNaming = naming;
  options.tablePrefix = prefix;
  return options;
}

// kFileName drops the folder and only the last extension ("sales.2021.csv" gives "sales.2021") and
// ignores the position. kPrefix puts the position in place of each exact lowercase "[counter]"
// ("T[counter]_[counter]" at 3 gives "T3_3"), and leaves other spellings and unclosed brackets as
// written. kNone gives an empty name.
TEST(MakeTableNameTest, FromFileNameOrPrefix) {
  const struct {
    ImportOptions options;
    QString path;
    qsizetype position;
    QString name;
  } kCases[] = {
      {Naming(TableNaming::kFileName), "/data/sales.2021.csv", 1, "sales.2021"},
      {Naming(TableNaming::kFileName), "/a/x.txt", 1, "x"},
      {Naming(TableNaming::kFileName), "/b/x.csv", 2, "x"},
      {Naming(TableNaming::kFileName), "/data/my file-v2 (old).txt", 1, "my file-v2 (old)"},
      {Naming(TableNaming::kFileName), "/data/", 1, ""},
      {Naming(TableNaming::kFileName), "/data/.hidden", 1, ".hidden"},
      {Naming(TableNaming::kPrefix), "/d/a.txt", 1, "NewTable1"},
      {Naming(TableNaming::kPrefix), "/d/a.txt", 12, "NewTable12"},
      {Naming(TableNaming::kPrefix, "T[counter]_[counter]"), "/d/a.txt", 3, "T3_3"},
      {Naming(TableNaming::kPrefix, "Orders"), "/d/a.txt", 7, "Orders"},
      {Naming(TableNaming::kPrefix, "T[Counter]"), "/d/a.txt", 2, "T[Counter]"},
      {Naming(TableNaming::kPrefix, "[counter"), "/d/a.txt", 2, "[counter"},
      {Naming(TableNaming::kPrefix, ""), "/d/a.txt", 2, ""},
      {Naming(TableNaming::kPrefix), "/d/a.txt", 70000, "NewTable70000"},
      {Naming(TableNaming::kNone), "/d/a.txt", 1, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(MakeTableName(c.path, c.position, c.options), c.name) << c.path.toStdString();
  }
}

// A path ending in a separator yields an empty name; on Windows both slash kinds separate, so
// "C:\\data/x\\y.csv" gives "y.csv".
TEST(FundamentalTest, FileNameAndExtension) {
  const struct {
    QString path;
    QString fileName;
  } kPaths[] = {
      {"/home/ann/data.txt", "data.txt"},
      {"data.txt", "data.txt"},
      {"/home/ann/", ""},
      {"", ""},
#ifdef Q_OS_WIN
      {"C:\\data\\sales.csv", "sales.csv"},
      {"C:\\data/x\\y.csv", "y.csv"},
#else
      {"C:\\data\\sales.csv", "C:\\data\\sales.csv"},  // a backslash is a name character
#endif
  };
  for (const auto& c : kPaths) EXPECT_EQ(GetFileNameFromPath(c.path), c.fileName);

  // The cut is at the last dot unless that dot is the first character: ".txt" stays whole, ".a.b"
  // gives ".a", and "data." loses only its dot.
  const struct {
    QString name;
    QString stripped;
  } kNames[] = {
      {"data.txt", "data"}, {"a.b.csv", "a.b"}, {"data.", "data"}, {".txt", ".txt"},
      {"README", "README"}, {"", ""},           {".a.b", ".a"},    {"a..", "a."},
  };
  for (const auto& c : kNames)
    EXPECT_EQ(RemoveFileExtension(c.name), c.stripped) << c.name.toStdString();
}

// With true only the listed characters are kept, with false they are dropped; matching is exact,
// so "A" is not kept for "a".
TEST(FundamentalTest, FilterAndClean) {
  EXPECT_EQ(FilterCharacters(u"a-b_c", u"-_", true), "-_");
  EXPECT_EQ(FilterCharacters(u"a-b_c", u"-_", false), "abc");
  EXPECT_EQ(FilterCharacters(u"aAbB", u"ab", true), "ab");  // exact comparison
  EXPECT_EQ(FilterCharacters(u"", u"ab", false), "");

  // Only ASCII letters and digits survive, so accented and full-width letters vanish ("Café Noir"
  // gives "CafNoir") and a name may clean down to empty.
  const struct {
    QString text;
    QString clean;
  } kCases[] = {
      {"First Name", "FirstName"},
      {"e-mail", "email"},
      {"Qty_2", "Qty2"},
      {"#", ""},
      {"é", ""},
      {"Café Noir", "CafNoir"},
      {"\uFF21\uFF22", ""},  // full-width letters are not A to Z
      {"  ID  ", "ID"},
      {"09azAZ", "09azAZ"},
  };
  for (const auto& c : kCases) EXPECT_EQ(CleanColumnName(c.text), c.clean) << c.text.toStdString();
}

// Matching ignores case beyond ASCII ("äPFEL" finds "Äpfel") but needs the whole name, so "Order"
// does not match "Orders".
TEST(FundamentalTest, ListContainsIgnoreCase) {
  const QStringList tables = {"Orders", "SALES", "Äpfel"};
  EXPECT_TRUE(ListContainsIgnoreCase(tables, "Sales"));
  EXPECT_TRUE(ListContainsIgnoreCase(tables, "orders"));
  EXPECT_TRUE(ListContainsIgnoreCase(tables, "äPFEL"));
  EXPECT_FALSE(ListContainsIgnoreCase(tables, "Order"));
  EXPECT_FALSE(ListContainsIgnoreCase(tables, "NewTable[counter]"));
  EXPECT_FALSE(ListContainsIgnoreCase({}, ""));
  EXPECT_TRUE(ListContainsIgnoreCase({"NewTable[counter]"}, "newtable[COUNTER]"));
}

// One name per header field, so the table always has as many columns as the line has
// fields; empty and repeated names get the field's position.
TEST(ColumnNamesTest, OneDistinctNamePerField) {
  // A name that cleans to empty becomes "Field" plus its 1-based position. A repeat, compared
  // without case, gets its position appended, and that suffixed name is checked too: in "a,a,a2"
  // the second field is "a2", so the third, also "a2", becomes "a23"; in ",Field1" the empty first
  // field takes "Field1" and the second becomes "Field12". A leading U+FEFF is dropped and an
  // empty header gives no names.
  const struct {
    QString header;
    QString separator;
    QStringList names;
  } kCases[] = {
      {"ID,,Name", ",", {"ID", "Field2", "Name"}},
      {"First Name, e-mail, Qty_2", ", ", {"FirstName", "email", "Qty2"}},
      {"#,é, ", ",", {"Field1", "Field2", "Field3"}},
      {"Name,Name,Name", ",", {"Name", "Name2", "Name3"}},
      {"a,A", ",", {"a", "A2"}},
      {"First Name,FirstName", ",", {"FirstName", "FirstName2"}},
      {"a,a,a2", ",", {"a", "a2", "a23"}},
      {",Field1", ",", {"Field1", "Field12"}},
      {QChar(0xFEFF) + QString("ID,Name"), ",", {"ID", "Name"}},
      {"", ",", {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ColumnNamesFromHeader(SplitFields(c.header, c.separator)), c.names)
        << c.header.toStdString();
  }
}

}  // namespace
}  // namespace tq

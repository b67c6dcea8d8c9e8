// Copyright 2026 Harrowfen. All rights reserved.

#include "options/import_options.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "options/stored_import_options.h"
#include "shell/settings_store.h"

namespace tq {
namespace {

// Only the exact text "{TAB}" becomes a tab. Other cases of it and padded forms pass through
// unchanged, as do spaces around ";". kNone yields an empty separator whatever the other text
// holds, and kOther with an empty text yields an empty one too.
TEST(ResolveSeparatorTest, EveryChoice) {
  const struct {
    SeparatorChoice choice;
    QString other;
    QString separator;
  } kCases[] = {
      {SeparatorChoice::kCommaSpace, ":", ", "},     {SeparatorChoice::kComma, ":", ","},
      {SeparatorChoice::kOther, ":", ":"},           {SeparatorChoice::kOther, "{TAB}", "\t"},
      {SeparatorChoice::kOther, "{Tab}", "{Tab}"},   {SeparatorChoice::kOther, "{tab}", "{tab}"},
      {SeparatorChoice::kOther, " {TAB}", " {TAB}"}, {SeparatorChoice::kOther, "{TAB} ", "{TAB} "},
      {SeparatorChoice::kOther, " ; ", " ; "},       {SeparatorChoice::kOther, "", ""},
      {SeparatorChoice::kNone, "{TAB}", ""},
  };
  // The other text is printed so a failing row can be found among the several kOther cases.
  for (const auto& c : kCases) {
    EXPECT_EQ(ResolveSeparator(c.choice, c.other), c.separator) << c.other.toStdString();
  }
}

// Option buttons accept True/False in any case, after trimming spaces. They also accept any
// number, where nonzero is true ("-1", "2.5"). Empty text, "yes" and trailing junk give no value.
// Check states accept only the integers 0, 1 and 2 after trimming; "3", "-1", "1.5" and "True"
// give no value.
TEST(ParseStoredTextTest, OptionButtonsAndCheckBox) {
  const std::map<QString, std::optional<bool>> kButtons = {
      {"True", true}, {"False", false},   {"true", true},        {"FALSE", false},
      {"1", true},    {"0", false},       {"-1", true},          {" True ", true},
      {"2.5", true},  {"", std::nullopt}, {"yes", std::nullopt}, {"Truex", std::nullopt},
  };
  for (const auto& [text, value] : kButtons) {
    EXPECT_EQ(ParseOptionButtonText(text), value) << text.toStdString();
  }
  const std::map<QString, std::optional<CheckState>> kChecks = {
      {"0", CheckState::kUnchecked}, {"1", CheckState::kChecked}, {"2", CheckState::kGrayed},
      {" 2 ", CheckState::kGrayed},  {"3", std::nullopt},         {"-1", std::nullopt},
      {"1.5", std::nullopt},         {"True", std::nullopt},      {"", std::nullopt},
  };
  for (const auto& [text, value] : kChecks) {
    EXPECT_EQ(ParseCheckStateText(text), value) << text.toStdString();
  }
}

// gtest builds a new fixture per test, so each test starts from an empty store in its own
// temporary folder.
class StoredImportOptionsTest : public testing::Test {
 protected:
  // dir_ is declared before store_, so it is constructed first and its path exists when store_ is
  // built. Swapping the two members would hand the store an unmade folder.
  StoredImportOptionsTest() : store_(dir_.path(), QStringLiteral("Tabloquill options test")) {}

  // An ASSERT failure inside this helper returns only from the helper; the calling test goes on.
  void Store(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [key, value] : values) {
      ASSERT_TRUE(store_.saveSetting(QString::fromLatin1(key), QString::fromUtf8(value)));
    }
  }

  QTemporaryDir dir_;
  SettingsStore store_;
};

// With nothing stored, the reader must give FirstRunImportOptions and report no unreadable keys.
TEST_F(StoredImportOptionsTest, EmptyStoreGivesTheFirstRunRecord) {
  StoredImportOptionsReader reader(store_);
  const ImportOptions options = reader.readImportOptions();
  EXPECT_EQ(options, FirstRunImportOptions());
  EXPECT_EQ(options.mode, ImportMode::kCreateNewTable);
  EXPECT_EQ(options.columnNames, ColumnNames::kFromFirstLine);
  EXPECT_EQ(options.separatorChoice, SeparatorChoice::kCommaSpace);
  EXPECT_EQ(options.separator, ", ");
  EXPECT_EQ(options.otherSeparatorText, ":");
  EXPECT_EQ(options.tableNaming, TableNaming::kPrefix);
  EXPECT_EQ(options.tablePrefix, "NewTable[counter]");
  EXPECT_EQ(options.ignoreFirstLine, CheckState::kUnchecked);
  // With no table names known there is nothing to append to, so the index is -1.
  EXPECT_EQ(options.appendTargetIndex, -1);
  EXPECT_TRUE(reader.unreadableKeys().isEmpty());

  // Once names are set, the next read picks the first table: index 0, "Orders".
  reader.setTableNames({"Orders", "Customers"});
  const ImportOptions withTables = reader.readImportOptions();
  EXPECT_EQ(withTables.appendTargetIndex, 0);
  EXPECT_EQ(withTables.appendTargetName, "Orders");
}

// Every button and check box is stored, and each group comes back as its enum. The "{TAB}" other
// text resolves to a real tab. The prefix keeps its leading space and doubled [counter].
TEST_F(StoredImportOptionsTest, StoredChoicesComeBack) {
  Store({{"Option1", "False"},
         {"Option2", "True"},
         {"Option3", "False"},
         {"Option4", "True"},
         {"Option5", "False"},
         {"Option6", "False"},
         {"Option7", "True"},
         {"Option8", "False"},
         {"Option9", "True"},
         {"Check2", "1"},
         {"Check3", "1"},
         {"Check4", "1"},
         {"Text2", " Orders[counter][counter]"},
         {"Text3", "{TAB}"}});
  StoredImportOptionsReader reader(store_);
  const ImportOptions options = reader.readImportOptions();
  EXPECT_EQ(options.mode, ImportMode::kAppendToExistingTable);
  EXPECT_EQ(options.columnNames, ColumnNames::kUserSpecified);
  EXPECT_EQ(options.separatorChoice, SeparatorChoice::kOther);
  EXPECT_EQ(options.otherSeparatorText, "{TAB}");
  EXPECT_EQ(options.separator, "\t");
  EXPECT_EQ(options.tableNaming, TableNaming::kFileName);
  EXPECT_EQ(options.tablePrefix, " Orders[counter][counter]");  // as typed, untouched
  EXPECT_EQ(options.ignoreFirstLine, CheckState::kChecked);
  EXPECT_TRUE(options.quotedFields);
  EXPECT_TRUE(options.detectTypes);
  EXPECT_TRUE(reader.unreadableKeys().isEmpty());
}

// Each group is restored button by button: a selected button clears the others, a clear
// button clears itself only, a text that does not convert leaves the group as it was.
TEST_F(StoredImportOptionsTest, SeparatorGroupRestoredButtonByButton) {
  const struct {
    const char* option5;
    const char* option6;
    const char* option7;
    SeparatorChoice choice;
    const char* separator;
    const char* unreadable;
  } kCases[] = {
      {"False", "False", "False", SeparatorChoice::kNone, "", ""},
      {"False", "True", "False", SeparatorChoice::kComma, ",", ""},
      {"True", "True", "False", SeparatorChoice::kComma, ",", ""},  // the later one wins
      {"0", "0", "1", SeparatorChoice::kOther, ";;", ""},
      {"junk", "False", "False", SeparatorChoice::kCommaSpace, ", ", "Option5"},
      {"False", "junk", "False", SeparatorChoice::kNone, "", "Option6"},
  };
  // Each row writes all four keys, so nothing carries over from the row before. Text3 is ";;", so
  // a kOther result resolves to ";;". In "junk/False/False", the junk leaves the first-run
  // comma-space in place and its key is reported. In "False/junk/False", the first False clears
  // that default, giving kNone.
  for (const auto& c : kCases) {
    Store(
        {{"Option5", c.option5}, {"Option6", c.option6}, {"Option7", c.option7}, {"Text3", ";;"}});
    // A new reader per row keeps unreadableKeys to that row's keys alone.
    StoredImportOptionsReader reader(store_);
    const ImportOptions options = reader.readImportOptions();
    const std::string where = std::string(c.option5) + "/" + c.option6 + "/" + c.option7;
    EXPECT_EQ(options.separatorChoice, c.choice) << where;
    EXPECT_EQ(options.separator, c.separator) << where;
    EXPECT_EQ(reader.unreadableKeys().join(","), c.unreadable) << where;
  }
}

// Mode is kNone because both mode buttons are stored False. Check2 "7" is outside 0 to 2, so it
// stays unchecked and is reported.
TEST_F(StoredImportOptionsTest, OtherGroupsWithNothingOrJunkStored) {
  // The naming group starts with no button selected, so junk in it leaves it empty.
  Store({{"Option1", "False"},
         {"Option2", "False"},
         {"Option3", "junk"},
         {"Option4", "False"},
         {"Option8", "junk"},
         {"Option9", "False"},
         {"Check2", "7"},
         {"Check4", "yes"}});
  StoredImportOptionsReader reader(store_);
  const ImportOptions options = reader.readImportOptions();
  EXPECT_EQ(options.mode, ImportMode::kNone);
  EXPECT_EQ(options.columnNames, ColumnNames::kFromFirstLine);
  EXPECT_EQ(options.tableNaming, TableNaming::kNone);
  EXPECT_EQ(options.ignoreFirstLine, CheckState::kUnchecked);
  EXPECT_FALSE(options.detectTypes);
  // The expected list fixes the order in which the reader visits keys, not their alphabetical
  // order.
  EXPECT_EQ(reader.unreadableKeys(), QStringList({"Check2", "Option3", "Option8", "Check4"}));
}

// The reader reads the store each time, so a change between files takes effect.
TEST_F(StoredImportOptionsTest, EveryReadSeesTheLatestStore) {
  // The reader is built before the store changes. The second read still sees Option6, which proves
  // it does not cache the first read.
  StoredImportOptionsReader reader(store_);
  EXPECT_EQ(reader.readImportOptions().separator, ", ");
  Store({{"Option5", "False"}, {"Option6", "True"}});
  EXPECT_EQ(reader.readImportOptions().separator, ",");
}

}  // namespace
}  // namespace tq

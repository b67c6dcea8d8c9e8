// Copyright 2026 Harrowfen. All rights reserved.
//
// ImportOptions: every choice about how a text file is imported, in one record. The option
// panel of the import window holds these choices; the import run reads them through an
// ImportOptionsReader as each file begins.
//
// Each choice is a group of option buttons stored one Boolean per button, so a group can
// come back from stored settings with no button selected; the enumerations therefore have
// a kNone value, which the import run treats as described where it tests them.

#ifndef TABLOQUILL_OPTIONS_IMPORT_OPTIONS_H_
#define TABLOQUILL_OPTIONS_IMPORT_OPTIONS_H_

#include <QString>

namespace tq {

enum class ImportMode { kNone, kCreateNewTable, kAppendToExistingTable };
enum class ColumnNames { kNone, kFromFirstLine, kUserSpecified };
enum class SeparatorChoice { kNone, kCommaSpace, kComma, kOther };
enum class TableNaming { kNone, kPrefix, kFileName };

// State of the "ignore the first line" check box.
enum class CheckState { kUnchecked = 0, kChecked = 1, kGrayed = 2 };

struct ImportOptions {
  ImportMode mode = ImportMode::kCreateNewTable;
  ColumnNames columnNames = ColumnNames::kFromFirstLine;
  SeparatorChoice separatorChoice = SeparatorChoice::kCommaSpace;
  QString otherSeparatorText = QStringLiteral(":");
  TableNaming tableNaming = TableNaming::kPrefix;
  QString tablePrefix = QStringLiteral("NewTable[counter]");
  CheckState ignoreFirstLine = CheckState::kUnchecked;
  // "Fields may be enclosed in double quotes": fields are read as CSV files write them.
  bool quotedFields = false;
  // "Detect column types": a new table's columns get types chosen from the file's values.
  bool detectTypes = false;
  // The table chosen for appending: its position in the table list (-1 when none is
  // selected) and its name. Not stored between runs.
  int appendTargetIndex = -1;
  QString appendTargetName;
  // Derived from separatorChoice and otherSeparatorText by ResolveSeparator.
  QString separator = QStringLiteral(", ");

  friend bool operator==(const ImportOptions&, const ImportOptions&) = default;
};

// The record of a first run (empty settings store, nothing selected in the table list).
inline ImportOptions FirstRunImportOptions() { return ImportOptions(); }

// The text that separates fields for a separator choice: ", " for comma-space, "," for
// comma, one tab for the "Other" text exactly "{TAB}" (case-sensitive), any other "Other"
// text as typed (possibly empty), and the empty text when no choice is selected.
QString ResolveSeparator(SeparatorChoice choice, const QString& otherText);

}  // namespace tq

#endif  // TABLOQUILL_OPTIONS_IMPORT_OPTIONS_H_

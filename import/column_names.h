// Copyright 2026 Harrowfen. All rights reserved.
//
// Column names made from the fields of a file's first line, one per field, so a table made
// from them always has as many columns as the line has fields and every row fits.

#ifndef TABLOQUILL_IMPORT_COLUMN_NAMES_H_
#define TABLOQUILL_IMPORT_COLUMN_NAMES_H_

#include <QList>
#include <QStringList>
#include <QStringView>

namespace tq {

// One column name per header field, in order: the field cleaned to A-Z, a-z and 0-9
// (CleanColumnName); "Field" followed by the 1-based position when that leaves nothing;
// and, when a name repeats an earlier one (letter case ignored, as the database compares
// names), the name followed by its position, as often as needed to make it new.
QStringList ColumnNamesFromHeader(const QList<QStringView>& fields);

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_COLUMN_NAMES_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// Cutting one line into fields. The line is cut at every occurrence of the separator,
// found from the left, exactly and case-sensitively; the scan goes on behind each
// occurrence, so occurrences never overlap and k of them give k+1 fields. Nothing is
// trimmed and quotes are ordinary characters. An empty line gives no fields; an empty
// separator gives the whole line as the one field.
//
// Fields are views into the line and stay valid as long as the line's text does.

#ifndef TABLOQUILL_IMPORT_SPLIT_FIELDS_H_
#define TABLOQUILL_IMPORT_SPLIT_FIELDS_H_

#include <QList>
#include <QStringView>

namespace tq {

QList<QStringView> SplitFields(QStringView line, QStringView separator);

// The same into *fields (cleared first), reusing its storage from line to line.
void SplitFields(QStringView line, QStringView separator, QList<QStringView>* fields);

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_SPLIT_FIELDS_H_

// Copyright 2026 Harrowfen. All rights reserved.

#include "import/split_fields.h"

namespace tq {

void SplitFields(QStringView line, QStringView separator, QList<QStringView>* fields) {
  fields->clear();
  if (line.isEmpty()) return;
  if (separator.isEmpty()) {
    fields->append(line);
    return;
  }
  // Find the separator's first character with Qt's vectorised scan, then compare the rest
  // in place; separators are short, so this beats a general substring search.
  const QChar first = separator.front();
  const QStringView rest = separator.sliced(1);
  qsizetype start = 0;
  qsizetype at = line.indexOf(first);
  while (at >= 0) {
    if (line.sliced(at + 1).startsWith(rest)) {
      fields->append(line.sliced(start, at - start));
      start = at + separator.size();
      at = line.indexOf(first, start);
    } else {
      at = line.indexOf(first, at + 1);
    }
  }
  fields->append(line.sliced(start));
}

QList<QStringView> SplitFields(QStringView line, QStringView separator) {
  QList<QStringView> fields;
  SplitFields(line, separator, &fields);
  return fields;
}

}  // namespace tq

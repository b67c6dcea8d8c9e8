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
  qsizetype start = 0;
  if (separator.size() == 1) {
    const QChar mark = separator.front();
    for (qsizetype at = line.indexOf(mark); at >= 0; at = line.indexOf(mark, start)) {
      fields->append(line.sliced(start, at - start));
      start = at + 1;
    }
  } else {
    for (qsizetype at = line.indexOf(separator); at >= 0; at = line.indexOf(separator, start)) {
      fields->append(line.sliced(start, at - start));
      start = at + separator.size();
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

// Copyright 2026 Harrowfen. All rights reserved.

#include "import/split_fields.h"

#include <algorithm>

namespace tq {

void SplitFields(QStringView line, QStringView separator, QList<QStringView>* fields) {
  fields->clear();
  if (line.isEmpty()) return;
  if (separator.isEmpty()) {
    fields->append(line);
    return;
  }
  // A plain scan: fields are short, so a call into a vectorised search per field costs
  // more than looking at each character once.
  const char16_t* const text = line.utf16();
  const qsizetype n = line.size();
  const char16_t* const sep = separator.utf16();
  const qsizetype m = separator.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i + m <= n; ++i) {
    if (text[i] != sep[0] || !std::equal(sep + 1, sep + m, text + i + 1)) continue;
    fields->append(line.sliced(start, i - start));
    start = i + m;
    i = start - 1;
  }
  fields->append(line.sliced(start));
}

QList<QStringView> SplitFields(QStringView line, QStringView separator) {
  QList<QStringView> fields;
  SplitFields(line, separator, &fields);
  return fields;
}

}  // namespace tq

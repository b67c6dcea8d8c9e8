// Copyright 2026 Harrowfen. All rights reserved.

#include "import/row_source.h"

#include "import/split_fields.h"

namespace tq {

LineRows::LineRows(const TextLines& lines, qsizetype first, const QString& separator)
    : lines_(lines), separator_(separator), next_(first) {}

bool LineRows::Next(QList<QStringView>* fields) {
  if (next_ > lines_.lastLineIndex()) return false;
  SplitFields(lines_[next_++], separator_, fields);
  return true;
}

QuotedRows::QuotedRows(QStringView text, qsizetype first, const QString& separator)
    : separator_(separator),
      reader_(text, separator_),
      skip_(first),
      hint_(text.count(u'\n') + 1 - first) {}

bool QuotedRows::Next(QList<QStringView>* fields) {
  // Skipped records land in *fields and are overwritten by the record returned.
  for (; skip_ > 0; --skip_) {
    if (!reader_.Next(fields)) return false;
  }
  return reader_.Next(fields);
}

}  // namespace tq

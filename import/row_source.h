// Copyright 2026 Harrowfen. All rights reserved.
//
// RowSource: the records of one file, one at a time in file order, as fields. LineRows
// cuts the file's lines at the separator; QuotedRows reads fields that may be enclosed in
// double quotes (QuotedRecordReader). Both start at a given record and give an empty list
// for an empty line, which the caller skips.

#ifndef TABLOQUILL_IMPORT_ROW_SOURCE_H_
#define TABLOQUILL_IMPORT_ROW_SOURCE_H_

#include <QList>
#include <QString>
#include <QStringView>

#include "import/quoted_records.h"
#include "import/text_lines.h"

namespace tq {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // The next record's fields into *fields, valid until the next call; false after the last.
  virtual bool Next(QList<QStringView>* fields) = 0;
  // About how many records are left to read.
  virtual qsizetype SizeHint() const = 0;
  // The 1-based line where a quoted field left open at the end of the text starts, once
  // Next has returned false; 0 when there is none.
  virtual qsizetype UnclosedLine() const { return 0; }
};

// The lines from `first` on, each split at the separator. `lines` must outlive the source.
class LineRows : public RowSource {
 public:
  LineRows(const TextLines& lines, qsizetype first, const QString& separator);
  bool Next(QList<QStringView>* fields) override;
  qsizetype SizeHint() const override { return lines_.size() - next_; }

 private:
  const TextLines& lines_;
  const QString separator_;
  qsizetype next_;
};

// The quoted records of `text` from record `first` on. `text` must outlive the source.
class QuotedRows : public RowSource {
 public:
  QuotedRows(QStringView text, qsizetype first, const QString& separator);
  bool Next(QList<QStringView>* fields) override;
  qsizetype SizeHint() const override { return hint_; }
  qsizetype UnclosedLine() const override { return reader_.unclosedLine(); }

 private:
  const QString separator_;
  QuotedRecordReader reader_;
  qsizetype skip_;
  qsizetype hint_;
};

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_ROW_SOURCE_H_

// Copyright 2026 Harrowfen. All rights reserved.
//
// QuotedRecordReader: the records of a text in which a field may be enclosed in double
// quotes, as spreadsheets and databases write CSV files.
//
// Outside quotes the text reads as lines do: every carriage return is dropped, a line feed
// ends the record, a text ending in a line feed ends with an empty record, and an empty
// text has none; the record is cut at every occurrence of the separator. A field whose
// first character other than blanks (spaces and tabs that do not begin a separator) is a
// double quote runs to the matching closing quote: separators, carriage returns and line
// feeds inside are data, and "" is one double quote. Blanks between a closing quote and
// the next separator or the record's end are dropped; any other text there is kept as part
// of the field. A quote elsewhere in a field is an ordinary character.
//
// A separator holding a double quote leaves quoting off: the text is read as lines.
//
//   QuotedRecordReader reader(text, separator);
//   QList<QStringView> fields;
//   while (reader.Next(&fields)) { ... }
//   if (reader.unclosed()) { ... reader.unclosedLine() ... }

#ifndef TABLOQUILL_IMPORT_QUOTED_RECORDS_H_
#define TABLOQUILL_IMPORT_QUOTED_RECORDS_H_

#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

namespace tq {

class QuotedRecordReader {
 public:
  // Both texts must outlive the reader.
  QuotedRecordReader(QStringView text, QStringView separator);

  // The next record's fields into *fields (cleared first): none for an empty record.
  // False after the last record, or at a quoted field that the text leaves open; the
  // views stay valid until the next call.
  bool Next(QList<QStringView>* fields);

  // The 1-based line of the text where the record last read starts.
  qsizetype recordLine() const { return record_line_; }
  // Whether reading stopped at a quoted field left open at the end of the text, and the
  // 1-based line where that field's opening quote stands.
  bool unclosed() const { return unclosed_line_ > 0; }
  qsizetype unclosedLine() const { return unclosed_line_; }

 private:
  // A field is a piece of the text or, when its quotes had to be halved or carriage
  // returns dropped, a piece of scratch_.
  struct Piece {
    qsizetype begin;
    qsizetype size;
    bool inScratch;
  };

  bool SeparatorAt(qsizetype i) const;
  bool BlankAt(qsizetype i) const;
  // Reads unquoted text from pos_ up to a separator or the record's end into the field,
  // dropping carriage returns; pos_ is left on the separator, the line feed or the end.
  void ReadPlain(Piece* piece);
  // Reads a quoted field whose opening quote is at `quote`, leaving pos_ behind its
  // closing quote; false when the text leaves it open.
  bool ReadQuoted(qsizetype quote, Piece* piece);
  // Moves a piece of the text into scratch_, so more can be appended to it.
  void ToScratch(Piece* piece);
  // Adds text_[from, to) to the field: a piece of the text grows in place while the added
  // text follows it, anything else goes through scratch_.
  void Append(qsizetype from, qsizetype to, Piece* piece);

  const QStringView text_;
  const QStringView separator_;
  const bool quoting_;
  qsizetype pos_ = 0;
  qsizetype line_ = 1;
  qsizetype record_line_ = 0;
  qsizetype unclosed_line_ = 0;
  bool ended_ = false;
  std::vector<Piece> pieces_;
  QString scratch_;
};

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_QUOTED_RECORDS_H_

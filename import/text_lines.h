// Copyright 2026 Harrowfen. All rights reserved.
//
// TextLines: the lines of one text file, held as one decoded text plus the position where
// each line starts. Every carriage return is removed wherever it stands and the text is
// cut at every line feed, so k line feeds give k+1 lines, a text ending in a line feed
// ends with an empty line, and an empty text gives no lines at all.
//
// Lines are handed out as views into the one text: they stay valid as long as the
// TextLines they came from (moving it keeps them valid too).

#ifndef TABLOQUILL_IMPORT_TEXT_LINES_H_
#define TABLOQUILL_IMPORT_TEXT_LINES_H_

#include <QString>
#include <QStringView>
#include <vector>

#include "import/text_decoding.h"

namespace tq {

class TextLines {
 public:
  TextLines() = default;

  // The lines of `text` (carriage returns removed, cut at line feeds).
  static TextLines FromText(QString text);

  qsizetype size() const { return static_cast<qsizetype>(starts_.size()); }
  bool isEmpty() const { return starts_.empty(); }
  // size() - 1: -1 for a file with no lines.
  qsizetype lastLineIndex() const { return size() - 1; }

  // REQUIRES: 0 <= i < size().
  QStringView line(qsizetype i) const;
  QStringView operator[](qsizetype i) const { return line(i); }

  // The whole text with carriage returns removed; lines are separated by line feeds.
  const QString& text() const { return text_; }

  // How the file's bytes were decoded (UTF-8 for texts made by FromText).
  TextEncoding encoding() const { return encoding_; }

 private:
  friend bool ReadTextLines(const QString& path, TextLines* lines, QString* error);

  QString text_;
  // starts_[i] is the offset of line i in text_; line i ends one before starts_[i + 1]
  // (the line feed), the last line at the end of text_.
  std::vector<qsizetype> starts_;
  TextEncoding encoding_ = TextEncoding::kUtf8;
};

// Reads the file at `path` whole, in one read, and decodes it (see text_decoding.h), with
// carriage returns left in place. Returns false when the file cannot be opened or read;
// *error then names the path and the file system's reason.
bool ReadDecodedText(const QString& path, QString* text, TextEncoding* encoding, QString* error);

// Reads the file at `path` whole, in one read, decodes it (see text_decoding.h) and cuts
// it into lines. Returns false when the file cannot be opened or read; *error then names
// the path and the file system's reason, and *lines is left empty.
bool ReadTextLines(const QString& path, TextLines* lines, QString* error);

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_TEXT_LINES_H_

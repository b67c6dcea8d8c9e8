// Copyright 2026 Harrowfen. All rights reserved.

#include "import/text_lines.h"

#include <QFile>
#include <cstring>
#include <utility>

namespace tq {

namespace {

// Removes every carriage return in place. The searches use Qt's vectorised scan, and the
// text between two carriage returns moves in one block.
void RemoveCarriageReturns(QString* text) {
  qsizetype next = QStringView(*text).indexOf(u'\r');
  if (next < 0) return;
  char16_t* data = reinterpret_cast<char16_t*>(text->data());
  const qsizetype size = text->size();
  qsizetype out = next;
  while (next < size) {
    const qsizetype from = next + 1;
    qsizetype to = QStringView(data + from, size - from).indexOf(u'\r');
    to = to < 0 ? size : from + to;
    std::memmove(data + out, data + from, (to - from) * sizeof(char16_t));
    out += to - from;
    next = to;
  }
  text->truncate(out);
}

}  // namespace

TextLines TextLines::FromText(QString text) {
  TextLines lines;
  RemoveCarriageReturns(&text);
  if (!text.isEmpty()) {
    const QStringView view(text);
    lines.starts_.push_back(0);
    for (qsizetype feed = view.indexOf(u'\n'); feed >= 0; feed = view.indexOf(u'\n', feed + 1)) {
      lines.starts_.push_back(feed + 1);
    }
  }
  lines.text_ = std::move(text);
  return lines;
}

QStringView TextLines::line(qsizetype i) const {
  const qsizetype begin = starts_[i];
  const qsizetype end = i + 1 < size() ? starts_[i + 1] - 1 : text_.size();
  return QStringView(text_).sliced(begin, end - begin);
}

bool ReadTextLines(const QString& path, TextLines* lines, QString* error) {
  *lines = TextLines();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("Cannot open the text file \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    *error = QStringLiteral("Cannot read the text file \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  file.close();
  TextEncoding encoding;
  QString text = DecodeText(bytes, &encoding);
  bytes = QByteArray();  // the text alone from here on
  *lines = TextLines::FromText(std::move(text));
  lines->encoding_ = encoding;
  return true;
}

}  // namespace tq

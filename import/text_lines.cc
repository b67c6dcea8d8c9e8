// Copyright 2026 Harrowfen. All rights reserved.

#include "import/text_lines.h"

#include <QFile>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq {

namespace {

// The position of the first carriage return or line feed in [from, size), or size.
qsizetype FindBreak(const char16_t* data, qsizetype from, qsizetype size) {
  qsizetype i = from;
#if defined(__SSE2__)
  // Eight code units at a time: most of a text is neither character.
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  for (; i + 8 <= size; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
    if (mask != 0) return i + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == u'\r' || data[i] == u'\n') return i;
  }
  return size;
}

}  // namespace

TextLines TextLines::FromText(QString text) {
  TextLines lines;
  // One pass: carriage returns are squeezed out in place (the text between two of them
  // moves in one block) while the start of every line is noted.
  char16_t* data = reinterpret_cast<char16_t*>(text.data());
  const qsizetype size = text.size();
  qsizetype out = 0;
  std::vector<qsizetype> starts{0};
  for (qsizetype in = 0;;) {
    const qsizetype at = FindBreak(data, in, size);
    if (out != in) std::memmove(data + out, data + in, (at - in) * sizeof(char16_t));
    out += at - in;
    if (at == size) break;
    if (data[at] == u'\n') {
      data[out++] = u'\n';
      starts.push_back(out);
    }
    in = at + 1;
  }
  text.truncate(out);
  if (!text.isEmpty()) lines.starts_ = std::move(starts);
  lines.text_ = std::move(text);
  return lines;
}

QStringView TextLines::line(qsizetype i) const {
  const qsizetype begin = starts_[i];
  const qsizetype end = i + 1 < size() ? starts_[i + 1] - 1 : text_.size();
  return QStringView(text_).sliced(begin, end - begin);
}

bool ReadDecodedText(const QString& path, QString* text, TextEncoding* encoding, QString* error) {
  text->clear();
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
  *text = DecodeText(bytes, encoding);
  return true;
}

bool ReadTextLines(const QString& path, TextLines* lines, QString* error) {
  *lines = TextLines();
  QString text;
  TextEncoding encoding;
  if (!ReadDecodedText(path, &text, &encoding, error)) return false;
  *lines = TextLines::FromText(std::move(text));
  lines->encoding_ = encoding;
  return true;
}

}  // namespace tq

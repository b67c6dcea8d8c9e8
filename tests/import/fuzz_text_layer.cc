// Copyright 2026 Harrowfen. All rights reserved.
//
// libFuzzer entry point for the text layer: bytes to text, text to lines, lines to fields.
// Built only with clang and -DTQ_IMPORT_FUZZ=ON (target import_text_fuzz). The first input
// byte picks the separator. Any input must decode, and the pieces must add up: the lines
// rejoined give the decoded text without carriage returns, and the fields of a line rejoined
// with the separator give the line back.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/split_fields.h"
#include "import/text_decoding.h"
#include "import/text_lines.h"

namespace {

const char16_t* const kSeparators[] = {u",", u", ", u"\t", u";;", u"", u"é", u"a"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QStringView separator(kSeparators[data[0] % std::size(kSeparators)]);
  const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                             static_cast<qsizetype>(size - 1));
  tq::TextEncoding encoding;
  QString text = tq::DecodeText(bytes, &encoding);
  QString expected = text;
  expected.remove(u'\r');
  const tq::TextLines lines = tq::TextLines::FromText(std::move(text));

  QString joined;
  QList<QStringView> fields;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QStringView line = lines[i];
    if (line.contains(u'\n') || line.contains(u'\r')) std::abort();
    if (i > 0) joined += u'\n';
    joined += line;

    tq::SplitFields(line, separator, &fields);
    if (line.isEmpty() != fields.isEmpty()) std::abort();
    QString back;
    for (qsizetype k = 0; k < fields.size(); ++k) {
      if (k > 0) back += separator;
      back += fields[k];
    }
    if (back != line) std::abort();
    if (separator.isEmpty() && fields.size() > 1) std::abort();
  }
  if (joined != expected) std::abort();
  return 0;
}

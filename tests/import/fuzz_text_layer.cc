// Copyright 2026 Harrowfen. All rights reserved.
//
// libFuzzer entry point for the text layer: bytes to text, text to lines, lines to fields,
// and text to quoted records. Built only with clang and -DTQ_IMPORT_FUZZ=ON (target
// import_text_fuzz). The first input byte picks the separator. Any input must decode, and
// the pieces must add up: the lines rejoined give the decoded text without carriage
// returns, and the fields of a line rejoined with the separator give the line back. Read
// with quotes, every record's fields, each put back in quotes and joined by the
// separator, must read again as the same record; and a text without a double quote or a
// lone carriage return reads as the lines split at the separator.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "import/quoted_records.h"
#include "import/split_fields.h"
#include "import/text_decoding.h"
#include "import/text_lines.h"

namespace {

const char16_t* const kSeparators[] = {u",", u", ", u"\t", u";;", u"", u"é", u"a", u" "};

using Records = std::vector<QStringList>;

// The records of `text` read with quotes; *unclosedLine is 0 when every quote closed.
Records ReadQuoted(QStringView text, QStringView separator, qsizetype* unclosedLine) {
  Records records;
  tq::QuotedRecordReader reader(text, separator);
  QList<QStringView> fields;
  while (reader.Next(&fields)) {
    QStringList record;
    for (QStringView field : fields) record.append(field.toString());
    records.push_back(record);
  }
  *unclosedLine = reader.unclosed() ? reader.unclosedLine() : 0;
  if (reader.unclosed() && reader.unclosedLine() < 1) std::abort();
  return records;
}

QString Quote(const QString& field) {
  QString quoted = field;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QStringView separator(kSeparators[data[0] % std::size(kSeparators)]);
  const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                             static_cast<qsizetype>(size - 1));
  tq::TextEncoding encoding;
  QString text = tq::DecodeText(bytes, &encoding);
  const QString original = text;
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

  // Quoted reading.
  qsizetype unclosedLine = 0;
  const Records records = ReadQuoted(original, separator, &unclosedLine);
  if (unclosedLine > original.count(u'\n') + 1) std::abort();
  QString requoted;
  for (const QStringList& record : records) {
    if (separator.isEmpty() && record.size() > 1) std::abort();
    QStringList quoted;
    for (const QString& field : record) quoted.append(Quote(field));
    requoted += quoted.join(separator) + QStringLiteral("\r\n");
  }
  qsizetype again = 0;
  Records reread = ReadQuoted(requoted, separator, &again);
  if (again != 0) std::abort();
  // Every record ended with a line break, so one empty record follows them.
  if (!records.empty()) {
    if (reread.empty() || !reread.back().isEmpty()) std::abort();
    reread.pop_back();
  }
  if (reread != records) std::abort();

  bool loneCarriageReturn = false;
  for (qsizetype i = 0; i < original.size(); ++i) {
    if (original[i] == u'\r' && (i + 1 == original.size() || original[i + 1] != u'\n')) {
      loneCarriageReturn = true;
    }
  }
  if (!original.contains(u'"') && !loneCarriageReturn) {
    if (unclosedLine != 0 || static_cast<qsizetype>(records.size()) != lines.size()) std::abort();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QList<QStringView> split = tq::SplitFields(lines[i], separator);
      if (split.size() != records[i].size()) std::abort();
      for (qsizetype k = 0; k < split.size(); ++k) {
        if (split[k] != records[i][k]) std::abort();
      }
    }
  }
  return 0;
}

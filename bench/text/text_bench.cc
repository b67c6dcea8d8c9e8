// Copyright 2026 Harrowfen. All rights reserved.
//
// Measures the text layer on a generated file of about 100 MB (first argument: size in
// MB): reading and decoding it into lines, and cutting every line into fields. The file
// is made in a temporary folder in three forms: UTF-8, Windows-1252 and UTF-16LE with a
// byte-order mark, each holding the same mostly-ASCII text with accented names. Rates are
// megabytes of the file per second of processor time, best of three passes. The same text
// with its names and cities in double quotes is also read with quotes (decoding, then the
// quoted records), against the lines and fields of the plain text.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "import/quoted_records.h"
#include "import/split_fields.h"
#include "import/text_decoding.h"
#include "import/text_lines.h"

namespace {

// Processor time of this process (user and system), so that other work on a shared
// machine does not count against the figures.
struct Clock {
  using time_point = double;
  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
};

double Seconds(double since) { return Clock::now() - since; }

// Lines of "id, name, city, date, amount, note", CR LF ended, until `bytes` of UTF-8.
QString MakeText(qsizetype bytes, bool quoted = false) {
  static const char16_t* const kNames[] = {u"Zoë Müller", u"Peter Smith",      u"José Núñez",
                                           u"Anna Berg",  u"François Lefèvre", u"Mary Jones"};
  static const char16_t* const kCities[] = {u"Zürich", u"Boston", u"København", u"Leeds",
                                            u"Málaga"};
  QString text;
  text.reserve(bytes);
  text += u"ID, Name, City, Date, Amount, Note\r\n";
  qsizetype approxBytes = text.size();
  for (int i = 0; approxBytes < bytes; ++i) {
    const qsizetype before = text.size();
    text += QString::number(100000 + i);
    text += u", ";
    if (quoted) text += u'"';
    text += QStringView(kNames[i % 6]);
    if (quoted) text += i % 7 == 0 ? u"\", \"" : u"\"";
    text += u", ";
    if (quoted) text += u'"';
    text += QStringView(kCities[i % 5]);
    if (quoted) text += u'"';
    text += u", 2021-08-31, ";
    text += QString::number(i % 100000);
    text += u'.';
    text += QString::number(i % 100);
    text += u", plain ascii note text for the row\r\n";
    approxBytes += (text.size() - before) + 2;  // a couple of accented two-byte letters
  }
  return text;
}

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
  return path;
}

void Measure(const char* label, const QString& path, qsizetype fileBytes) {
  const double mb = static_cast<double>(fileBytes) / 1e6;

  // Best of three, so a cold page cache on the first pass does not decide.
  double readSeconds = 1e9;
  tq::TextLines lines;
  for (int pass = 0; pass < 3; ++pass) {
    QString error;
    const Clock::time_point start = Clock::now();
    if (!tq::ReadTextLines(path, &lines, &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      std::exit(1);
    }
    readSeconds = std::min(readSeconds, Seconds(start));
  }

  // The same work in its three steps, to see where the time goes.
  double rawSeconds = 1e9, decodeSeconds = 1e9, cutSeconds = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    Clock::time_point start = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) std::exit(1);
    const QByteArray bytes = file.readAll();
    rawSeconds = std::min(rawSeconds, Seconds(start));
    start = Clock::now();
    QString text = tq::DecodeText(bytes);
    decodeSeconds = std::min(decodeSeconds, Seconds(start));
    start = Clock::now();
    const tq::TextLines cut = tq::TextLines::FromText(std::move(text));
    cutSeconds = std::min(cutSeconds, Seconds(start));
  }

  double splitSeconds = 1e9;
  qsizetype fieldCount = 0;
  QList<QStringView> fields;
  for (int pass = 0; pass < 3; ++pass) {
    fieldCount = 0;
    const Clock::time_point start = Clock::now();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      tq::SplitFields(lines[i], u", ", &fields);
      fieldCount += fields.size();
    }
    splitSeconds = std::min(splitSeconds, Seconds(start));
  }

  std::printf("%-13s %6.1f MB file, %lld lines, %lld fields\n", label, mb,
              static_cast<long long>(lines.size()), static_cast<long long>(fieldCount));
  std::printf("  ReadTextLines %6.0f MB/s  (read %6.0f, decode %6.0f, cut into lines %6.0f)\n",
              mb / readSeconds, mb / rawSeconds, mb / decodeSeconds, mb / cutSeconds);
  std::printf("  SplitFields   %6.0f MB/s  %6.1f M lines/s\n", mb / splitSeconds,
              static_cast<double>(lines.size()) / splitSeconds / 1e6);
}

// Plain text read as lines and fields against quoted text read as quoted records, both
// from the file's bytes, best of three.
void MeasureQuoted(const QString& plainPath, const QString& quotedPath, qsizetype plainBytes,
                   qsizetype quotedBytes) {
  double plainSeconds = 1e9, quotedSeconds = 1e9;
  qsizetype plainRecords = 0, quotedRecords = 0;
  QList<QStringView> fields;
  for (int pass = 0; pass < 3; ++pass) {
    QString error;
    Clock::time_point start = Clock::now();
    tq::TextLines lines;
    if (!tq::ReadTextLines(plainPath, &lines, &error)) std::exit(1);
    plainRecords = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      tq::SplitFields(lines[i], u", ", &fields);
      plainRecords += fields.isEmpty() ? 0 : 1;
    }
    plainSeconds = std::min(plainSeconds, Seconds(start));

    start = Clock::now();
    QString text;
    tq::TextEncoding encoding;
    if (!tq::ReadDecodedText(quotedPath, &text, &encoding, &error)) std::exit(1);
    tq::QuotedRecordReader reader(text, u", ");
    quotedRecords = 0;
    while (reader.Next(&fields)) quotedRecords += fields.isEmpty() ? 0 : 1;
    quotedSeconds = std::min(quotedSeconds, Seconds(start));
  }
  const double plainMb = static_cast<double>(plainBytes) / 1e6;
  const double quotedMb = static_cast<double>(quotedBytes) / 1e6;
  std::printf("Quoted (UTF-8)\n");
  std::printf("  lines + SplitFields   %6.0f MB/s  %6.2f M records/s (%lld records)\n",
              plainMb / plainSeconds, static_cast<double>(plainRecords) / plainSeconds / 1e6,
              static_cast<long long>(plainRecords));
  std::printf("  QuotedRecordReader    %6.0f MB/s  %6.2f M records/s (%lld records)\n",
              quotedMb / quotedSeconds, static_cast<double>(quotedRecords) / quotedSeconds / 1e6,
              static_cast<long long>(quotedRecords));
}

}  // namespace

int main(int argc, char** argv) {
  const qsizetype megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
  QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const QString text = MakeText(megabytes * 1000 * 1000);

  const QByteArray utf8 = text.toUtf8();
  const QString utf8Path = WriteFile(dir, "utf8.txt", utf8);
  Measure("UTF-8", utf8Path, utf8.size());
  const QByteArray quoted = MakeText(megabytes * 1000 * 1000, true).toUtf8();
  MeasureQuoted(utf8Path, WriteFile(dir, "quoted.txt", quoted), utf8.size(), quoted.size());

  const QByteArray cp1252 = text.toLatin1();  // every letter used lies in Latin-1
  Measure("Windows-1252", WriteFile(dir, "cp1252.txt", cp1252), cp1252.size());

  QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  const QByteArray utf16 = toUtf16(text);
  Measure("UTF-16LE", WriteFile(dir, "utf16.txt", utf16), utf16.size());
  return 0;
}

// Copyright 2026 Harrowfen. All rights reserved.

#include "import/statements.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace tq {

QString BuildCreateTableStatement(const QString& tableName, const QStringList& columnNames) {
  QString s = QStringLiteral("CREATE TABLE `") + tableName + QStringLiteral("`(");
  for (const QString& name : columnNames) {
    s += QLatin1Char('`') + name + QStringLiteral("` VARCHAR, ");
  }
  s.chop(2);  // with no columns this eats the "`(" as the original does
  s += QStringLiteral(");");
  return s;
}

namespace {

// Whether any of four UTF-16 units packed in a word is a single or a double quote (a lane
// of the word XOR the quote is zero exactly where the quote stands).
bool HasQuote(uint64_t four) {
  constexpr uint64_t kOnes = 0x0001000100010001ull;
  constexpr uint64_t kHigh = 0x8000800080008000ull;
  const uint64_t single = four ^ (kOnes * u'\'');
  const uint64_t dbl = four ^ (kOnes * u'"');
  return (((single - kOnes) & ~single) | ((dbl - kOnes) & ~dbl)) & kHigh;
}

}  // namespace

void BuildInsertStatement(const QString& tableName, const QList<QStringView>& fields,
                          qsizetype columnCount, QString* out) {
  // One statement per line of every file: the text is written through a pointer into a
  // buffer sized for the worst case (every character a doubled quote), then trimmed.
  static constexpr char16_t kHead[] = u"INSERT INTO `";
  static constexpr char16_t kMiddle[] = u"` VALUES(";
  constexpr qsizetype kHeadSize = std::size(kHead) - 1;
  constexpr qsizetype kMiddleSize = std::size(kMiddle) - 1;
  qsizetype worst = kHeadSize + tableName.size() + kMiddleSize + 2;
  for (qsizetype k = 0; k < columnCount; ++k) {
    worst += 3 + (k < fields.size() ? 2 * fields[k].size() : 0);
  }
  out->resize(worst);
  char16_t* const first = reinterpret_cast<char16_t*>(out->data());
  char16_t* o = first;
  auto put = [&o](const char16_t* from, qsizetype n) {
    std::memcpy(o, from, static_cast<size_t>(n) * sizeof(char16_t));
    o += n;
  };
  put(kHead, kHeadSize);
  put(reinterpret_cast<const char16_t*>(tableName.constData()), tableName.size());
  put(kMiddle, kMiddleSize);
  for (qsizetype k = 0; k < columnCount; ++k) {
    *o++ = u'\'';
    if (k < fields.size()) {
      const char16_t* c = reinterpret_cast<const char16_t*>(fields[k].data());
      const char16_t* const end = c + fields[k].size();
      // Copied as scanned, four characters at a time while none is a quote (fields are
      // short: a call per run costs more than the loop); a single quote is doubled, a
      // double quote dropped.
      while (c < end) {
        while (end - c >= 4) {
          uint64_t four;
          std::memcpy(&four, c, sizeof four);
          if (HasQuote(four)) break;
          std::memcpy(o, &four, sizeof four);
          o += 4;
          c += 4;
        }
        const char16_t* const stop = std::min(end, c + 4);
        for (; c < stop; ++c) {
          const char16_t ch = *c;
          if (ch == u'"') continue;
          *o++ = ch;
          if (ch == u'\'') *o++ = u'\'';
        }
      }
    }
    *o++ = u'\'';
    *o++ = u',';
  }
  --o;  // the final comma (or, with no values, the opening parenthesis)
  *o++ = u')';
  *o++ = u';';
  out->truncate(o - first);
  // Double quotes go wherever they stand, the table name included.
  const char16_t* name = reinterpret_cast<const char16_t*>(tableName.constData());
  if (std::find(name, name + tableName.size(), u'"') != name + tableName.size()) {
    out->remove(QLatin1Char('"'));
  }
}

QString BuildInsertStatement(const QString& tableName, const QList<QStringView>& fields,
                             qsizetype columnCount) {
  QString s;
  BuildInsertStatement(tableName, fields, columnCount, &s);
  return s;
}

QString BuildColumnCountQuery(const QString& tableName) {
  return QStringLiteral("SELECT * FROM `") + tableName + QLatin1Char('`');
}

}  // namespace tq

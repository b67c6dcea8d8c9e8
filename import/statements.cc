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

QString BuildCreateTableStatement(const QString& tableName, const QStringList& columnNames,
                                  const std::vector<ColumnType>& types) {
  QString s = QStringLiteral("CREATE TABLE `") + tableName + QStringLiteral("`(");
  for (qsizetype k = 0; k < columnNames.size(); ++k) {
    const ColumnType type =
        k < static_cast<qsizetype>(types.size()) ? types[k] : ColumnType::kShortText;
    s += QLatin1Char('`') + columnNames[k] + QStringLiteral("` ") +
         QLatin1String(ColumnTypeSql(type)) + QStringLiteral(", ");
  }
  s.chop(2);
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

namespace {

// Appends UTF-16 text as UTF-8 the way the data-access component's encoder writes it (an
// unpaired surrogate becomes U+FFFD), with double quotes dropped and, when `inValue`,
// single quotes doubled. Quotes go first, so a pair split by a double quote is joined.
// With `keepDoubleQuotes` they stay. `o` has room for three bytes per unit.
char* AppendQuotedUtf8(QStringView text, bool inValue, char* o, bool keepDoubleQuotes = false) {
  const char16_t* c = reinterpret_cast<const char16_t*>(text.data());
  const char16_t* const end = c + text.size();
  char16_t high = 0;  // a high surrogate waiting for its partner
  auto put3 = [&o](uint32_t u) {
    o[0] = static_cast<char>(0xE0 | (u >> 12));
    o[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    o[2] = static_cast<char>(0x80 | (u & 0x3F));
    o += 3;
  };
  while (c < end) {
    // Four ASCII units that are no quote at a time: most of a field.
    while (high == 0 && end - c >= 4) {
      uint64_t four;
      std::memcpy(&four, c, sizeof four);
      if ((four & 0xFF80FF80FF80FF80ull) != 0 || HasQuote(four)) break;
      o[0] = static_cast<char>(c[0]);
      o[1] = static_cast<char>(c[1]);
      o[2] = static_cast<char>(c[2]);
      o[3] = static_cast<char>(c[3]);
      o += 4;
      c += 4;
    }
    const char16_t* const stop = std::min(end, c + 4);
    for (; c < stop; ++c) {
      const char16_t u = *c;
      if (u == u'"' && !keepDoubleQuotes) continue;
      const bool isLow = u >= 0xDC00 && u <= 0xDFFF;
      if (high != 0) {
        if (isLow) {
          const uint32_t cp = 0x10000 + ((uint32_t{high} - 0xD800) << 10) + (u - 0xDC00);
          o[0] = static_cast<char>(0xF0 | (cp >> 18));
          o[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
          o[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          o[3] = static_cast<char>(0x80 | (cp & 0x3F));
          o += 4;
          high = 0;
          continue;
        }
        put3(0xFFFD);
        high = 0;
      }
      if (u < 0x80) {
        *o++ = static_cast<char>(u);
        if (u == u'\'' && inValue) *o++ = '\'';
      } else if (u < 0x800) {
        o[0] = static_cast<char>(0xC0 | (u >> 6));
        o[1] = static_cast<char>(0x80 | (u & 0x3F));
        o += 2;
      } else if (u >= 0xD800 && u <= 0xDBFF) {
        high = u;
      } else {
        put3(isLow ? 0xFFFD : u);
      }
    }
  }
  if (high != 0) put3(0xFFFD);
  return o;
}

}  // namespace

void BuildInsertStatementUtf8(const QString& tableName, const QList<QStringView>& fields,
                              qsizetype columnCount, std::string* out) {
  static constexpr char kHead[] = "INSERT INTO `";
  static constexpr char kMiddle[] = "` VALUES(";
  constexpr size_t kHeadSize = std::size(kHead) - 1;
  constexpr size_t kMiddleSize = std::size(kMiddle) - 1;
  // Three bytes per unit at most (a doubled quote takes two, a pair four for two units).
  size_t worst = kHeadSize + 3 * static_cast<size_t>(tableName.size()) + kMiddleSize + 2;
  for (qsizetype k = 0; k < columnCount; ++k) {
    worst += 3 + (k < fields.size() ? 3 * static_cast<size_t>(fields[k].size()) : 0);
  }
  out->resize(worst);
  char* const first = out->data();
  char* o = first;
  std::memcpy(o, kHead, kHeadSize);
  o = AppendQuotedUtf8(tableName, false, o + kHeadSize);
  std::memcpy(o, kMiddle, kMiddleSize);
  o += kMiddleSize;
  for (qsizetype k = 0; k < columnCount; ++k) {
    *o++ = '\'';
    if (k < fields.size()) o = AppendQuotedUtf8(fields[k], true, o);
    *o++ = '\'';
    *o++ = ',';
  }
  --o;  // the final comma (or, with no values, the opening parenthesis)
  *o++ = ')';
  *o++ = ';';
  out->resize(static_cast<size_t>(o - first));
}

void BuildInsertStatementUtf8(const QString& tableName, const QList<QStringView>& fields,
                              qsizetype columnCount, const RowForm& form, std::string* out) {
  if (!form.keepDoubleQuotes && form.types.empty()) {
    BuildInsertStatementUtf8(tableName, fields, columnCount, out);
    return;
  }
  static constexpr char kHead[] = "INSERT INTO `";
  static constexpr char kMiddle[] = "` VALUES(";
  const auto typeOf = [&form](qsizetype k) {
    return k < static_cast<qsizetype>(form.types.size()) ? form.types[k] : ColumnType::kShortText;
  };
  // Converted values are written as they come: a date's ISO text is 19 characters.
  QString converted;
  size_t worst =
      std::size(kHead) + 3 * static_cast<size_t>(tableName.size()) + std::size(kMiddle) + 2;
  for (qsizetype k = 0; k < columnCount; ++k) {
    worst +=
        6 + (k < fields.size() ? 3 * static_cast<size_t>(std::max<qsizetype>(fields[k].size(), 19))
                               : 0);
  }
  out->resize(worst);
  char* const first = out->data();
  char* o = first;
  std::memcpy(o, kHead, std::size(kHead) - 1);
  o = AppendQuotedUtf8(tableName, false, o + std::size(kHead) - 1);
  std::memcpy(o, kMiddle, std::size(kMiddle) - 1);
  o += std::size(kMiddle) - 1;
  for (qsizetype k = 0; k < columnCount; ++k) {
    const QStringView value = k < fields.size() ? fields[k] : QStringView();
    const ColumnType type = typeOf(k);
    if (IsTypedColumn(type)) {
      if (value.isEmpty()) {
        std::memcpy(o, "NULL,", 5);
        o += 5;
        continue;
      }
      *o++ = '\'';
      if (type == ColumnType::kDateTime && !ValueForms::IsIsoDateTime(value)) {
        converted = form.forms->StatementText(type, value);
        o = AppendQuotedUtf8(converted, true, o, form.keepDoubleQuotes);
      } else {
        o = AppendQuotedUtf8(value, true, o, form.keepDoubleQuotes);  // read by the database
      }
    } else {
      *o++ = '\'';
      o = AppendQuotedUtf8(value, true, o, form.keepDoubleQuotes);
    }
    *o++ = '\'';
    *o++ = ',';
  }
  --o;
  *o++ = ')';
  *o++ = ';';
  out->resize(static_cast<size_t>(o - first));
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

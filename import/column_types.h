// Copyright 2026 Harrowfen. All rights reserved.
//
// Column types chosen from a file's values, for the "Detect column types" option. Every
// value of a column has its say: the column is Long Integer when every non-empty value is
// a whole number that fits one, Double when every one is a number, Date/Time when every one
// is a date or a date and time (ISO form, or the short form of the system's locale),
// Yes/No when every one is True/False or Yes/No, and text otherwise: Long Text when a value
// is longer than 255 characters, Short Text when not. A column without any non-empty value
// is Short Text.
//
// Numbers are written with "." for the decimal point and no group separators; a number
// whose whole part has a leading zero (00123, 007.5) is text, as codes and postcodes are,
// and so is a whole number of more than 15 digits, which a Double cannot hold exactly.

#ifndef TABLOQUILL_IMPORT_COLUMN_TYPES_H_
#define TABLOQUILL_IMPORT_COLUMN_TYPES_H_

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace tq {

enum class ColumnType { kShortText, kLongText, kLongInteger, kDouble, kDateTime, kYesNo };

// The column type in a table statement ("VARCHAR", "MEMO", "LONG", ...).
const char* ColumnTypeSql(ColumnType type);
// Whether an empty value goes in as Null rather than as empty text.
inline bool IsTypedColumn(ColumnType type) {
  return type != ColumnType::kShortText && type != ColumnType::kLongText;
}

// The value forms the detection recognises. Holds its own copy of the system locale, so
// each thread uses its own object.
class ValueForms {
 public:
  ValueForms();
  // With the short date form of `locale` instead of the system's (for tests).
  explicit ValueForms(const QLocale& locale);

  static bool IsLongInteger(QStringView value);
  static bool IsNumber(QStringView value);
  static bool IsYesNo(QStringView value);
  // yyyy-MM-dd, optionally with "T" or a space and HH:mm or HH:mm:ss: the database reads
  // it as it is.
  static bool IsIsoDateTime(QStringView value);
  bool IsDateTime(QStringView value) const;
  // The date and time written by `value` (no time zone), or nothing.
  std::optional<QDateTime> ReadDateTime(QStringView value) const;

  // The value as the statement gives it to a column of `type`: dates in the locale's form
  // turned into ISO form ("2024-01-31 13:05:00"), anything else as written.
  QString StatementText(ColumnType type, QStringView value) const;

 private:
  std::optional<QDateTime> ReadLocaleDateTime(QStringView value) const;

  QLocale locale_;
  // The locale's short date and date-and-time forms, each also with a four-digit year.
  QStringList dateForms_;
  QStringList dateTimeForms_;
};

class ColumnTypeDetector {
 public:
  explicit ColumnTypeDetector(qsizetype columnCount, const ValueForms* forms);

  // One record's fields; those beyond the column count are not stored and count for nothing.
  void Add(const QList<QStringView>& fields);

  std::vector<ColumnType> Types() const;

 private:
  struct Column {
    bool anyValue = false;
    bool longText = false;
    bool longInteger = true;
    bool number = true;
    bool dateTime = true;
    bool yesNo = true;
  };

  const ValueForms* forms_;
  std::vector<Column> columns_;
};

}  // namespace tq

#endif  // TABLOQUILL_IMPORT_COLUMN_TYPES_H_

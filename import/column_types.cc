// Copyright 2026 Harrowfen. All rights reserved.

#include "import/column_types.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tq {

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The digits of value[*i...] as a number, moving *i behind them; false when there are not
// exactly `count` of them.
bool ReadDigits(QStringView value, qsizetype* i, int count, int* out) {
  // On failure `*i` may already have moved and `*out` is unchanged. Example: "2024-01" with count
  // 4 gives 2024 and leaves *i at 4.
  int number = 0;
  for (int k = 0; k < count; ++k, ++*i) {
    if (*i >= value.size() || !IsDigit(value[*i])) return false;
    number = number * 10 + (value[*i].unicode() - u'0');
  }
  *out = number;
  return true;
}

// yyyy-MM-dd, optionally followed by "T" or a space and HH:mm or HH:mm:ss.
bool ReadIsoDateTime(QStringView value, QDate* dateOut, QTime* timeOut) {
  // Rejects calendar-impossible dates such as "2024-02-30" through QDate::isValid. The outputs are
  // written only after the date is valid; a date alone gives midnight.
  qsizetype i = 0;
  int year, month, day;
  if (!ReadDigits(value, &i, 4, &year) || i >= value.size() || value[i++] != u'-' ||
      !ReadDigits(value, &i, 2, &month) || i >= value.size() || value[i++] != u'-' ||
      !ReadDigits(value, &i, 2, &day)) {
    return false;
  }
  const QDate date(year, month, day);
  if (!date.isValid()) return false;
  *dateOut = date;
  *timeOut = QTime(0, 0);
  if (i == value.size()) return true;
  if (value[i] != u'T' && value[i] != u' ') return false;
  ++i;
  int hour, minute, second = 0;
  if (!ReadDigits(value, &i, 2, &hour) || i >= value.size() || value[i++] != u':' ||
      !ReadDigits(value, &i, 2, &minute)) {
    return false;
  }
  // The ':' is consumed inside the test, so "13:05:" fails on the missing seconds digits rather
  // than being taken as 13:05.
  if (i < value.size() && (value[i++] != u':' || !ReadDigits(value, &i, 2, &second))) {
    return false;
  }
  const QTime time(hour, minute, second);
  // Rejects anything left after the time, such as "13:05:00Z", and impossible times such as 25:00.
  if (i != value.size() || !time.isValid()) return false;
  *timeOut = time;
  return true;
}

// A form as the locale writes it, and the same with a four-digit year when it has two.
QStringList WithLongYear(const QString& form) {
  // Example: "d/M/yy" gives ["d/M/yyyy", "d/M/yy"]. The four-digit form comes first, so it is
  // tried first.
  QStringList forms;
  if (form.contains(QLatin1String("yy")) && !form.contains(QLatin1String("yyyy"))) {
    QString longYear = form;
    longYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    forms.append(longYear);
  }
  forms.append(form);
  return forms;
}

}  // namespace

// Short Text and any value not listed map to VARCHAR.
const char* ColumnTypeSql(ColumnType type) {
  switch (type) {
    case ColumnType::kLongText:
      return "MEMO";
    case ColumnType::kLongInteger:
      return "LONG";
    case ColumnType::kDouble:
      return "DOUBLE";
    case ColumnType::kDateTime:
      return "DATETIME";
    case ColumnType::kYesNo:
      return "YESNO";
    case ColumnType::kShortText:
      break;
  }
  return "VARCHAR";
}

ValueForms::ValueForms() : ValueForms(QLocale::system()) {}

// The forms are worked out once per object. A date-time form with minutes but no seconds also gets
// a seconds variant: "dd/MM/yyyy HH:mm" adds "dd/MM/yyyy HH:mm:ss" and its long-year forms.
ValueForms::ValueForms(const QLocale& locale) : locale_(locale) {
  dateForms_ = WithLongYear(locale_.dateFormat(QLocale::ShortFormat));
  const QString dateTime = locale_.dateTimeFormat(QLocale::ShortFormat);
  dateTimeForms_ = WithLongYear(dateTime);
  if (dateTime.contains(QLatin1String("mm")) && !dateTime.contains(QLatin1String("ss"))) {
    QString withSeconds = dateTime;
    withSeconds.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    dateTimeForms_.append(WithLongYear(withSeconds));
  }
}

// Accepts an optional '-' and 1 to 10 digits without a leading zero ("0" itself passes), then
// checks the 32-bit range. "-2147483648" passes; "2147483648" fails. Ten digits cannot overflow
// the long long.
bool ValueForms::IsLongInteger(QStringView value) {
  qsizetype i = value.startsWith(u'-') ? 1 : 0;
  const qsizetype digits = value.size() - i;
  if (digits < 1 || digits > 10 || (digits > 1 && value[i] == u'0')) return false;
  long long number = 0;
  for (; i < value.size(); ++i) {
    if (!IsDigit(value[i])) return false;
    number = number * 10 + (value[i].unicode() - u'0');
  }
  if (value.startsWith(u'-')) number = -number;
  return number >= std::numeric_limits<int32_t>::min() &&
         number <= std::numeric_limits<int32_t>::max();
}

bool ValueForms::IsNumber(QStringView value) {
  const qsizetype n = value.size();
  // The 64-character limit also bounds the `ascii` buffer below.
  if (n == 0 || n > 64) return false;
  qsizetype i = value[0] == u'-' ? 1 : 0;
  const qsizetype wholeStart = i;
  while (i < n && IsDigit(value[i])) ++i;
  const qsizetype wholeDigits = i - wholeStart;
  // "0.5" passes (one whole digit); "00.5" and "0123" fail. ".5" and "5." pass.
  if (wholeDigits > 1 && value[wholeStart] == u'0') return false;  // a code, not a number
  qsizetype fractionDigits = 0;
  if (i < n && value[i] == u'.') {
    const qsizetype start = ++i;
    while (i < n && IsDigit(value[i])) ++i;
    fractionDigits = i - start;
  }
  if (wholeDigits + fractionDigits == 0) return false;
  bool exponent = false;
  if (i < n && (value[i] == u'e' || value[i] == u'E')) {
    exponent = true;
    ++i;
    if (i < n && (value[i] == u'+' || value[i] == u'-')) ++i;
    const qsizetype start = i;
    while (i < n && IsDigit(value[i])) ++i;
    if (i == start) return false;
  }
  if (i != n) return false;
  // Only a plain whole number is limited to 15 digits. With a fraction or an exponent, the value
  // goes on to the parse below.
  if (!exponent && fractionDigits == 0 && wholeDigits > 15) return false;
  char ascii[64];
  // By now every character is a digit, '.', '-', '+', 'e' or 'E', so narrowing each to char keeps
  // it intact.
  for (qsizetype k = 0; k < n; ++k) ascii[k] = static_cast<char>(value[k].unicode());
  double number = 0;
  // The parse must use every character and give a finite value. "1e400" is out of range and fails.
  const std::from_chars_result read = std::from_chars(ascii, ascii + n, number);
  return read.ec == std::errc() && read.ptr == ascii + n && std::isfinite(number);
}

bool ValueForms::IsYesNo(QStringView value) {
  // Matched case-insensitively, so "yes" and "FALSE" pass; "Y" and "1" do not.
  for (const char* word : {"True", "False", "Yes", "No"}) {
    if (value.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool ValueForms::IsIsoDateTime(QStringView value) {
  QDate date;
  QTime time;
  return ReadIsoDateTime(value, &date, &time);
}

bool ValueForms::IsDateTime(QStringView value) const {
  return IsIsoDateTime(value) || ReadLocaleDateTime(value).has_value();
}

std::optional<QDateTime> ValueForms::ReadDateTime(QStringView value) const {
  QDate date;
  QTime time;
  // Read as UTC, so storing the value shifts no hour.
  if (ReadIsoDateTime(value, &date, &time)) return QDateTime(date, time, Qt::UTC);
  return ReadLocaleDateTime(value);
}

std::optional<QDateTime> ValueForms::ReadLocaleDateTime(QStringView value) const {
  // Quick rejects before any locale parse: the value must be non-empty, at most 40 characters, and
  // start with a digit.
  if (value.isEmpty() || value.size() > 40 || !IsDigit(value[0])) return std::nullopt;
  const QString text = value.toString();
  // Date-only forms are tried before date-and-time forms. Within each list, the first form that
  // yields a valid value wins.
  auto read = [&](const QStringList& forms, bool withTime) -> std::optional<QDateTime> {
    for (const QString& form : forms) {
      const QDateTime local = withTime ? locale_.toDateTime(text, form)
                                       : QDateTime(locale_.toDate(text, form), QTime(0, 0));
      if (!local.isValid()) continue;
      // Dates and times are stored as written, without a time zone.
      QDateTime read(local.date(), local.time(), Qt::UTC);
      // A two-digit year means 1930 to 2029.
      if (!form.contains(QLatin1String("yyyy")) && read.date().year() < 1930) {
        // Example: a two-digit year read as 1929 becomes 2029; one read as 1945 stays.
        read = read.addYears(100);
      }
      return read;
    }
    return std::nullopt;
  };
  if (std::optional<QDateTime> date = read(dateForms_, false)) return date;
  return read(dateTimeForms_, true);
}

// Only Date/Time columns whose value is not already ISO are rewritten. A value no form can read is
// returned as written.
QString ValueForms::StatementText(ColumnType type, QStringView value) const {
  if (type == ColumnType::kDateTime && !IsIsoDateTime(value)) {
    if (std::optional<QDateTime> when = ReadDateTime(value)) {
      return when->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
  }
  return value.toString();
}

// A negative column count gives no columns.
ColumnTypeDetector::ColumnTypeDetector(qsizetype columnCount, const ValueForms* forms)
    : forms_(forms), columns_(static_cast<size_t>(std::max<qsizetype>(columnCount, 0))) {}

void ColumnTypeDetector::Add(const QList<QStringView>& fields) {
  const size_t count = std::min(columns_.size(), static_cast<size_t>(fields.size()));
  for (size_t k = 0; k < count; ++k) {
    const QStringView value = fields[static_cast<qsizetype>(k)];
    // Empty values clear no test, so a column of "12" and "" stays Long Integer.
    if (value.isEmpty()) continue;
    Column& c = columns_[k];
    c.anyValue = true;
    if (c.longText) continue;
    if (value.size() > 255) {
      // Once a value exceeds 255 characters, every other test is off and the `longText` check
      // above skips all later values.
      c = Column{true, true, false, false, false, false};
      continue;
    }
    // Each test runs until the first value that fails it.
    if (c.number && !ValueForms::IsNumber(value)) c.number = c.longInteger = false;
    if (c.longInteger && !ValueForms::IsLongInteger(value)) c.longInteger = false;
    if (c.yesNo && !ValueForms::IsYesNo(value)) c.yesNo = false;
    // `forms_` is used only here; it must stay valid while any column still has `dateTime` set.
    if (c.dateTime && !forms_->IsDateTime(value)) c.dateTime = false;
  }
}

// The order of tests decides ties: Long Text, then no value, then Long Integer, Double, Date/Time,
// Yes/No, and Short Text last. Example: "Yes", "No" and "" give Yes/No.
std::vector<ColumnType> ColumnTypeDetector::Types() const {
  std::vector<ColumnType> types;
  types.reserve(columns_.size());
  for (const Column& c : columns_) {
    if (c.longText) {
      types.push_back(ColumnType::kLongText);
    } else if (!c.anyValue) {
      types.push_back(ColumnType::kShortText);
    } else if (c.longInteger) {
      types.push_back(ColumnType::kLongInteger);
    } else if (c.number) {
      types.push_back(ColumnType::kDouble);
    } else if (c.dateTime) {
      types.push_back(ColumnType::kDateTime);
    } else if (c.yesNo) {
      types.push_back(ColumnType::kYesNo);
    } else {
      types.push_back(ColumnType::kShortText);
    }
  }
  return types;
}

}  // namespace tq

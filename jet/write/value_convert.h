// Copyright 2026 Harrowfen. All rights reserved.
//
// Turning a caller's value into what a column stores, the way the Access engine
// converts: text to numbers with the invariant decimal point and the range of each
// type, currency to four decimals, dates and times in ISO and the common US forms,
// Yes/No words and numbers, GUIDs; text longer than the column is refused. A value
// that cannot be converted gives InvalidArgument naming the value and the column.
//
// The result is the column's own kind: kBoolean, kByte, kInt, kLong, kBigInt, kMoney
// (scaled by 10,000), kFloat, kDouble, kDateTime, kGuid (16 stored bytes), kNumeric
// (at the column's scale), kText (UTF-8, Text and Memo), kBinary (Binary and OLE),
// kComplex, or kUnsupported with the 42 stored bytes of an extended date/time.

#ifndef TABLOQUILL_JET_WRITE_VALUE_CONVERT_H_
#define TABLOQUILL_JET_WRITE_VALUE_CONVERT_H_

#include <string>
#include <string_view>

#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace jet::write {

// Converts in for col. Bytes of *out may point into *storage or into in's bytes;
// both must outlive *out. Null stays Null (Booleans: False).
Status ConvertValue(const ColumnDef& col, const Value& in, std::string* storage, Value* out);

// Converts a text for col (the text form of any type). *out may point into text.
Status ConvertText(const ColumnDef& col, std::string_view text, std::string* storage, Value* out);

// Parsers shared with tests; false when text is not of the form.
// Date and time as an Access date double (days since 1899-12-30, local time).
bool ParseDateTime(std::string_view text, double* days);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces optional, into stored byte order.
bool ParseGuid(std::string_view text, std::string* raw16);

// "Number", "Text", "Date/Time", ...: the type as Access names it, for messages.
const char* TypeNameForMessages(const ColumnDef& col);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_VALUE_CONVERT_H_

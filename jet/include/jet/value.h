// Copyright 2026 Harrowfen. All rights reserved.
//
// Value: one column value of a row, a small variant. Text and binary values point into
// buffers owned by the cursor that produced them and stay valid until it moves on.

#ifndef TABLOQUILL_JET_VALUE_H_
#define TABLOQUILL_JET_VALUE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace jet {

enum class ValueKind : uint8_t {
  kNull,
  kBoolean,
  kByte,         // as_int: 0..255
  kInt,          // as_int: 16-bit
  kLong,         // as_int: 32-bit
  kMoney,        // as_int: amount x 10,000
  kFloat,        // as_double
  kDouble,       // as_double
  kDateTime,     // as_double: days since 1899-12-30, local time
  kBinary,       // bytes: raw
  kText,         // bytes: UTF-8
  kGuid,         // bytes: 16 bytes in stored (Windows GUID) order
  kNumeric,      // decimal()
  kBigInt,       // as_int
  kComplex,      // as_int: the key into the complex column's hidden table
  kUnsupported,  // bytes: raw stored bytes of a type the engine does not interpret
  kExtDateTime,  // as_int: 100-ns ticks since 0001-01-01 00:00:00, local time (Access 2019+)
};

// An exact decimal: (-1)^negative * magnitude / 10^scale, magnitude = hi:lo (128 bits).
struct Decimal {
  bool negative = false;
  uint8_t scale = 0;
  uint64_t hi = 0;
  uint64_t lo = 0;
};

class Value {
 public:
  Value() = default;
  static Value Null() { return Value(); }
  static Value Boolean(bool b) {
    Value v(ValueKind::kBoolean);
    v.i_ = b;
    return v;
  }
  static Value Integer(ValueKind kind, int64_t i) {
    Value v(kind);
    v.i_ = i;
    return v;
  }
  static Value Real(ValueKind kind, double d) {
    Value v(kind);
    v.d_ = d;
    return v;
  }
  static Value Bytes(ValueKind kind, std::string_view b) {
    Value v(kind);
    v.bytes_ = b;
    return v;
  }
  static Value Numeric(const Decimal& d) {
    Value v(ValueKind::kNumeric);
    v.dec_ = d;
    return v;
  }

  ValueKind kind() const { return kind_; }
  bool is_null() const { return kind_ == ValueKind::kNull; }
  bool as_bool() const { return i_ != 0; }
  int64_t as_int() const { return i_; }
  double as_double() const { return d_; }
  std::string_view bytes() const { return bytes_; }
  const Decimal& decimal() const { return dec_; }

 private:
  explicit Value(ValueKind kind) : kind_(kind) {}

  ValueKind kind_ = ValueKind::kNull;
  int64_t i_ = 0;
  double d_ = 0;
  std::string_view bytes_;
  Decimal dec_;
};

// Text forms shared by the dump tool and the data-access layer.
std::string FormatMoney(int64_t scaled);      // 35000 -> "3.5000"
std::string FormatDecimal(const Decimal& d);  // with exactly d.scale decimals
std::string FormatBigInt(int64_t v);
// "YYYY-MM-DDTHH:MM:SS.mmm" of an Access date double (local time, no zone). Dates
// before 1899-12-30 count their time of day forwards, as Access stores them.
std::string FormatDateTime(double days);
// "YYYY-MM-DDTHH:MM:SS" of Date/Time Extended ticks, then '.' and `fraction_digits` (0..7)
// digits of the second, cut (not rounded) as Access shows fewer digits.
std::string FormatExtDateTime(int64_t ticks, int fraction_digits);
std::string FormatGuid(std::string_view raw16);  // "{XXXXXXXX-XXXX-...}" upper case
std::string ToHex(std::string_view bytes);       // lower case, no separators

}  // namespace jet

#endif  // TABLOQUILL_JET_VALUE_H_

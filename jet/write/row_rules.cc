// Copyright 2026 Harrowfen. All rights reserved.

#include "write/row_rules.h"

#include <cmath>

#include "core/calculated.h"
#include "core/ext_date.h"

namespace jet::write {

namespace {

using expr::EvalError;
using expr::Val;
using expr::VKind;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Joins hi and lo into one 128-bit magnitude; sign and scale carry over unchanged.
expr::Dec ToDec(const Decimal& d) {
  expr::Dec r;
  r.negative = d.negative;
  r.scale = d.scale;
  r.magnitude = (static_cast<expr::U128>(d.hi) << 64) | d.lo;
  return r;
}

// Counts UTF-16 code units by skipping continuation bytes; a lead byte of 0xF0 or above starts a
// four-byte sequence, which needs a surrogate pair. Example: "a", "é" and a four-byte character
// give 1 + 1 + 2 = 4.
size_t Utf16Units(std::string_view utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

}  // namespace

// Money stays an integer count handed to Val::Currency, and a GUID becomes its formatted text.
// Binary values, and unsupported ones that are not decodable extended dates, reach expressions as
// Null.
Val ToVal(const ColumnDef& col, const Value& v) {
  switch (v.kind()) {
    case ValueKind::kNull:
      return Val::Null();
    case ValueKind::kBoolean:
      return Val::Bool(v.as_bool());
    case ValueKind::kByte:
    case ValueKind::kInt:
    case ValueKind::kLong:
    case ValueKind::kBigInt:
    case ValueKind::kComplex:
      return Val::Int(v.as_int());
    case ValueKind::kMoney:
      return Val::Currency(v.as_int());
    case ValueKind::kFloat:
    case ValueKind::kDouble:
      return Val::Double(v.as_double());
    case ValueKind::kDateTime:
      return Val::Date(v.as_double());
    case ValueKind::kNumeric:
      return Val::Decimal(ToDec(v.decimal()));
    case ValueKind::kText:
      return Val::Text(v.bytes());
    case ValueKind::kGuid:
      return Val::Text(FormatGuid(v.bytes()));
    case ValueKind::kExtDateTime:
      return Val::Date(DateDoubleFromExtTicks(v.as_int()));
    case ValueKind::kUnsupported: {
      int64_t ticks = 0;
      if (col.type() == ColumnType::kExtDateTime && DecodeExtDate(v.bytes(), &ticks)) {
        return Val::Date(DateDoubleFromExtTicks(ticks));
      }
      return Val::Null();
    }
    case ValueKind::kBinary:
      return Val::Null();
  }
  return Val::Null();
}

// On failure *out is left as it was and the error is returned. Text results keep their bytes in
// *storage, which must outlive *out.
EvalError FromVal(const ColumnDef& col, const Val& v, std::string* storage, Value* out) {
  if (v.is_null()) {
    *out = Value::Null();
    return EvalError::kNone;
  }
  switch (col.type()) {
    case ColumnType::kText:
    case ColumnType::kMemo: {
      *storage = expr::ToText(v);
      // A calculated Text column's length includes the wrapper.
      if (col.type() == ColumnType::kText && col.length > kCalculatedOverhead &&
          Utf16Units(*storage) > (col.length - kCalculatedOverhead) / 2) {
        return EvalError::kTooLong;
      }
      *out = Value::Bytes(ValueKind::kText, *storage);
      return EvalError::kNone;
    }
    case ColumnType::kBoolean: {
      bool b = false;
      EvalError e = expr::ToBool(v, &b);
      if (e == EvalError::kNone) *out = Value::Boolean(b);
      return e;
    }
    case ColumnType::kByte:
    case ColumnType::kInt:
    case ColumnType::kLong:
    case ColumnType::kBigInt: {
      int64_t i = 0;
      EvalError e = expr::ToInt64(v, &i);
      if (e != EvalError::kNone) return e;
      const ColumnType t = col.type();
      // Each integer type's range is enforced here; kBigInt spans all of int64, so it never
      // overflows.
      const int64_t lo = t == ColumnType::kByte   ? 0
                         : t == ColumnType::kInt  ? -32768
                         : t == ColumnType::kLong ? INT32_MIN
                                                  : INT64_MIN;
      const int64_t hi = t == ColumnType::kByte   ? 255
                         : t == ColumnType::kInt  ? 32767
                         : t == ColumnType::kLong ? INT32_MAX
                                                  : INT64_MAX;
      if (i < lo || i > hi) return EvalError::kOverflow;
      const ValueKind kind = t == ColumnType::kByte   ? ValueKind::kByte
                             : t == ColumnType::kInt  ? ValueKind::kInt
                             : t == ColumnType::kLong ? ValueKind::kLong
                                                      : ValueKind::kBigInt;
      *out = Value::Integer(kind, i);
      return EvalError::kNone;
    }
    case ColumnType::kMoney: {
      int64_t c = 0;
      EvalError e = expr::ToCurrency(v, &c);
      if (e == EvalError::kNone) *out = Value::Integer(ValueKind::kMoney, c);
      return e;
    }
    case ColumnType::kFloat:
    case ColumnType::kDouble: {
      double d = 0;
      EvalError e = expr::ToDouble(v, &d);
      if (e != EvalError::kNone) return e;
      if (col.type() == ColumnType::kFloat) {
        // Results above the largest float magnitude, including infinities, are refused instead of
        // being cast.
        if (std::fabs(d) > 3.402823466e38) return EvalError::kOverflow;
        *out = Value::Real(ValueKind::kFloat, static_cast<float>(d));
      } else {
        *out = Value::Real(ValueKind::kDouble, d);
      }
      return EvalError::kNone;
    }
    case ColumnType::kDateTime: {
      double d = 0;
      EvalError e = expr::ToDate(v, &d);
      if (e == EvalError::kNone) *out = Value::Real(ValueKind::kDateTime, d);
      return e;
    }
    case ColumnType::kNumeric: {
      expr::Dec d;
      EvalError e = expr::ToDecimal(v, &d);
      if (e != EvalError::kNone) return e;
      Decimal r;
      // A zero magnitude is never stored as negative, so -0 becomes 0.
      r.negative = d.negative && d.magnitude != 0;
      r.scale = d.scale;
      r.hi = static_cast<uint64_t>(d.magnitude >> 64);
      r.lo = static_cast<uint64_t>(d.magnitude);
      *out = Value::Numeric(r);
      return EvalError::kNone;
    }
    default:
      // Types with no conversion, binary ones among them, make the calculation fail for every row.
      return EvalError::kUnsupported;
  }
}

// lookup resolves names to column indexes, -1 when unknown. Compile failures are kept on each
// entry and reported per row by Apply, so building never fails. Ordering repeats passes: an entry
// is placed once every calculated column it reads is placed. Example: C reads B and B reads a
// plain column; if C comes first, the first pass places B and the second places C.
RowRules::RowRules(const TableDef& def) : def_(def) {
  auto lookup = [&def](std::string_view name) -> int {
    const ColumnDef* c = def.FindColumn(std::string(name));
    return c ? static_cast<int>(c - def.columns.data()) : -1;
  };
  // Calculated columns, then their order: each after the calculated columns it reads.
  std::vector<Calculated> pending;
  for (size_t i = 0; i < def.columns.size(); ++i) {
    const ColumnDef& c = def.columns[i];
    if (!IsCalculated(c)) continue;
    Calculated calc;
    calc.column = static_cast<int>(i);
    if (c.expression.empty()) {
      calc.compiled = Status::NotSupported("The calculated column " + Quoted(c.name) +
                                           " of table " + Quoted(def.name) +
                                           " has no stored expression, so its value cannot be "
                                           "computed.");
    } else {
      calc.compiled = expr::Expression::Compile(c.expression, lookup, {}, &calc.expression);
    }
    pending.push_back(std::move(calc));
  }
  std::vector<bool> done(def.columns.size(), false);
  for (size_t i = 0; i < def.columns.size(); ++i) done[i] = !IsCalculated(def.columns[i]);
  while (!pending.empty()) {
    bool progressed = false;
    for (size_t k = 0; k < pending.size();) {
      bool ready = true;
      if (pending[k].compiled.ok()) {
        for (int used : pending[k].expression.columns()) {
          if (used != pending[k].column && !done[used]) ready = false;
          // Self-reference marks the entry failed but leaves it ready, so it is placed and Apply
          // reports the failure.
          if (used == pending[k].column) {
            pending[k].compiled = Status::NotSupported("uses its own value");
          }
        }
      }
      if (!ready) {
        ++k;
        continue;
      }
      done[pending[k].column] = true;
      calculated_.push_back(std::move(pending[k]));
      // k is not advanced after erasing, since the next entry has moved into position k.
      pending.erase(pending.begin() + static_cast<long>(k));
      progressed = true;
    }
    // A pass with no progress means a cycle; order_ names one of its columns and the remaining
    // entries are dropped.
    if (!progressed) {
      order_ = Status::NotSupported("The calculated columns of table " + Quoted(def.name) +
                                    " depend on each other in a circle (" +
                                    def.columns[pending[0].column].name + ").");
      break;
    }
  }
  for (size_t i = 0; i < def.columns.size(); ++i) {
    const ColumnDef& c = def.columns[i];
    if (c.validation_rule.empty()) continue;
    Rule r;
    r.column = static_cast<int>(i);
    r.rule_text = c.validation_rule;
    r.message = c.validation_text;
    expr::CompileOptions options;
    options.subject_column = static_cast<int>(i);
    // Column rules compile with their own column as subject_column; table rules below do not.
    r.compiled = expr::Expression::Compile(c.validation_rule, lookup, options, &r.expression);
    rules_.push_back(std::move(r));
  }
  if (!def.validation_rule.empty()) {
    Rule r;
    r.rule_text = def.validation_rule;
    r.message = def.validation_text;
    r.compiled = expr::Expression::Compile(def.validation_rule, lookup, {}, &r.expression);
    rules_.push_back(std::move(r));
  }
  // A zero-length prohibition alone is enough to make Apply run, even when there is nothing to
  // compute or validate.
  bool zero_length_rule = false;
  for (const ColumnDef& c : def.columns) zero_length_rule |= !c.allow_zero_length;
  active_ = !calculated_.empty() || !order_.ok() || !rules_.empty() || zero_length_rule;
}

RowRules::~RowRules() = default;

// Evaluates against row_, which holds plain columns and the calculated columns placed before this
// one.
Status RowRules::ComputeColumn(const Calculated& calc, std::vector<Value>* values,
                               std::vector<std::string>* storage) {
  const ColumnDef& col = def_.columns[calc.column];
  if (!calc.compiled.ok()) {
    return Status::NotSupported("The calculated column " + Quoted(col.name) + " of table " +
                                Quoted(def_.name) +
                                " cannot be computed: " + calc.compiled.message());
  }
  Val result;
  EvalError e = calc.expression.Evaluate(row_, &result);
  if (e == EvalError::kNone) {
    e = FromVal(col, result, &(*storage)[calc.column], &(*values)[calc.column]);
  }
  if (e != EvalError::kNone) {
    return Status::InvalidArgument(
        "The calculated column " + Quoted(col.name) + " of table " + Quoted(def_.name) + " (" +
            col.expression + ") cannot be computed for this row: " + expr::EvalErrorText(e) +
            "; the row was not stored.",
        3075);
  }
  // row_ takes the converted value, so later calculations and rules see the result as the column
  // stores it, not the evaluator's raw value.
  row_[calc.column] = ToVal(col, (*values)[calc.column]);
  return Status::OK();
}

// A cycle refuses every row. The zero-length check runs on the caller's values before calculated
// columns are filled in.
Status RowRules::Apply(std::vector<Value>* values, std::vector<std::string>* storage) {
  if (!active_) return Status::OK();
  JET_RETURN_IF_ERROR(order_);
  row_.resize(def_.columns.size());
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    const ColumnDef& c = def_.columns[i];
    if (!c.allow_zero_length && (*values)[i].kind() == ValueKind::kText &&
        (*values)[i].bytes().empty()) {
      return Status::InvalidArgument(
          "The field '" + def_.name + "." + c.name + "' cannot be a zero-length string.", 3315);
    }
    // Calculated entries start as Null and are filled in dependency order below.
    row_[i] = IsCalculated(c) ? Val::Null() : ToVal(c, (*values)[i]);
  }
  for (const Calculated& calc : calculated_) {
    JET_RETURN_IF_ERROR(ComputeColumn(calc, values, storage));
  }
  // Rules run in stored order, column rules first, and the first failure is returned.
  for (const Rule& r : rules_) {
    const std::string what =
        r.column >= 0 ? "the validation rule of column " + Quoted(def_.columns[r.column].name)
                      : "the validation rule of table " + Quoted(def_.name);
    if (!r.compiled.ok()) {
      return Status::NotSupported("The row cannot be checked against " + what + " (" + r.rule_text +
                                  "): " + r.compiled.message());
    }
    Val result;
    EvalError e = r.expression.Evaluate(row_, &result);
    bool pass = true;
    // An evaluation error, or a result that cannot be read as a Boolean, refuses the row; a Null
    // result leaves pass true.
    if (e == EvalError::kNone && !result.is_null()) e = expr::ToBool(result, &pass);
    if (e != EvalError::kNone) {
      return Status::InvalidArgument("The row cannot be checked against " + what + " (" +
                                         r.rule_text + "): " + expr::EvalErrorText(e) + ".",
                                     3316);
    }
    // A rule that comes out Null does not refuse the row, as in Access.
    if (!pass) {
      // The stored validation text replaces the generated message when it is not empty.
      if (!r.message.empty()) return Status::InvalidArgument(r.message, 3317);
      return Status::InvalidArgument("The row breaks " + what + ": " + r.rule_text + ".",
                                     r.column >= 0 ? 3317 : 3316);
    }
  }
  return Status::OK();
}

}  // namespace jet::write

// Copyright 2026 Harrowfen. All rights reserved.
//
// Evaluation of a compiled expression, and the operators with Access's rules for Null and
// for the type of a result: + and - rank Long < Double < Currency < Decimal, * ranks Long <
// Currency < Double < Decimal, / gives Double (Decimal with a Decimal operand), \ and Mod
// round their operands to whole numbers; a Long result too large becomes a Double.

#include <cmath>

#include "expr/expression.h"
#include "expr/node.h"

namespace jet::expr {

using Op = Expression::Op;

namespace {

bool IsText(const Val& v) { return v.kind == VKind::kText; }

// Yes/No takes part in arithmetic as -1 or 0.
Val Numeric(const Val& v) {
  // True takes part as -1 and False as 0, so True + 1 gives 0.
  if (v.kind == VKind::kBool) return Val::Int(v.b ? -1 : 0);
  return v;
}

// A rank of 0 means the kind takes no part in + or -. Null and text have been dealt with before
// these ranks are used.
int AddRank(VKind k) {
  switch (k) {
    case VKind::kInt:
      return 1;
    case VKind::kDouble:
    case VKind::kDate:
      return 2;
    case VKind::kCurrency:
      return 3;
    case VKind::kDecimal:
      return 4;
    default:
      return 0;
  }
}

int MulRank(VKind k) {
  switch (k) {
    case VKind::kInt:
      return 1;
    case VKind::kCurrency:
      return 2;
    case VKind::kDouble:
    case VKind::kDate:
      return 3;
    case VKind::kDecimal:
      return 4;
    default:
      return 0;
  }
}

// A date result outside the fixed range of day numbers accepted here is reported as overflow, just
// like an infinite or NaN double.
EvalError FiniteOr(double d, Val* out, bool date) {
  if (!std::isfinite(d)) return EvalError::kOverflow;
  if (date) {
    if (d < -657434.0 || d >= 2958466.0) return EvalError::kOverflow;
    *out = Val::Date(d);
  } else {
    *out = Val::Double(d);
  }
  return EvalError::kNone;
}

// Both operands are converted to Decimal first, and a conversion error is returned as it is.
// Division by zero is caught before DecimalDivide, so a false from any Decimal call means
// overflow.
EvalError DecimalOp(Op op, const Val& a, const Val& b, Val* out) {
  Dec x, y, r;
  EvalError e = ToDecimal(a, &x);
  if (e == EvalError::kNone) e = ToDecimal(b, &y);
  if (e != EvalError::kNone) return e;
  bool ok = false;
  switch (op) {
    case Op::kAdd:
      ok = DecimalAdd(x, y, &r);
      break;
    case Op::kSub:
      ok = DecimalSubtract(x, y, &r);
      break;
    case Op::kMul:
      ok = DecimalMultiply(x, y, &r);
      break;
    case Op::kDiv:
      if (y.is_zero()) return EvalError::kDivisionByZero;
      ok = DecimalDivide(x, y, &r);
      break;
    default:
      return EvalError::kTypeMismatch;
  }
  if (!ok) return EvalError::kOverflow;
  *out = Val::Decimal(r);
  return EvalError::kNone;
}

// Currency arithmetic, exact through 128 bits, rounded half to even to four decimals.
EvalError CurrencyOp(Op op, const Val& a, const Val& b, Val* out) {
  int64_t x = 0, y = 0;
  EvalError e = ToCurrency(a, &x);
  if (e == EvalError::kNone) e = ToCurrency(b, &y);
  if (e != EvalError::kNone) return e;
  I128 r = 0;
  if (op == Op::kAdd) {
    r = static_cast<I128>(x) + y;
  } else if (op == Op::kSub) {
    r = static_cast<I128>(x) - y;
  } else {
    // A product of two values scaled by 10^4 carries eight decimals. Dividing by 10000 truncates
    // toward zero, and rem keeps p's sign. For example, 1.5 * 0.0001 gives p = 15000, q = 1, rem =
    // 5000; q is odd, so it rounds to 2, which is 0.0002.
    I128 p = static_cast<I128>(x) * y;
    I128 q = p / 10000, rem = p % 10000;
    if (rem > 5000 || (rem == 5000 && (q & 1))) ++q;
    if (rem < -5000 || (rem == -5000 && (q & 1))) --q;
    r = q;
  }
  // The 128-bit result is checked against the 64-bit range before it is stored.
  if (r > INT64_MAX || r < INT64_MIN) return EvalError::kOverflow;
  *out = Val::Currency(static_cast<int64_t>(r));
  return EvalError::kNone;
}

}  // namespace

// Null in either operand makes the result Null before any type rule applies, even for text + text.
EvalError Arithmetic(Op op, const Val& a0, const Val& b0, Val* out) {
  if (a0.is_null() || b0.is_null()) {
    *out = Val::Null();
    return EvalError::kNone;
  }
  if (op == Op::kAdd && IsText(a0) && IsText(b0)) {
    // The limit is in bytes of UTF-8 text, four per text unit at most.
    if (a0.s.size() + b0.s.size() > 4 * kMaxTextUnits) return EvalError::kTooLong;
    *out = Val::Text(a0.s);
    out->s += b0.s;
    return EvalError::kNone;
  }
  Val a = Numeric(a0), b = Numeric(b0);
  // Text in arithmetic is read as a number (or a date).
  double tmp = 0;
  // A text operand that cannot be read as a number stops the operation with its conversion error.
  if (IsText(a)) {
    EvalError e = ToDouble(a, &tmp);
    if (e != EvalError::kNone) return e;
    a = Val::Double(tmp);
  }
  if (IsText(b)) {
    EvalError e = ToDouble(b, &tmp);
    if (e != EvalError::kNone) return e;
    b = Val::Double(tmp);
  }
  switch (op) {
    case Op::kAdd:
    case Op::kSub: {
      // The result is a date when exactly one side is a date, or when adding with a date on the
      // left. For + that covers any date operand; for - a date minus a date gives a Double day
      // count.
      const bool date = (a.kind == VKind::kDate) != (b.kind == VKind::kDate) ||
                        (op == Op::kAdd && a.kind == VKind::kDate);
      int rank = std::max(AddRank(a.kind), AddRank(b.kind));
      if (a.kind == VKind::kDate || b.kind == VKind::kDate) rank = std::max(rank, 2);
      if (rank == 4) return DecimalOp(op, a, b, out);
      // Currency combined with a Date skips this path and uses double arithmetic, so the result is
      // still a Date.
      if (rank == 3 && !date) return CurrencyOp(op, a, b, out);
      // Long results are computed in 128 bits, and a result outside the 64-bit range falls through
      // to Double. For example, INT64_MAX + 1 becomes a Double.
      if (rank == 1) {
        I128 r = op == Op::kAdd ? static_cast<I128>(a.i) + b.i : static_cast<I128>(a.i) - b.i;
        if (r >= INT64_MIN && r <= INT64_MAX) {
          *out = Val::Int(static_cast<int64_t>(r));
          return EvalError::kNone;
        }
      }
      double x = 0, y = 0;
      ToDouble(a, &x);
      ToDouble(b, &y);
      return FiniteOr(op == Op::kAdd ? x + y : x - y, out, date);
    }
    case Op::kMul: {
      int rank = std::max(MulRank(a.kind), MulRank(b.kind));
      if (rank == 4) return DecimalOp(op, a, b, out);
      // For *, Currency ranks below Double, so Currency * Double gives a Double.
      if (rank == 2) return CurrencyOp(op, a, b, out);
      if (rank == 1) {
        I128 r = static_cast<I128>(a.i) * b.i;
        if (r >= INT64_MIN && r <= INT64_MAX) {
          *out = Val::Int(static_cast<int64_t>(r));
          return EvalError::kNone;
        }
      }
      double x = 0, y = 0;
      ToDouble(a, &x);
      ToDouble(b, &y);
      return FiniteOr(x * y, out, false);
    }
    case Op::kDiv: {
      // A Decimal operand makes / exact Decimal division. Anything else divides as doubles and
      // gives a Double.
      if (a.kind == VKind::kDecimal || b.kind == VKind::kDecimal) return DecimalOp(op, a, b, out);
      double x = 0, y = 0;
      ToDouble(a, &x);
      ToDouble(b, &y);
      if (y == 0) return EvalError::kDivisionByZero;
      return FiniteOr(x / y, out, false);
    }
    case Op::kIntDiv:
    case Op::kMod: {
      int64_t x = 0, y = 0;
      EvalError e = ToInt64(a, &x);
      if (e == EvalError::kNone) e = ToInt64(b, &y);
      if (e != EvalError::kNone) return e;
      if (y == 0) return EvalError::kDivisionByZero;
      if (x == INT64_MIN && y == -1) {
        if (op == Op::kMod) {
          *out = Val::Int(0);
          return EvalError::kNone;
        }
        return EvalError::kOverflow;
      }
      *out = Val::Int(op == Op::kIntDiv ? x / y : x % y);
      return EvalError::kNone;
    }
    case Op::kPow: {
      double x = 0, y = 0;
      ToDouble(a, &x);
      ToDouble(b, &y);
      // A negative base with a fractional exponent has no real result. Zero raised to a negative
      // power counts as division by zero.
      if (x < 0 && y != std::trunc(y)) return EvalError::kInvalidArgument;
      if (x == 0 && y < 0) return EvalError::kDivisionByZero;
      return FiniteOr(std::pow(x, y), out, false);
    }
    default:
      return EvalError::kTypeMismatch;
  }
}

// Decodes UTF-8 into UTF-16 units. A byte that starts no sequence, or a sequence cut short by the
// end of the text, becomes U+FFFD and consumes a single byte.
std::u16string ToUnits(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
           (s[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    // Code points above U+FFFF become surrogate pairs. For example, U+1F600 minus 0x10000 is
    // 0xF600, which gives 0xD83D and then 0xDE00.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      // Decoded values above U+10FFFF are replaced by U+FFFD.
      out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

std::string FromUnits(std::u16string_view u) {
  std::string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    uint32_t cp = u[i];
    // A high surrogate followed by a low one is combined into one code point. Any other surrogate,
    // left alone, becomes U+FFFD before encoding.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
        u[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

namespace {

// Access compares text without regard to case (Latin letters, including Latin-1's).
char16_t Fold(char16_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char16_t>(c + 32);
  // Latin-1 capitals from U+00C0 to U+00DE fold by adding 32, except U+00D7, which has no
  // lowercase partner.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

// Compares folded UTF-16 units one at a time, so "abc" and "ABD" give -1. When one text is a
// prefix of the other, the shorter sorts first.
int CompareText(std::string_view a, std::string_view b) {
  std::u16string x = ToUnits(a), y = ToUnits(b);
  size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t p = Fold(x[i]), q = Fold(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

template <typename T>
int Sign3(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// One element of a Like pattern at u[*p]: true when it matches c; *p moves past it.
bool MatchOne(std::u16string_view pat, size_t* p, char16_t c) {
  // '?' matches any unit and '#' matches any ASCII digit. "[…]" matches a set, and a leading '!'
  // negates it. A '[' with no closing ']' matches only itself.
  char16_t pc = pat[*p];
  if (pc == '?') {
    ++*p;
    return true;
  }
  if (pc == '#') {
    ++*p;
    return c >= '0' && c <= '9';
  }
  if (pc == '[') {
    size_t end = pat.find(']', *p + 1);
    if (end == std::u16string_view::npos) {
      ++*p;
      return Fold(c) == Fold(pc);
    }
    std::u16string_view set = pat.substr(*p + 1, end - *p - 1);
    *p = end + 1;
    bool negate = !set.empty() && set[0] == '!';
    if (negate) set.remove_prefix(1);
    bool in = false;
    for (size_t k = 0; k < set.size(); ++k) {
      // A range needs a unit on both sides of the hyphen, so a trailing hyphen, as in "[a-]", is
      // matched as itself.
      if (k + 2 < set.size() && set[k + 1] == '-') {
        if (Fold(c) >= Fold(set[k]) && Fold(c) <= Fold(set[k + 2])) in = true;
        k += 2;
      } else if (Fold(c) == Fold(set[k])) {
        in = true;
      }
    }
    return in != negate;
  }
  ++*p;
  return Fold(c) == Fold(pc);
}

}  // namespace

bool LikeMatch(std::string_view text, std::string_view pattern) {
  // Wildcard matching with one resumption point per '*': time linear in text x pattern.
  std::u16string t = ToUnits(text), pat = ToUnits(pattern);
  size_t ti = 0, pi = 0;
  size_t star_p = std::u16string::npos, star_t = 0;
  while (ti < t.size()) {
    // Each '*' records where the pattern resumes and where in the text to retry. A later '*'
    // replaces the earlier resumption point.
    if (pi < pat.size() && pat[pi] == '*') {
      star_p = ++pi;
      star_t = ti;
      continue;
    }
    size_t next = pi;
    if (pi < pat.size() && MatchOne(pat, &next, t[ti])) {
      pi = next;
      ++ti;
      continue;
    }
    // On a mismatch, the pattern goes back to just after the last '*', and that '*' absorbs one
    // more text unit. For example, "abcd" Like "a*d" retries at b, then c, and matches when it
    // reaches d.
    if (star_p == std::u16string::npos) return false;
    pi = star_p;
    ti = ++star_t;
  }
  while (pi < pat.size() && pat[pi] == '*') ++pi;
  return pi == pat.size();
}

// Two texts compare without regard to case. Text against a date is parsed as a date, and text
// against anything else is parsed as a number; text that cannot be read that way is a type
// mismatch.
EvalError CompareValues(const Val& a0, const Val& b0, int* result) {
  if (IsText(a0) && IsText(b0)) {
    *result = CompareText(a0.s, b0.s);
    return EvalError::kNone;
  }
  Val a = Numeric(a0), b = Numeric(b0);
  double tmp = 0;
  if (IsText(a)) {
    EvalError e = b.kind == VKind::kDate ? ToDate(a, &tmp) : ToDouble(a, &tmp);
    if (e != EvalError::kNone) return EvalError::kTypeMismatch;
    a = Val::Double(tmp);
  }
  if (IsText(b)) {
    EvalError e = a.kind == VKind::kDate ? ToDate(b, &tmp) : ToDouble(b, &tmp);
    if (e != EvalError::kNone) return EvalError::kTypeMismatch;
    b = Val::Double(tmp);
  }
  if (a.kind == VKind::kDecimal || b.kind == VKind::kDecimal) {
    Dec x, y;
    // If either side cannot become a Decimal, for example a Double beyond Decimal range, both are
    // compared as doubles instead.
    if (ToDecimal(a, &x) != EvalError::kNone || ToDecimal(b, &y) != EvalError::kNone) {
      double p = 0, q = 0;
      ToDouble(a, &p);
      ToDouble(b, &q);
      *result = Sign3(p, q);
      return EvalError::kNone;
    }
    *result = DecimalCompare(x, y);
    return EvalError::kNone;
  }
  if (a.kind == VKind::kInt && b.kind == VKind::kInt) {
    *result = Sign3(a.i, b.i);
    return EvalError::kNone;
  }
  // Currency compares exactly as scaled integers when both sides convert, and otherwise falls back
  // to doubles.
  if (a.kind == VKind::kCurrency || b.kind == VKind::kCurrency) {
    int64_t x = 0, y = 0;
    if (ToCurrency(a, &x) == EvalError::kNone && ToCurrency(b, &y) == EvalError::kNone) {
      *result = Sign3(x, y);
      return EvalError::kNone;
    }
  }
  double x = 0, y = 0;
  ToDouble(a, &x);
  ToDouble(b, &y);
  *result = Sign3(x, y);
  return EvalError::kNone;
}

// Walks the expression's node array recursively from the root index. Operands and function
// arguments are found by index, and column nodes read the given row.
class Evaluator {
 public:
  Evaluator(const Expression& e, std::span<const Val> row) : e_(e), row_(row) {}

  EvalError Eval(int index, Val* out) const {
    const Expression::Node& n = e_.nodes_[index];
    switch (n.op) {
      case Op::kConst:
        *out = n.value;
        return EvalError::kNone;
      case Op::kColumn:
        // A column index outside the row reads as Null instead of failing.
        if (n.column < 0 || static_cast<size_t>(n.column) >= row_.size()) {
          *out = Val::Null();
        } else {
          *out = row_[n.column];
        }
        return EvalError::kNone;
      case Op::kNeg:
        return Negate(n, out);
      case Op::kNot:
        return Not(n, out);
      case Op::kAdd:
      case Op::kSub:
      case Op::kMul:
      case Op::kDiv:
      case Op::kIntDiv:
      case Op::kMod:
      case Op::kPow: {
        Val a, b;
        // The left operand's error stops evaluation before the right operand is evaluated.
        EvalError e = Eval(n.a, &a);
        if (e == EvalError::kNone) e = Eval(n.b, &b);
        if (e != EvalError::kNone) return e;
        return Arithmetic(n.op, a, b, out);
      }
      case Op::kConcat: {
        Val a, b;
        EvalError e = Eval(n.a, &a);
        if (e == EvalError::kNone) e = Eval(n.b, &b);
        if (e != EvalError::kNone) return e;
        // Concatenation is Null only when both sides are Null. With one Null side, that side goes
        // through ToText.
        if (a.is_null() && b.is_null()) {
          *out = Val::Null();
          return EvalError::kNone;
        }
        std::string s = IsText(a) ? std::move(a.s) : ToText(a);
        if (IsText(b)) {
          s += b.s;
        } else {
          s += ToText(b);
        }
        if (s.size() > 4 * kMaxTextUnits) return EvalError::kTooLong;
        out->kind = VKind::kText;
        out->s = std::move(s);
        return EvalError::kNone;
      }
      case Op::kEq:
      case Op::kNe:
      case Op::kLt:
      case Op::kLe:
      case Op::kGt:
      case Op::kGe:
        return Comparison(n, out);
      case Op::kLike: {
        Val a, b;
        EvalError e = Eval(n.a, &a);
        if (e == EvalError::kNone) e = Eval(n.b, &b);
        if (e != EvalError::kNone) return e;
        if (a.is_null() || b.is_null()) {
          *out = Val::Null();
          return EvalError::kNone;
        }
        *out = Val::Bool(LikeMatch(ToText(a), ToText(b)));
        return EvalError::kNone;
      }
      case Op::kIsNull: {
        Val a;
        EvalError e = Eval(n.a, &a);
        if (e != EvalError::kNone) return e;
        *out = Val::Bool(a.is_null() != n.negate);
        return EvalError::kNone;
      }
      case Op::kBetween:
        return Between(n, out);
      case Op::kIn:
        return In(n, out);
      case Op::kAnd:
      case Op::kOr:
      case Op::kXor:
        return Logical(n, out);
      case Op::kCall: {
        // Args evaluates argument k only when the function calls Get(k), so a function evaluates
        // just the arguments it asks for, in its own order.
        Args args(*this, n);
        return CallFunction(n.func, args, out);
      }
    }
    return EvalError::kTypeMismatch;
  }

 private:
  class Args : public ArgSource {
   public:
    Args(const Evaluator& ev, const Expression::Node& n) : ev_(ev), n_(n) {}
    int count() const override { return n_.count; }
    EvalError Get(int k, Val* out) const override {
      return ev_.Eval(ev_.e_.args_[n_.first + k], out);
    }

   private:
    const Evaluator& ev_;
    const Expression::Node& n_;
  };

  EvalError Negate(const Expression::Node& n, Val* out) const {
    Val a;
    EvalError e = Eval(n.a, &a);
    if (e != EvalError::kNone) return e;
    a = Numeric(a);
    switch (a.kind) {
      case VKind::kNull:
        *out = Val::Null();
        return EvalError::kNone;
      case VKind::kInt:
        // Negating INT64_MIN would not fit in 64 bits, so it is reported as overflow.
        if (a.i == INT64_MIN) return EvalError::kOverflow;
        *out = Val::Int(-a.i);
        return EvalError::kNone;
      case VKind::kCurrency:
        if (a.i == INT64_MIN) return EvalError::kOverflow;
        *out = Val::Currency(-a.i);
        return EvalError::kNone;
      case VKind::kDecimal:
        *out = a;
        // Flipping the sign of a Decimal zero leaves it positive.
        out->dec.negative = !a.dec.negative && !a.dec.is_zero();
        return EvalError::kNone;
      case VKind::kDate:
        return FiniteOr(-a.d, out, true);
      default: {
        double d = 0;
        e = ToDouble(a, &d);
        if (e != EvalError::kNone) return e;
        *out = Val::Double(-d);
        return EvalError::kNone;
      }
    }
  }

  EvalError Not(const Expression::Node& n, Val* out) const {
    Val a;
    EvalError e = Eval(n.a, &a);
    if (e != EvalError::kNone) return e;
    if (a.is_null()) {
      *out = Val::Null();
    } else if (a.kind == VKind::kBool) {
      *out = Val::Bool(!a.b);
    } else {
      int64_t i = 0;
      e = ToInt64(a, &i);
      if (e != EvalError::kNone) return e;
      *out = Val::Int(~i);
    }
    return EvalError::kNone;
  }

  EvalError Comparison(const Expression::Node& n, Val* out) const {
    Val a, b;
    EvalError e = Eval(n.a, &a);
    if (e == EvalError::kNone) e = Eval(n.b, &b);
    if (e != EvalError::kNone) return e;
    if (a.is_null() || b.is_null()) {
      *out = Val::Null();
      return EvalError::kNone;
    }
    int c = 0;
    e = CompareValues(a, b, &c);
    if (e != EvalError::kNone) return e;
    bool r = false;
    switch (n.op) {
      case Op::kEq:
        r = c == 0;
        break;
      case Op::kNe:
        r = c != 0;
        break;
      case Op::kLt:
        r = c < 0;
        break;
      case Op::kLe:
        r = c <= 0;
        break;
      case Op::kGt:
        r = c > 0;
        break;
      default:
        // The default case handles Op::kGe, the last comparison operator.
        r = c >= 0;
        break;
    }
    *out = Val::Bool(r);
    return EvalError::kNone;
  }

  EvalError Between(const Expression::Node& n, Val* out) const {
    Val a, low, high;
    EvalError e = Eval(n.a, &a);
    if (e == EvalError::kNone) e = Eval(e_.args_[n.first], &low);
    if (e == EvalError::kNone) e = Eval(e_.args_[n.first + 1], &high);
    if (e != EvalError::kNone) return e;
    if (a.is_null() || low.is_null() || high.is_null()) {
      *out = Val::Null();
      return EvalError::kNone;
    }
    int c1 = 0, c2 = 0;
    e = CompareValues(a, low, &c1);
    if (e == EvalError::kNone) e = CompareValues(a, high, &c2);
    if (e != EvalError::kNone) return e;
    *out = Val::Bool(c1 >= 0 && c2 <= 0);
    return EvalError::kNone;
  }

  EvalError In(const Expression::Node& n, Val* out) const {
    Val a;
    EvalError e = Eval(n.a, &a);
    if (e != EvalError::kNone) return e;
    if (a.is_null()) {
      *out = Val::Null();
      return EvalError::kNone;
    }
    // A Null item cannot match, but if nothing matches the result is Null instead of False. For
    // example, 3 In (1, Null) gives Null, while 1 In (1, Null) gives True.
    bool saw_null = false;
    for (int k = 0; k < n.count; ++k) {
      Val item;
      e = Eval(e_.args_[n.first + k], &item);
      if (e != EvalError::kNone) return e;
      if (item.is_null()) {
        saw_null = true;
        continue;
      }
      int c = 0;
      // An item that cannot be compared with the value counts as no match instead of an error.
      if (CompareValues(a, item, &c) == EvalError::kNone && c == 0) {
        *out = Val::Bool(true);
        return EvalError::kNone;
      }
    }
    *out = saw_null ? Val::Null() : Val::Bool(false);
    return EvalError::kNone;
  }

  // Yes/No operands combine as truth values (with Null as "unknown"); numbers bit by bit.
  EvalError Logical(const Expression::Node& n, Val* out) const {
    Val a, b;
    EvalError e = Eval(n.a, &a);
    if (e == EvalError::kNone) e = Eval(n.b, &b);
    if (e != EvalError::kNone) return e;
    auto as_int = [](const Val& v, int64_t* i) -> EvalError {
      if (v.kind == VKind::kBool) {
        *i = v.b ? -1 : 0;
        return EvalError::kNone;
      }
      return ToInt64(v, i);
    };
    // The result is Yes/No only when neither side is a number. A number on either side makes the
    // result a Long bit pattern.
    const bool logical =
        (a.is_null() || a.kind == VKind::kBool) && (b.is_null() || b.kind == VKind::kBool);
    int64_t x = 0, y = 0;
    // Both operands are converted before Null is checked, so an unconvertible operand is an error
    // even when the other side is Null.
    if (!a.is_null() && (e = as_int(a, &x)) != EvalError::kNone) return e;
    if (!b.is_null() && (e = as_int(b, &y)) != EvalError::kNone) return e;
    auto make = [&](int64_t v) { *out = logical ? Val::Bool(v != 0) : Val::Int(v); };
    if (a.is_null() || b.is_null()) {
      const bool a_null = a.is_null();
      const int64_t other = a_null ? y : x;
      const bool other_null = a.is_null() && b.is_null();
      // A known operand decides the result despite Null only when it does so alone. For example,
      // Null And False gives False and Null Or True gives True, while Null Or 5 and any Xor with
      // Null give Null.
      if (!other_null && n.op == Op::kAnd && other == 0) {
        make(0);
      } else if (!other_null && n.op == Op::kOr && other == -1) {
        make(-1);
      } else {
        *out = Val::Null();
      }
      return EvalError::kNone;
    }
    make(n.op == Op::kAnd ? (x & y) : n.op == Op::kOr ? (x | y) : (x ^ y));
    return EvalError::kNone;
  }

  const Expression& e_;
  std::span<const Val> row_;
};

EvalError Expression::Evaluate(std::span<const Val> row, Val* out) const {
  // An expression with no root evaluates to Null for every row.
  if (root_ < 0) {
    *out = Val::Null();
    return EvalError::kNone;
  }
  return Evaluator(*this, row).Eval(root_, out);
}

}  // namespace jet::expr

// Copyright 2026 Harrowfen. All rights reserved.
//
// The compiled form of an expression: a tree of nodes in one vector, children by index.

#ifndef TABLOQUILL_JET_EXPR_NODE_H_
#define TABLOQUILL_JET_EXPR_NODE_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "expr/expression.h"

namespace jet::expr {

enum class Expression::Op : uint8_t {
  kConst,
  kColumn,
  kNeg,
  kNot,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kIntDiv,
  kMod,
  kPow,
  kConcat,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kLike,
  kIsNull,
  kBetween,  // a between args[first], args[first + 1]
  kIn,       // a in args[first .. first + count)
  kAnd,
  kOr,
  kXor,
  kCall,
};

enum class Func : uint8_t {
  kIIf,
  kNz,
  kIsNull,
  kLen,
  kLeft,
  kRight,
  kMid,
  kTrim,
  kLTrim,
  kRTrim,
  kUCase,
  kLCase,
  kInStr,
  kReplace,
  kSpace,
  kString,
  kAbs,
  kInt,
  kFix,
  kRound,
  kSgn,
  kSqr,
  kCBool,
  kCByte,
  kCCur,
  kCDate,
  kCDbl,
  kCDec,
  kCInt,
  kCLng,
  kCSng,
  kCStr,
  kCVar,
  kYear,
  kMonth,
  kDay,
  kHour,
  kMinute,
  kSecond,
  kWeekday,
  kDateSerial,
  kTimeSerial,
  kDateAdd,
  kDateDiff,
  kDatePart,
  kFormat,
  kDate,  // Date(), Now() and Time(): the clock, for default values only
  kNow,
  kTime,
};

struct Expression::Node {
  Op op = Op::kConst;
  Func func = Func::kIIf;
  bool negate = false;  // Not Like, Is Not Null, Not Between, Not In
  int a = -1;
  int b = -1;
  int first = 0;  // kCall, kBetween, kIn: where the arguments start in args_
  int count = 0;
  int column = -1;
  Val value;  // kConst
};

// Looks a function name up (case-insensitive); false when the engine does not know it.
bool FindFunction(std::string_view name, Func* func, int* min_args, int* max_args);

// Evaluates a call whose arguments are given lazily: arg(k, &v) evaluates argument k.
class ArgSource {
 public:
  virtual ~ArgSource() = default;
  virtual int count() const = 0;
  virtual EvalError Get(int k, Val* out) const = 0;
};
EvalError CallFunction(Func func, const ArgSource& args, Val* out);

// Operators shared by the evaluator and the functions.
EvalError Arithmetic(Expression::Op op, const Val& a, const Val& b, Val* out);
// -1, 0, 1; kNone unless the values cannot be compared. Neither may be Null.
EvalError CompareValues(const Val& a, const Val& b, int* result);
bool LikeMatch(std::string_view text, std::string_view pattern);

// Text as UTF-16 units and back, for the functions that count characters as Access does.
std::u16string ToUnits(std::string_view utf8);
std::string FromUnits(std::u16string_view units);

inline constexpr size_t kMaxTextUnits = 1000000;

}  // namespace jet::expr

#endif  // TABLOQUILL_JET_EXPR_NODE_H_

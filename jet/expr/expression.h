// Copyright 2026 Harrowfen. All rights reserved.
//
// Expression: the part of Access's expression language that calculated columns, default
// values and validation rules use, compiled once and evaluated per row.
//
//   jet::expr::Expression e;
//   Status s = jet::expr::Expression::Compile("[Salary] / 12", lookup, {}, &e);
//   jet::expr::Val result;
//   jet::expr::EvalError err = e.Evaluate(row, &result);   // row: a Val per column
//
// Literals (numbers, "text", 'text', #dates#, True, False, Null), [column] references,
// & + - * / \ Mod ^, the comparisons, Like, Is [Not] Null, Between, In, Not, And, Or, Xor and
// the common deterministic functions (see functions.cc). Null and type coercion follow
// Access: arithmetic and comparisons with Null give Null, & treats Null as "", text
// compares without regard to case. Anything else is refused when compiling, naming it.

#ifndef TABLOQUILL_JET_EXPR_EXPRESSION_H_
#define TABLOQUILL_JET_EXPR_EXPRESSION_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expr/val.h"
#include "jet/status.h"

namespace jet::expr {

// The index of the column called name (case-insensitive), or -1 when there is none.
using ColumnLookup = std::function<int(std::string_view name)>;

struct CompileOptions {
  // A validation rule of a column: a rule that starts with an operator ("> 0",
  // "Between 1 And 9", "Is Not Null", "In ('A','B')") compares this column's value.
  int subject_column = -1;
};

// Functions the evaluator knows; see functions.cc.
enum class Func : uint8_t;

class Expression {
 public:
  Expression();
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  // Errors: Syntax (not an expression), NotSupported (outside the subset, named),
  // NotFound (a column the table does not have).
  static Status Compile(std::string_view text, const ColumnLookup& lookup,
                        const CompileOptions& options, Expression* out);

  // Evaluates over a row given as one value per column. kNone on success.
  EvalError Evaluate(std::span<const Val> row, Val* out) const;

  // The columns the expression reads, each once.
  const std::vector<int>& columns() const { return columns_; }
  const std::string& text() const { return text_; }

  enum class Op : uint8_t;
  struct Node;

 private:
  friend class Parser;
  friend class Evaluator;
  std::vector<Node> nodes_;
  std::vector<int> args_;
  std::vector<int> columns_;
  std::string text_;
  int root_ = -1;
};

// The message for an evaluation error in a column: "The value of the calculated column
// 'X' cannot be computed (division by zero)."
std::string EvalErrorMessage(EvalError e, std::string_view what);

}  // namespace jet::expr

#endif  // TABLOQUILL_JET_EXPR_EXPRESSION_H_

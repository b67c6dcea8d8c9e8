// Copyright 2026 Harrowfen. All rights reserved.
//
// RowRules: what Access computes and enforces on an insert from a table's design
// properties, after the caller's values were converted to their columns' types:
//   1. calculated columns, each computed from its expression in dependency order (a
//      calculated column may use another), converted to its result type;
//   2. "allow zero length": an empty text in a column whose property forbids it is refused;
//   3. each column's validation rule, then the table's, refused with the stored
//      validation text (or a message naming the rule when there is none).
// Expressions are compiled once per table definition; one that uses what the engine does
// not compute refuses every row, naming the column and what it uses.

#ifndef TABLOQUILL_JET_WRITE_ROW_RULES_H_
#define TABLOQUILL_JET_WRITE_ROW_RULES_H_

#include <memory>
#include <string>
#include <vector>

#include "expr/expression.h"
#include "jet/status.h"
#include "jet/table.h"
#include "jet/value.h"

namespace jet::write {

class RowRules {
 public:
  explicit RowRules(const TableDef& def);
  ~RowRules();

  // False when the table has nothing to compute or check.
  bool active() const { return active_; }

  // Computes the calculated columns of `values` (converted, one per column; their own
  // entries are replaced, pointing into *storage) and checks the rules.
  Status Apply(std::vector<Value>* values, std::vector<std::string>* storage);

 private:
  struct Rule {
    int column = -1;  // -1: the table's rule
    std::string rule_text;
    std::string message;  // validation text
    expr::Expression expression;
    Status compiled;
  };
  struct Calculated {
    int column = -1;
    expr::Expression expression;
    Status compiled;
  };

  Status ComputeColumn(const Calculated& calc, std::vector<Value>* values,
                       std::vector<std::string>* storage);

  const TableDef& def_;
  bool active_ = false;
  Status order_;                        // a cycle among calculated columns
  std::vector<Calculated> calculated_;  // in dependency order
  std::vector<Rule> rules_;             // columns' rules in column order, then the table's
  std::vector<expr::Val> row_;          // the row as the evaluator sees it
};

// A stored value as the evaluator sees it, and an evaluator result as a value of the
// column's type (its text kept in *storage). The latter fails with the reason.
expr::Val ToVal(const ColumnDef& col, const Value& v);
expr::EvalError FromVal(const ColumnDef& col, const expr::Val& v, std::string* storage, Value* out);

}  // namespace jet::write

#endif  // TABLOQUILL_JET_WRITE_ROW_RULES_H_

// Copyright 2026 Harrowfen. All rights reserved.

#include "exec/defaults.h"

#include "core/calculated.h"
#include "expr/expression.h"

namespace jet {

// listed and *row need one entry per column. *texts is reset to one empty string per column and
// filled only where a default was applied.
Status ApplyDefaults(const TableDef& table, const std::vector<bool>& listed,
                     std::vector<Value>* row, std::vector<std::string>* texts) {
  texts->assign(table.columns.size(), std::string());
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDef& c = table.columns[i];
    // Columns the statement gave, columns without a default and calculated columns are left alone.
    if (listed[i] || c.default_value.empty() || IsCalculated(c)) continue;
    std::string_view text = c.default_value;
    if (!text.empty() && text[0] == '=') text.remove_prefix(1);  // "=0" as Access allows
    expr::Expression e;
    // The resolver returns -1 for every name and Evaluate gets an empty input, so the default is
    // computed with no row at hand.
    auto no_columns = [](std::string_view) { return -1; };
    Status s = expr::Expression::Compile(text, no_columns, {}, &e);
    if (!s.ok()) {
      return Status(s.code(), s.number(),
                    "The default value of column '" + c.name + "' of table '" + table.name +
                        "' cannot be computed: " + s.message());
    }
    expr::Val v;
    expr::EvalError err = e.Evaluate({}, &v);
    if (err != expr::EvalError::kNone) {
      return Status::InvalidArgument(expr::EvalErrorMessage(
          err, "The default value of column '" + c.name + "' of table '" + table.name + "'"));
    }
    // A null default leaves the slot as the caller set it.
    if (v.is_null()) continue;
    (*texts)[i] = expr::ToText(v);
    (*row)[i] = Value::Bytes(ValueKind::kText, (*texts)[i]);
  }
  return Status::OK();
}

}  // namespace jet

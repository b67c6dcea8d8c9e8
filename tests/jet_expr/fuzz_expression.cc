// Copyright 2026 Harrowfen. All rights reserved.
//
// libFuzzer entry point for the expression language (target jet_expr_fuzz, built with
// clang and -DTQ_EXPR_FUZZ=ON). The input's first line describes a row of four columns A..D,
// one character per column choosing its value; the rest is the expression. Any input must
// compile or be refused with a message, and a compiled expression must give a value or an
// evaluation error, never a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "expr/expression.h"

namespace {

using jet::expr::Val;

Val Pick(char c) {
  switch (static_cast<unsigned char>(c) % 12) {
    case 0:
      return Val::Null();
    case 1:
      return Val::Bool(true);
    case 2:
      return Val::Int(-7);
    case 3:
      return Val::Int(2147483647);
    case 4:
      return Val::Currency(123456789);
    case 5:
      return Val::Double(0.1);
    case 6: {
      jet::expr::Dec d;
      d.scale = 28;
      d.magnitude = (jet::expr::U128{1} << 96) - 1;
      return Val::Decimal(d);
    }
    case 7:
      return Val::Date(44361.53125);
    case 8:
      return Val::Text("");
    case 9:
      return Val::Text("12.5");
    case 10:
      return Val::Text("Smith, John \xC3\xA9");
    default:
      return Val::Date(-657434.0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<Val> row(4);
  size_t nl = in.find('\n');
  std::string_view head = nl == std::string_view::npos ? std::string_view() : in.substr(0, nl);
  for (size_t k = 0; k < row.size() && k < head.size(); ++k) row[k] = Pick(head[k]);
  std::string_view text = nl == std::string_view::npos ? in : in.substr(nl + 1);

  auto lookup = [](std::string_view name) -> int {
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'D') return name[0] - 'A';
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'd') return name[0] - 'a';
    return -1;
  };
  jet::expr::CompileOptions options;
  if (!head.empty() && head[0] == '!') options.subject_column = 0;
  jet::expr::Expression e;
  jet::Status s = jet::expr::Expression::Compile(text, lookup, options, &e);
  if (!s.ok()) {
    if (s.message().empty()) std::abort();
    return 0;
  }
  Val out;
  jet::expr::EvalError err = e.Evaluate(row, &out);
  if (err == jet::expr::EvalError::kNone) {
    (void)jet::expr::ToText(out);
  } else if (jet::expr::EvalErrorMessage(err, "x").empty()) {
    std::abort();
  }
  return 0;
}

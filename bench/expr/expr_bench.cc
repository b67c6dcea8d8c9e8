// Copyright 2026 Harrowfen. All rights reserved.
//
// How many evaluations per second the expression evaluator makes, over rows whose values
// change from one evaluation to the next: a three-operator arithmetic expression (the
// figure to watch), a three-operator text expression and a function call. Prints the
// figures; asserts nothing.
//
// Usage: expr_bench [seconds per expression]   (default 2)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "expr/expression.h"

namespace {

using jet::expr::Val;

int Lookup(std::string_view name) {
  if (name == "Qty") return 0;
  if (name == "Price") return 1;
  if (name == "Discount") return 2;
  if (name == "LastName") return 3;
  if (name == "FirstName") return 4;
  return -1;
}

void Measure(const char* text, double seconds) {
  jet::expr::Expression e;
  jet::Status s = jet::expr::Expression::Compile(text, Lookup, {}, &e);
  if (!s.ok()) {
    std::printf("%s: %s\n", text, s.ToString().c_str());
    std::exit(1);
  }
  // A few hundred distinct rows, cycled, so the values are not constants.
  std::vector<std::vector<Val>> rows;
  for (int i = 0; i < 256; ++i) {
    rows.push_back({Val::Int(i % 17 + 1), Val::Double(2.5 + i), Val::Int(i % 5),
                    Val::Text(i % 2 ? "Wayne" : "Simpson"), Val::Text(i % 3 ? "Bruce" : "Bart")});
  }
  Val out;
  long long n = 0, errors = 0;
  double checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> elapsed{};
  do {
    for (int k = 0; k < 4096; ++k) {
      if (e.Evaluate(rows[n & 255], &out) != jet::expr::EvalError::kNone) ++errors;
      checksum += out.kind == jet::expr::VKind::kDouble ? out.d : static_cast<double>(out.s.size());
      ++n;
    }
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed.count() < seconds);
  std::printf("%-45s %12.0f evaluations/s  (%lld in %.2f s, %lld errors, checksum %.0f)\n", text,
              static_cast<double>(n) / elapsed.count(), n, elapsed.count(), errors, checksum);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  Measure("[Qty] * [Price] - [Discount] / 100", seconds);
  Measure("[LastName] & \", \" & [FirstName]", seconds);
  Measure("IIf([Qty] > 10, Left([LastName], 3), UCase([FirstName]))", seconds);
  return 0;
}

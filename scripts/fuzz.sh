#!/usr/bin/env bash
# Builds one fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs it.
#   scripts/fuzz.sh reader|sql|text|expr [SECONDS] [more libFuzzer flags...]
# The corpus grows in build-fuzz/corpus-NAME, starting from the target's seeds; an input
# that fails is written to build-fuzz/crash-* (or leak-*, timeout-*, oom-*). Once fixed,
# copy it into the target's fuzz/regressions folder: the NAME_inputs test runs it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: scripts/fuzz.sh reader|sql|text|expr [SECONDS] [flags...]}
seconds=${2:-600}
shift $(($# < 2 ? $# : 2))

case "$name" in
  reader)  # whole database files: up to a few dozen 4 KB pages
    target=jet_reader_fuzz folder=tests/jet/fuzz
    flags=(-dict=tests/jet/fuzz/reader.dict -max_len=131072 -malloc_limit_mb=512) ;;
  sql)
    target=jet_sql_fuzz folder=tests/jet_sql/fuzz
    flags=(-dict=tests/jet_sql/fuzz/sql.dict -max_len=4096) ;;
  text)
    target=import_text_fuzz folder=tests/import/fuzz
    flags=(-max_len=4096) ;;
  expr)  # a line choosing a row's values, then an expression
    target=jet_expr_fuzz folder=tests/jet_expr/fuzz
    flags=(-dict=tests/jet_expr/fuzz/expr.dict -max_len=2048) ;;
  *) echo "unknown target: $name" >&2; exit 2 ;;
esac

cmake -S . -B build-fuzz -G Ninja -DTQ_WERROR=ON -DTQ_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTQ_SQL_FUZZ=ON -DTQ_IMPORT_FUZZ=ON -DTQ_JET_FUZZ=ON -DTQ_EXPR_FUZZ=ON >/dev/null
cmake --build build-fuzz --target "$target"

corpus=build-fuzz/corpus-$name
mkdir -p "$corpus"
cp -n "$folder"/seeds/* "$corpus"/
if [ -d "$folder"/regressions ]; then cp -n "$folder"/regressions/* "$corpus"/; fi
exec build-fuzz/bin/"$target" "${flags[@]}" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build-fuzz/ "$@" "$corpus"

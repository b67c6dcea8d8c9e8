#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF >/dev/null
cmake --build build
# What an installer does: the shipped sample files become the ones "Load Sample/Example Files"
# offers (stored, scrambled, as the "Snapshot" setting).
./build/bin/tq_scramble --store "$PWD"/build/bin/Samples/*.txt >/dev/null ||
  echo "start: the sample file list could not be stored; Load Sample/Example Files stays empty" >&2
exec ./build/bin/tabloquill "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the program and makes its Debian package in build/
# (install it with `sudo apt install ./build/tabloquill_*.deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF >/dev/null
cmake --build build
(cd build && cpack -G DEB)

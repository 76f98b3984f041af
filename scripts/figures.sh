#!/usr/bin/env bash
# Builds the optimised program and runs every benchmark in one go; the lines after each
# table give the figures as ratios, the program beside its yardstick measured in the same run.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
scripts/install-deps.sh --tests
cmake --preset default >/dev/null
cmake --build --preset default
scripts/benchmarks.sh build/default "$@"

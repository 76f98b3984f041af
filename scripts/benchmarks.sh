#!/usr/bin/env bash
# Runs every benchmark of a build directory in turn; fails when one fails or reports an
# error (a benchmark that checks its own result skips with "ERROR OCCURRED").
#   scripts/benchmarks.sh BUILD_DIR [benchmark options]
set -euo pipefail
build=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for b in "$build"/bench/bench_*; do
  echo "== $(basename "$b")"
  "$b" "$@" | tee "$log"
  if grep -q 'ERROR OCCURRED' "$log"; then
    echo "benchmarks.sh: $(basename "$b") reported an error" >&2
    exit 1
  fi
done

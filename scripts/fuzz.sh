#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for a bounded time, each on a fresh copy of its seed
# corpus (the seeds in fuzz/corpus stay as they are). Exits non-zero when any target finds
# a crash, a sanitizer report, a leak or a hang; the input that did it is kept under
# build/fuzz/findings/<target>/.
#   scripts/fuzz.sh [SECONDS]   seconds per target, 60 by default
# Build first: cmake --preset fuzz && cmake --build --preset fuzz
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
bin="$src/build/fuzz/fuzz"
out="$src/build/fuzz/findings"

shopt -s nullglob
targets=("$bin"/*_fuzzer)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets in $bin; build them with cmake --build --preset fuzz" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$work/$name"
  mkdir -p "$corpus" "$out/$name"
  [ -d "$src/fuzz/corpus/$name" ] && cp "$src/fuzz/corpus/$name"/* "$corpus"/
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
           -artifact_prefix="$out/$name/")
  [ -f "$src/fuzz/$name.dict" ] && options+=(-dict="$src/fuzz/$name.dict")
  echo "== $name, ${seconds} s"
  "$target" "${options[@]}" "$corpus" >"$work/$name.log" 2>&1
  status=$?
  grep -E '^stat::number_of_executed_units' "$work/$name.log" |
    sed "s/^stat::number_of_executed_units: */   executions: /"
  if [ $status -ne 0 ]; then
    failed+=("$name")
    grep -E -A20 'ERROR|runtime error|Test unit written' "$work/$name.log" | head -60
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz.sh: findings in: ${failed[*]} (inputs under $out)" >&2
  exit 1
fi
echo "fuzz.sh: no findings"

#!/usr/bin/env bash
# Installs what is missing, builds ZETL and runs every test: the normal build with
# warnings as errors, the Debian package, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time (FUZZ_SECONDS, 60 by
# default).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
scripts/install-deps.sh --tests
# The number format follows the operator's decimal separator; a Czech locale shows the comma.
locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$' || scripts/make-czech-locale.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Every C++ file as .clang-format lays it out.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

# Every benchmark once, with the shortest setting, so none of them rots.
scripts/benchmarks.sh build/ci --benchmark_min_time=0.001 >/dev/null

# The Debian package: lintian, every file in place, the programs run from an unpacked copy.
scripts/check-package.sh

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

if [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
fi

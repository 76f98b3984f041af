#!/usr/bin/env bash
# Installs what is missing, builds ZETL (the program alone, without tests or benchmarks) and
# starts it in the current directory.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/install-deps.sh"
cmake -S "$src" --preset app >/dev/null
cmake --build "$src/build/app" --target zetl zetl-sim
exec "$src/build/app/app/zetl"

#!/usr/bin/env bash
# Installs what is missing, builds ZETL and starts it in the current directory.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/install-deps.sh"
cmake -S "$src" --preset default >/dev/null
cmake --build "$src/build/default" --target zetl zetl-sim
exec "$src/build/default/app/zetl"

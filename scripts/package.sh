#!/usr/bin/env bash
# Builds the Debian package zetl_<version>_<arch>.deb from an optimised build with Debian's
# hardening flags and checks it with lintian, where any error or warning fails. Progress goes
# to standard error; standard output is the path of the package alone, for
# deb=$(scripts/package.sh).
set -euo pipefail
exec 3>&1 1>&2
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
scripts/install-deps.sh --tests

# The flags Debian builds its own packages with: hardening, and source paths relative to
# the tree so the binaries do not depend on where it was built.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build --preset package -j "$(nproc)"

build=build/package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/zetl_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
cpack --preset package
[ -f "$deb" ] || { echo "package.sh: CPack made no $deb" >&2; exit 1; }

lintian --fail-on error,warning --display-info "$deb"
echo "$src/$deb" >&3

#!/usr/bin/env bash
# Builds the Debian package (lintian included), checks that it holds every file where Debian
# puts it, unpacks it and runs the programs from there on the system's Qt.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
deb=$("$src/scripts/package.sh")
version=$(dpkg-deb -f "$deb" Version)

fail() {
  echo "check-package.sh: $*" >&2
  exit 1
}

# install() rules are easy to lose in a CMake change; lintian misses most of these.
expected=(
  usr/bin/zetl
  usr/bin/zetl-sim
  usr/lib/x86_64-linux-gnu/zetl/zetl-window.so
  usr/lib/x86_64-linux-gnu/zetl/zetl-rig.so
  usr/share/applications/io.github.zetl.Zetl.desktop
  usr/share/metainfo/io.github.zetl.Zetl.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/io.github.zetl.Zetl.svg
  usr/share/icons/hicolor/32x32/apps/io.github.zetl.Zetl.png
  usr/share/man/man1/zetl.1.gz
  usr/share/man/man1/zetl-sim.1.gz
  usr/share/doc/zetl/copyright
  usr/share/doc/zetl/changelog.gz
  usr/lib/systemd/user/zetl-follow.service
)
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||')
for path in "${expected[@]}"; do
  grep -qx "$path" <<<"$contents" || fail "$path is missing from $deb"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/unpacked"
bin=$root/unpacked/usr/bin
# An empty working directory: no nastaveni.ini, so the defaults apply. Each run is bounded,
# so a program that opens its window instead of answering fails rather than hangs.
mkdir "$root/work"
cd "$root/work"
run() { timeout 30 "$@" </dev/null; }

out=$(run "$bin/zetl" --version) || fail "zetl --version failed"
grep -qF "$version" <<<"$out" || fail "zetl --version says '$out', the package is $version"

out=$(run "$bin/zetl" calc 7MHz) || fail "zetl calc 7MHz failed"
grep -qE '^ControlByte: [0-9]+ \(0x[0-9A-Fa-f]{2}\)$' <<<"$out" ||
  fail "zetl calc 7MHz printed no control byte: $out"

out=$(run "$bin/zetl-sim" --help) || fail "zetl-sim --help failed"
grep -q '^Usage: zetl-sim' <<<"$out" || fail "zetl-sim --help printed no usage: $out"

echo "check-package.sh: $deb is good"

#!/usr/bin/env bash
# Takes a screenshot of the real window and the "Ladění" window beside it after a
# calculation at 7 MHz and writes docs/zetl-windows.png, or with LANG en the English windows
# (the stored choice, in the same geometry) to docs/zetl-windows-en.png; an empty OUTPUT_PNG
# takes that default. The program runs under Xvfb (unless DISPLAY is set) in a fresh
# directory, with zetl-sim standing in for the tuning processor on COM2; the script checks
# that the control byte 0x55 arrived, then presses "Ukončit program" and checks the exit code.
#
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT_PNG] [LANG]
# Needs: xvfb, xdotool, imagemagick.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/default}" && pwd)
language=${3:-cs}
case $language in
  cs) default_out=$src/docs/zetl-windows.png ;;
  en) default_out=$src/docs/zetl-windows-en.png ;;
  *) echo "screenshot: LANG is cs or en" >&2; exit 1 ;;
esac
out=${2:-$default_out}
zetl=$build/app/zetl
sim=$build/sim/zetl-sim
for program in "$zetl" "$sim"; do
  [ -x "$program" ] || { echo "screenshot: $program is missing; build zetl and zetl-sim" >&2; exit 1; }
done
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  exec 3<> "$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
fi

"$sim" --link "$work/com2" --log "$work/sim.log" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/com2" ] && break; sleep 0.1; done
# The language as the operator stores it in the Ladění window, so that its selector shows it.
printf '[Zarizeni]\r\nCOM2=%s\r\n[Rozhrani]\r\nJazyk=%s\r\n' "$work/com2" "$language" \
  >"$work/nastaveni.ini"

(cd "$work" && exec env -u QT_QPA_PLATFORM "$zetl") &
zetl_pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$zetl_pid" --name '^ZETL ' | head -n1)
sleep 0.5

# Type the frequency (the entry has the focus) and press Calculate.
xdotool type --window "$window" --delay 50 7
xdotool mousemove --window "$window" 604 36 click 1
for _ in $(seq 50); do grep -q . "$work/sim.log" 2>/dev/null && break; sleep 0.1; done
sleep 0.5

# F2 opens the "Ladění" window, beside the main window.
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
xdotool key --window "$window" F2
tuning=""
for _ in $(seq 50); do
  tuning=$(xdotool search --onlyvisible --pid "$zetl_pid" --name . | grep -v -x "$window" | head -n1 || true)
  [ -n "$tuning" ] && break
  sleep 0.1
done
[ -n "$tuning" ] || { echo "screenshot: F2 opened no second window" >&2; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$tuning")"
left=$((X < left ? X : left)) top=$((Y < top ? Y : top))
right=$((X + WIDTH > right ? X + WIDTH : right)) bottom=$((Y + HEIGHT > bottom ? Y + HEIGHT : bottom))
width=$((right - left)) height=$((bottom - top))
import -window root -crop "${width}x${height}+${left}+${top}" +repage "$work/shot.png"
mkdir -p "$(dirname "$out")"
convert "$work/shot.png" -strip "$out"
echo "screenshot: wrote $out (${width}x${height})"

grep -q -i -E '0x55|85' "$work/sim.log" || { echo "screenshot: the byte 0x55 did not arrive" >&2; cat "$work/sim.log" >&2; exit 1; }

# "Ukončit program" ("Exit program", in the same place) ends the program with exit code 0.
xdotool mousemove --window "$window" 664 472 click 1
status=0
wait "$zetl_pid" || status=$?
[ "$status" -eq 0 ] || { echo "screenshot: zetl ended with $status" >&2; exit 1; }

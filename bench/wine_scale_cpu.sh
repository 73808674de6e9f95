#!/usr/bin/env bash
# What the Windows build's own enlargement costs: the program from the Windows
# zip run under Wine twice at the same time, on a 640 x 480 screen (its window
# the picture's own size, 1x) and on a 1280 x 1024 one (960 x 720, 3x, the
# picture enlarged by the program into SDL's surface), each on its own private
# Xvfb display, so that the machine's other load falls on both alike.
#   bench/wine_scale_cpu.sh [BUILD [SECONDS]]
# BUILD is the Windows build folder (build/windows, made by ./run windows),
# SECONDS how long both are measured (15), after 5 s to settle. Prints each
# one's processor time (user and system time of the program's process, all
# its threads, from /proc) per second and per frame at the demo's 60 frames a
# second, and the ratio 3x / 1x.
set -uo pipefail
build=$(realpath "${1:-build/windows}")
seconds=${2:-15}
source "$build/release.env"
zip=$build/$QIRO_RELEASE_WINDOWS_ZIP
[ -f "$zip" ] || { echo "wine_scale_cpu.sh: no $zip: build it with ./run windows" >&2; exit 2; }
source "$(dirname "$0")/../tests/xvfb.sh"
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv,wineoss.drv="
second_xvfb=
program_pids=()
stop_all() {
  for pid in "${program_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wineserver -k 2>/dev/null
  WINEPREFIX=$work/wine-prefix wineserver -k 2>/dev/null
  [ -n "$second_xvfb" ] && kill "$second_xvfb" 2>/dev/null
  cleanup
}
trap stop_all EXIT
tick=$(getconf CLK_TCK)


mkdir -p "$work/run"
(cd "$work/run" && cmake -E tar xf "$zip") || die "cannot unpack $zip"

# One private display of each size; the first through xvfb.sh.
start_xvfb 640x480
small=$DISPLAY
exec 4> "$work/display2"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
second_xvfb=$!
for _ in $(seq 100); do [ -s "$work/display2" ] && break; sleep 0.1; done
[ -s "$work/display2" ] || die "the second Xvfb did not start"
large=:$(head -n1 "$work/display2")

# Wine keeps one desktop, on one display, per settings folder: the second
# program gets a copy of the build's.
cp -a "$WINEPREFIX" "$work/wine-prefix" || die "cannot copy $WINEPREFIX"

# start_on DISPLAY SIZE PREFIX: the program on that display; prints its
# process id once its window has the size.
start_on() {
  (cd "$work/run" && DISPLAY=$1 WINEPREFIX=$3 exec wine ./qirodemo.exe >/dev/null 2>&1) &
  local id pid
  for _ in $(seq 600); do
    id=$(DISPLAY=$1 xdotool search --name '^QIRODEMO$' 2>/dev/null | head -n1)
    if [ -n "$id" ] && [ "$(DISPLAY=$1 xwininfo -id "$id" 2>/dev/null |
      awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" = "$2" ]; then
      pid=$(DISPLAY=$1 xdotool getwindowpid "$id" 2>/dev/null)
      [ -n "$pid" ] && { echo "$pid"; return 0; }
    fi
    sleep 0.1
  done
  return 1
}
one=$(start_on "$small" 320x240 "$WINEPREFIX") || die "no 320x240 window on the 640x480 screen"
program_pids+=("$one")
three=$(start_on "$large" 960x720 "$work/wine-prefix") || die "no 960x720 window on the 1280x1024 screen"
program_pids+=("$three")
sleep 5
one_ticks=$(ticks "$one") three_ticks=$(ticks "$three")
sleep "$seconds"
one_ticks=$(( $(ticks "$one") - one_ticks ))
three_ticks=$(( $(ticks "$three") - three_ticks ))
awk -v a="$one_ticks" -v b="$three_ticks" -v tick="$tick" -v s="$seconds" 'BEGIN {
  one = a * 1000 / tick / s; three = b * 1000 / tick / s
  printf "%-22s %10s %14s\n", "window", "ms per s", "ms per frame"
  printf "%-22s %10.1f %14.2f\n", "320x240 (1x)", one, one / 60
  printf "%-22s %10.1f %14.2f\n", "960x720 (3x)", three, three / 60
  printf "3x / 1x: %.2f\n", three / one
}'

#!/usr/bin/env bash
# The processor time the demo takes for each frame it shows, beside the least
# SDL program (least_sdl) showing a 320 x 240 picture in a window of the same
# size, enlarged by sdl12-compat: both run at the same time on one private
# Xvfb display of each screen size, at 60 frames a second with vsync asked
# for (as the launcher runs the demo), so that the machine's other load falls
# on both alike.
#   bench/window_cpu.sh [BUILD [DEMO [SECONDS]]]
# BUILD is the build folder (build/check: least_sdl, bench/libpresent_count.so,
# gfx/ and snd/), DEMO the program measured (BUILD/qirodemo; another build's
# to compare), SECONDS how long each pair is measured (15), after 3 s to
# settle. Prints one line per screen: the demo's window, the processor time of
# each program per frame shown (user and system time of the process, all its
# threads, from /proc; frames counted by present_count as the program hands
# them to SDL) and their ratio. Fullscreen is measured under a window manager
# (openbox), the demo switched by F11.
set -uo pipefail
build=$(realpath "${1:-build/check}")
demo=$(realpath "${2:-$build/qirodemo}")
seconds=${3:-15}
least=$build/least_sdl
shim=$build/bench/libpresent_count.so
for file in "$demo" "$least" "$shim"; do
  [ -e "$file" ] || { echo "window_cpu.sh: no $file (cmake --build $build --target qirodemo least_sdl present_count)" >&2; exit 2; }
done
source "$(dirname "$0")/../tests/xvfb.sh"
least_pid=
wm_pid=
stop_all() {
  [ -n "$least_pid" ] && kill "$least_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  cleanup
}
trap stop_all EXIT
tick=$(getconf CLK_TCK)

# frames FILE: the count present_count keeps there.
frames() { od -An -tu8 "$1" | tr -d ' '; }
# window_of NAME: the id of the window titled NAME, waited for.
window_of() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && xwininfo -id "$id" >/dev/null 2>&1 && { echo "$id"; return; }
    sleep 0.1
  done
}
size_of() {
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# screen, the demo's window there (fullscreen: F11 to the whole screen).
table=(
  "400x300 320x240"
  "1024x768 640x480"
  "1920x1080 1280x960"
  "3840x2160 2560x1920"
  "1920x1080 fullscreen"
)
printf '%-10s %-12s %12s %12s %6s\n' screen window "demo ms" "least ms" ratio
for row in "${table[@]}"; do
  read -r screen window <<<"$row"
  start_xvfb "$screen"
  fullscreen=
  if [ "$window" = fullscreen ]; then
    fullscreen=fullscreen
    openbox --sm-disable --startup "touch $work/wm-ready" >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do [ -e "$work/wm-ready" ] && break; sleep 0.1; done
    # The demo's factor in fullscreen: the largest that fits the screen.
    w=${screen%x*} h=${screen#*x}
    k=$(( w / 320 < h / 240 ? w / 320 : h / 240 ))
    expected=$screen
  else
    k=$(( ${window%x*} / 320 ))
    expected=$window
  fi
  head -c 8 /dev/zero >"$work/demo.count"
  head -c 8 /dev/zero >"$work/least.count"
  export SDL_AUDIODRIVER=dummy SDL12COMPAT_SYNC_TO_VBLANK=1
  (cd "$build" && LD_PRELOAD=$shim QIRO_PRESENT_COUNT=$work/demo.count exec "$demo") \
    >/dev/null 2>"$work/stderr" &
  demo_pid=$!
  LD_PRELOAD=$shim QIRO_PRESENT_COUNT=$work/least.count SDL12COMPAT_WINDOW_SCALING=$k \
    SDL12COMPAT_SCALE_METHOD=nearest "$least" $fullscreen >/dev/null 2>&1 &
  least_pid=$!
  wid=$(window_of QIRODEMO)
  least_wid=$(window_of LEAST)
  [ -n "$wid" ] && [ -n "$least_wid" ] || die "screen $screen: a window did not appear"
  # The demo's first window may be replaced as it takes its size.
  sleep 1
  wid=$(window_of QIRODEMO)
  if [ -n "$fullscreen" ]; then
    press F11
    for _ in $(seq 50); do [ "$(geometry)" = "$expected" ] && break; sleep 0.1; done
  fi
  sleep 3
  [ "$(geometry)" = "$expected" ] || die "screen $screen: the demo's window is $(geometry), not $expected"
  least_size=$(size_of "$least_wid")
  [ "$least_size" = "$expected" ] || die "screen $screen: least_sdl's window is $least_size, not $expected"
  demo_ticks=$(ticks "$demo_pid") least_ticks=$(ticks "$least_pid")
  demo_frames=$(frames "$work/demo.count") least_frames=$(frames "$work/least.count")
  sleep "$seconds"
  demo_ticks=$(( $(ticks "$demo_pid") - demo_ticks ))
  least_ticks=$(( $(ticks "$least_pid") - least_ticks ))
  demo_frames=$(( $(frames "$work/demo.count") - demo_frames ))
  least_frames=$(( $(frames "$work/least.count") - least_frames ))
  kill "$demo_pid" "$least_pid" 2>/dev/null
  wait "$demo_pid" "$least_pid" 2>/dev/null
  demo_pid= least_pid=
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  wm_pid=
  kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
  [ "$demo_frames" -gt 0 ] && [ "$least_frames" -gt 0 ] || die "screen $screen: no frames shown"
  awk -v s="$screen" -v w="${fullscreen:-$window}" -v dt="$demo_ticks" -v df="$demo_frames" \
    -v lt="$least_ticks" -v lf="$least_frames" -v tick="$tick" 'BEGIN {
      d = dt * 1000 / tick / df; l = lt * 1000 / tick / lf
      printf "%-10s %-12s %9.2f ms %9.2f ms %6.2f   (%d and %d frames)\n", s, w, d, l, d / l, df, lf
    }'
done

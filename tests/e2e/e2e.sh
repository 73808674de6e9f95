#!/usr/bin/env bash
# Runs the real qirodemo on a private Xvfb display and drives it with real key
# presses, as a user would. Run from the build folder (beside gfx/ and snd/):
#   e2e.sh parts   QIRODEMO SHOTCHECK   window, Space through the parts, Escape fade, status 1
#   e2e.sh sound   QIRODEMO SHOTCHECK   the sound captured through SDL's disk audio driver
#   e2e.sh missing QIRODEMO             a missing data file or no window: a clear error and status 2
#   e2e.sh signals QIRODEMO SHOTCHECK   SIGINT, SIGTERM, SIGHUP: the fade, status 128 + signal, time to exit
#   e2e.sh pace    QIRODEMO SHOTCHECK   the balls part lasts 25 s, with vsync and without
#   e2e.sh window  QIRODEMO             the window's size and place on screens of several
#                                       sizes, with and without a panel
#   e2e.sh fullscreen QIRODEMO SHOTCHECK  F11 and Alt+Enter: fullscreen and back, under a
#                                       window manager, with and without a panel; Escape
#                                       in fullscreen: status 1
#   e2e.sh valgrind QIRODEMO SHOTCHECK  under valgrind memcheck, Space through the parts, Escape: no errors
#                                       (slow: run by .ci/run, not by ctest)
# Screenshots are kept in e2e-shots/ of the build folder.
set -uo pipefail
case_name=$1
demo=$(realpath "$2")
check=${3:+$(realpath "$3")}
shots=$PWD/e2e-shots
mkdir -p "$shots"
source "$(dirname "$0")/../xvfb.sh"

# Starts the demo and waits for its window; sets demo_pid and wid.
start_demo() {
  "$demo" >"$work/stdout" 2>"$work/stderr" &
  demo_pid=$!
  wid=$(timeout 20 xdotool search --sync --name '^QIRODEMO$' | head -n1)
  [ -n "$wid" ] || die "no window titled QIRODEMO appeared; standard error: $(cat "$work/stderr"); $(kill -0 $demo_pid 2>&1 && echo running)"
}

shot() {  # shot NAME: screenshot of the demo's window into e2e-shots/NAME.ppm
  # Bounded: a window that closes during the capture must not stall the test.
  timeout 10 import -window "$wid" -depth 8 "ppm:$shots/$1.ppm" 2>/dev/null
}

# The cases that time the demo, or need it to keep up with held keys, raise
# this script, and with it everything it starts from then on (Xvfb, the
# demo, the screenshots), above other work where the user may (root, as in
# CI): they test the program, not the machine's load.
raise_priority() {
  renice -n -10 -p $$ >/dev/null 2>&1 || true
}

# Where the demo hangs, where each of its threads stands.
report_hang() {
  command -v gdb >/dev/null && timeout 30 gdb -p "$demo_pid" -batch -ex "thread apply all bt" 2>&1 | tail -n 60
}

case "$case_name" in
parts)
  start_xvfb
  # With vsync, as the launcher runs it.
  export SDL12COMPAT_SYNC_TO_VBLANK=1 SDL_AUDIODRIVER=dummy
  start_demo
  [ "$(xdotool getwindowname "$wid")" = QIRODEMO ] || die "window title"
  [ "$(geometry)" = 320x240 ] || die "window is $(geometry), not 320x240"
  sleep 4
  show_parts
  press space
  sleep 3
  shot balls-again && "$check" balls "$shots/balls-again.ppm" || die "Space did not start the balls part again"
  before=$("$check" brightness "$shots/balls-again.ppm")
  press Escape
  # Watch the fade: the picture only ever gets darker, down to black.
  last=$before
  n=0
  while kill -0 "$demo_pid" 2>/dev/null && shot "fade-$n"; do
    level=$("$check" brightness "$shots/fade-$n.ppm") || break
    [ "$level" -le "$last" ] || die "the fade got brighter: $last then $level"
    last=$level
    n=$((n + 1))
  done
  wait_exit 10
  [ "$status" -eq 1 ] || die "exit status $status after Escape, not 1"
  [ "$n" -ge 2 ] || die "the fade was not seen ($n screenshots)"
  [ "$last" -lt $(( before / 2 + 1 )) ] || die "the fade did not darken the picture: $before to $last"
  [ -s "$work/stdout" ] && die "unexpected standard output: $(cat "$work/stdout")"
  echo "ok: window 320x240 QIRODEMO, parts in order, fade from $before to $last in $n shots, status 1"
  ;;
sound)
  start_xvfb
  # At 60 frames a second, the first sample event (on a frame fixed by the
  # unseeded random sequence, some hundreds of frames in) comes after seconds
  # of silence.
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/capture.raw" SDL12COMPAT_SYNC_TO_VBLANK=1
  start_demo
  for _ in $(seq 60); do
    sleep 1
    "$check" audio "$work/capture.raw" >/dev/null 2>&1 && break
  done
  sleep 3
  press q
  wait_exit 20
  [ "$status" -eq 1 ] || die "exit status $status after q, not 1"
  "$check" audio "$work/capture.raw" || die "the captured sound is not the master loop"
  ;;
missing)
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  for file in gfx/font8.pbm gfx/3Dball-c.ppm snd/sample-7.wav; do
    rm -rf "$work/run" && mkdir -p "$work/run" && cp -r gfx snd "$work/run/"
    rm "$work/run/$file"
    (cd "$work/run" && timeout 20 "$demo" >"$work/stdout" 2>"$work/stderr")
    status=$?
    [ "$status" -eq 2 ] || die "missing $file: exit status $status, not 2"
    grep -q "$file" "$work/stderr" || die "missing $file: error does not name it: $(cat "$work/stderr")"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || die "missing $file: not one line: $(cat "$work/stderr")"
    echo "ok: missing $file: $(cat "$work/stderr")"
  done
  # No window can be opened on a video driver that does not exist.
  SDL_VIDEODRIVER=no-such-driver timeout 20 "$demo" >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 2 ] || die "no window: exit status $status, not 2"
  grep -q "window" "$work/stderr" || die "no window: error does not say so: $(cat "$work/stderr")"
  echo "ok: no window: $(cat "$work/stderr")"
  ;;
signals)
  raise_priority
  start_xvfb
  export SDL12COMPAT_SYNC_TO_VBLANK=1 SDL_AUDIODRIVER=dummy
  # A shell without job control starts background programs with SIGINT
  # ignored, and the demo keeps an ignored signal ignored; with job control
  # they get it as from a terminal.
  set -m
  now_ms() { date +%s%3N; }
  wait_gone() {  # waits up to 10 s for the demo to end, finely; sets status
    for _ in $(seq 500); do
      kill -0 "$demo_pid" 2>/dev/null || break
      sleep 0.02
    done
    wait_exit 1
  }
  # At 60 frames a second the fade is 64 frames, about 1.1 s; the
  # demo must be gone within 3 s. The bound checked is twice that, for a
  # loaded machine; the times are printed.
  limit=6000
  declare -A exit_ms
  for sig in INT TERM HUP; do
    start_demo
    sleep 2
    sent=$(now_ms)
    kill -s "$sig" "$demo_pid"
    wait_gone
    exit_ms[$sig]=$(( $(now_ms) - sent ))
    expected=$(( 128 + $(kill -l "$sig") ))
    [ "$status" -eq "$expected" ] || die "exit status $status after SIG$sig, not $expected"
    [ "${exit_ms[$sig]}" -lt "$limit" ] || die "SIG$sig: the demo took ${exit_ms[$sig]} ms to exit"
    [ -s "$work/stdout" ] && die "unexpected standard output: $(cat "$work/stdout")"
    echo "ok: SIG$sig: status $status, exit after ${exit_ms[$sig]} ms"
  done
  # The fade is under way after one signal; a second one ends it at once.
  # The demo is stopped (SIGSTOP) a moment into the fade, so that the
  # screenshot that shows the fade and the sending of the second signal take
  # none of its time however busy the machine is; the second signal waits
  # until it goes on (SIGCONT). It has then shown at most the frames of the
  # time it ran, at most one every 15 ms (a frame less the eighth of it by
  # which a present may go ahead): the rest of the 64 frames would take at
  # least 933 ms less that time. Gone well within that, shutdown included
  # (about a quarter of a second), the fade was cut short.
  fastest_fade_ms=933
  start_demo
  sleep 2
  shot before-signal && before=$("$check" brightness "$shots/before-signal.ppm") || die "no screenshot"
  first=$(now_ms)
  kill -s TERM "$demo_pid"
  sleep 0.15
  kill -s STOP "$demo_pid" || die "the demo ended before its fade was seen"
  into_fade=$(( $(now_ms) - first ))
  shot fading && level=$("$check" brightness "$shots/fading.ppm") || die "no screenshot during the fade"
  [ "$level" -lt "$before" ] || die "no fade after SIGTERM: brightness $before then $level"
  left_ms=$(( fastest_fade_ms - into_fade ))
  [ "$left_ms" -ge 400 ] ||
    die "the demo was stopped $into_fade ms into the fade, too late to tell whether a second signal cuts it short"
  kill -s INT "$demo_pid"
  sent=$(now_ms)
  kill -s CONT "$demo_pid"
  wait_gone
  second_ms=$(( $(now_ms) - sent ))
  [ "$status" -eq 143 ] || die "exit status $status after SIGTERM and SIGINT, not 143 (the first)"
  [ "$second_ms" -lt "$left_ms" ] ||
    die "a second signal did not cut the fade short: gone $second_ms ms after it, the fade had at least $left_ms ms to go"
  echo "ok: fade from $before to $level after SIGTERM; stopped $into_fade ms into it, a second signal ended it" \
    "in $second_ms ms (the fade had at least $left_ms ms to go), status 143"
  ;;
pace)
  # Where the user may, this case runs on the system's real-time round-robin
  # schedule, ahead of all ordinary work, and so does all it starts: the
  # demo, the X server whose refreshes its presents wait for with vsync, and
  # the screenshots that time it. Each sleeps most of the time (the demo
  # between its frames, the screenshots between their bursts), so they take
  # no more of the processor than they do otherwise.
  chrt -r -p 1 $$ >/dev/null 2>&1 || raise_priority
  start_xvfb
  export SDL_AUDIODRIVER=dummy
  now_ms() { date +%s%3N; }
  # How long the demo's threads have waited for a processor so far, in ms:
  # its main thread, then all of them.
  waited() {
    awk '{print int($2 / 1e6)}' "/proc/$demo_pid/schedstat"
  }
  # The balls part is 1500 frames: 25 s at 60 frames a second, with the
  # display's vsync and without. Timed from the first screenshot that shows
  # a picture to the first that no longer shows the balls (the ball
  # scroller's text scrolls in only later), both polled as fast as
  # screenshots come; the screenshots pause in between, so as not to load
  # the machine. A screenshot shows the window at some moment between the
  # start and the end of its taking, which take longer on a busy machine:
  # the part began after the start of the screenshot before the first that
  # shows a picture and before the end of that one, and ended likewise.
  # measure SYNC sets shortest and longest, the part's length in ms within
  # those bounds, and late, how long the demo's main thread waited for a
  # processor meanwhile.
  measure() {
    # Started here rather than by start_demo, whose search for the window
    # looks only every half second: the part begins as the window opens.
    SDL12COMPAT_SYNC_TO_VBLANK=$1 "$demo" >"$work/stdout" 2>"$work/stderr" &
    demo_pid=$!
    local limit=$(( $(now_ms) + 20000 ))
    wid=
    while [ -z "$wid" ]; do
      [ "$(now_ms)" -lt "$limit" ] || die "no window titled QIRODEMO appeared"
      wid=$(xdotool search --name '^QIRODEMO$' 2>/dev/null | head -n1)
      [ -n "$wid" ] || sleep 0.01
    done
    # [earliest, latest] for the start and the end; shot_began: when the
    # screenshot before this one began.
    local began_early= began_late= ended_early= ended_late= shot_began t0 t1 waited_before
    shot_began=$(now_ms)
    limit=$(( $(now_ms) + 45000 ))
    while [ -z "$ended_late" ]; do
      [ "$(now_ms)" -lt "$limit" ] || die "vsync $1: the balls part did not end within 45 s"
      t0=$(now_ms)
      shot "pace-$1" || continue
      t1=$(now_ms)
      if [ -z "$began_late" ]; then
        # The window is black until the first present.
        if [ "$("$check" brightness "$shots/pace-$1.ppm")" -gt 0 ]; then
          began_early=$shot_began began_late=$t1
          waited_before=$(waited)
          sleep 20
          shot "pace-$1" && "$check" balls "$shots/pace-$1.ppm" ||
            die "vsync $1: the balls part is not showing"
          sleep 3
          t0=$(now_ms)
        fi
      elif ! "$check" balls "$shots/pace-$1.ppm" 2>/dev/null; then
        ended_early=$shot_began ended_late=$t1
        late=$(( $(waited) - waited_before ))
      fi
      shot_began=$t0
    done
    sleep 1
    shot "pace-$1-after" && ! "$check" balls "$shots/pace-$1-after.ppm" 2>/dev/null ||
      die "vsync $1: the balls showed again after their part seemed to end"
    press Escape
    wait_exit 10
    [ "$status" -eq 1 ] || die "vsync $1: exit status $status after Escape, not 1"
    shortest=$(( ended_early - began_late )) longest=$(( ended_late - began_early ))
  }
  # The part must be able to have lasted 25 s within 2 %, the bounds close
  # enough (1 s) to tell. A demo kept from a processor shows its frames later
  # than their time (it does not race to catch up), so a part that lasted
  # longer, by no more than the demo waited for a processor, or bounds too
  # far apart, are measured again, three times at most.
  for sync in 0 1; do
    for attempt in 1 2 3; do
      measure "$sync"
      what="the balls part lasted between $shortest and $longest ms (the demo waited $late ms for a processor)"
      [ "$longest" -ge 24500 ] && [ "$shortest" -le 25500 ] && [ $(( longest - shortest )) -le 1000 ] && break
      [ "$longest" -ge 24500 ] && [ $(( shortest - 25500 )) -le "$late" ] && [ "$attempt" -lt 3 ] ||
        die "vsync $sync: $what, not 25 s within 2 %"
      echo "again: SDL12COMPAT_SYNC_TO_VBLANK=$sync: $what"
    done
    echo "ok: SDL12COMPAT_SYNC_TO_VBLANK=$sync: $what"
  done
  ;;
window)
  # screen, the work area a panel leaves (x, y, width, height; none: no
  # panel), window: the largest whole multiple of 320 x 240 that fits the
  # work area with room for a title bar, at least 1x, placed in the middle
  # of the work area (placed_in). Panels at the bottom, the top and the side;
  # the wide ones move the middle far enough that a window centred on the
  # screen, or in a work area taken to begin at the screen's corner, lies
  # outside the tolerance.
  table=(
    "1920x1080 none 1280x960"
    "1366x768 none 640x480"
    "1920x1080 0,0,1920,1000 960x720"
    "1366x768 0,28,1366,740 640x480"
    "1366x768 0,100,1366,668 640x480"
    "1920x1080 200,0,1720,1080 1280x960"
    "800x600 0,0,800,520 320x240"
  )
  export SDL_AUDIODRIVER=dummy
  for row in "${table[@]}"; do
    read -r size area expected <<<"$row"
    start_xvfb "$size"
    if [ "$area" != none ]; then
      # As a panel's window manager publishes it. Xvfb forgets the root
      # window's properties once its last client has gone: one stays.
      xprop -root -spy _NET_WORKAREA >/dev/null 2>&1 &
      spy_pid=$!
      sleep 0.3
      xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "${area//,/, }"
    fi
    start_demo
    shown=$(geometry)
    region=$area
    [ "$area" = none ] && region=0,0,${size/x/,}
    # Dies in the subshell only: the demo is ended first.
    misplaced=$(wait_placed "$region" 2>&1) || true
    at=$(place)
    press Escape
    wait_exit 10
    [ "$status" -eq 1 ] || die "screen $size: exit status $status after Escape, not 1"
    [ "$area" != none ] && kill "$spy_pid" 2>/dev/null
    kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    [ "$shown" = "$expected" ] || die "screen $size, work area $area: window $shown, not $expected"
    [ -z "$misplaced" ] || die "screen $size, ${misplaced#FAIL: }"
    echo "ok: screen $size, work area $area: window $shown at $at"
  done
  ;;
fullscreen)
  # Under a window manager, as on a desktop: it gives the window the whole
  # screen when asked to, and publishes the work area its margins leave (a
  # panel's room). screen, the panel's height at the top, the window and its
  # factor, the factor in fullscreen: fullscreen fills the whole screen
  # whatever the panel takes (3 times on 1366 x 768, where the work area
  # holds only 2), and back from it the window is again the work area's
  # (960 x 720 with the panel, where the screen would hold 1280 x 960).
  table=(
    "1920x1080 0 1280x960 4 4"
    "1366x768 60 640x480 2 3"
    "1920x1080 60 960x720 3 4"
  )
  export SDL_AUDIODRIVER=dummy
  # A key pressed while the demo waits for a processor may go unseen.
  raise_priority
  # Waits up to 5 s for the window to reach a size.
  wait_size() {
    for _ in $(seq 50); do
      [ "$(geometry)" = "$1" ] && return 0
      sleep 0.1
    done
    return 1
  }
  for row in "${table[@]}"; do
    read -r size panel window k full_k <<<"$row"
    start_xvfb "$size"
    printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">%s</openbox_config>\n' \
      "<margins><top>$panel</top><bottom>0</bottom><left>0</left><right>0</right></margins>" >"$work/rc.xml"
    # Windows mapped before it has finished starting may never be mapped: it
    # runs its start-up command once it is ready.
    rm -f "$work/wm-ready"
    openbox --sm-disable --config-file "$work/rc.xml" --startup "touch $work/wm-ready" >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
      [ -e "$work/wm-ready" ] && break
      sleep 0.1
    done
    [ -e "$work/wm-ready" ] || die "the window manager did not start"
    area=$(xprop -root _NET_WORKAREA | sed -n 's/^_NET_WORKAREA(CARDINAL) = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1,\2,\3,\4/p')
    [ "$area" = "0,$panel,${size%x*},$(( ${size#*x} - panel ))" ] || die "screen $size: the work area is '$area'"
    start_demo
    what="screen $size, work area $area"
    wait_size "$window" || die "$what: window $(geometry), not $window"
    wait_placed "$area"
    # The place the window manager settled on.
    sleep 1
    at=$(place)
    press F11
    wait_size "$size" || die "$what: after F11 the window is $(geometry), not the screen's $size"
    sleep 1
    timeout 10 import -window root -depth 8 "ppm:$shots/fullscreen.ppm" 2>/dev/null ||
      die "no screenshot of the screen"
    "$check" enlarged "$shots/fullscreen.ppm" "$full_k" "$shots/fullscreen-picture.ppm" ||
      die "$what: in fullscreen the screen does not show the picture $full_k times, centred on black"
    "$check" balls "$shots/fullscreen-picture.ppm" || die "$what: in fullscreen the balls part is not showing"
    press F11
    wait_size "$window" || die "$what: after F11 again the window is $(geometry), not $window"
    for _ in $(seq 30); do
      [ "$(place)" = "$at" ] && break
      sleep 0.1
    done
    [ "$(place)" = "$at" ] || die "$what: after F11 again the window is at $(place), not back at $at"
    sleep 1
    shot window-again || die "no screenshot of the window"
    "$check" enlarged "$shots/window-again.ppm" "$k" "$shots/window-again-picture.ppm" ||
      die "$what: back in the window, the picture is not shown $k times"
    press alt+Return
    wait_size "$size" || die "$what: after Alt+Enter the window is $(geometry), not the screen's $size"
    sleep 1
    # Escape in fullscreen: the fade, then status 1.
    press Escape
    wait_exit 10
    [ "$status" -eq 1 ] || die "$what: exit status $status after Escape in fullscreen, not 1"
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
    kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    echo "ok: $what: window $window at $at; F11: the screen $size with the picture $full_k times, centred on black;" \
      "F11: back to $window at $at, $k times; Alt+Enter: fullscreen; Escape: status 1"
  done
  ;;
valgrind)
  start_xvfb
  export SDL_AUDIODRIVER=dummy
  # Errors include leaks; the libraries' own (SDL, X, GL, mesa, dbus) are
  # silenced by tests/valgrind.supp through their frames alone. Symbols of
  # libraries SDL loads and unloads again are kept, so their frames are named.
  supp=$(dirname "$0")/../valgrind.supp
  log=$shots/valgrind.log
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \
    --keep-debuginfo=yes --child-silent-after-fork=yes --num-callers=40 \
    --suppressions="$supp" --gen-suppressions=all --log-file="$log" \
    "$demo" >"$work/stdout" 2>"$work/stderr" &
  demo_pid=$!
  wid=$(timeout 180 xdotool search --sync --name '^QIRODEMO$' | head -n1)
  [ -n "$wid" ] || die "no window titled QIRODEMO appeared under valgrind"
  # A frame takes about half a second under valgrind. A key is held until the
  # window has shown three new frames, so that the demo's poll, once a frame,
  # has seen it; holding it longer does not repeat it.
  n=0
  hold() {
    timeout 10 xdotool keydown --window "$wid" "$1"
    local changes=0 previous=
    for _ in $(seq 120); do
      shot "hold-$n" || break
      local sum
      sum=$(md5sum < "$shots/hold-$n.ppm")
      [ -n "$previous" ] && [ "$sum" != "$previous" ] && changes=$((changes + 1))
      previous=$sum
      n=$((n + 1))
      [ "$changes" -ge 3 ] && break
      kill -0 "$demo_pid" 2>/dev/null || break
      sleep 0.2
    done
    timeout 10 xdotool keyup --window "$wid" "$1"
    [ "$changes" -ge 3 ] || die "the demo stopped showing new frames (key $1)"
  }
  hold space
  hold space
  shot logo && "$check" logo "$shots/logo.ppm" || die "two Spaces under valgrind did not reach the logo part"
  hold space
  shot balls && "$check" balls "$shots/balls.ppm" || die "a third Space did not start the balls part again"
  timeout 10 xdotool keydown --window "$wid" Escape
  wait_exit 300
  timeout 10 xdotool keyup --window "$wid" Escape 2>/dev/null
  errors=$(grep -E '== ERROR SUMMARY' "$log" | head -n1)
  if [ "$status" -ne 1 ]; then
    grep -A40 -E '^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|Source and|.* (definitely|indirectly|possibly) lost)' "$log" | head -n 200
    die "exit status $status under valgrind, not 1: $errors"
  fi
  echo "ok: three Spaces and Escape under valgrind memcheck: $errors"
  ;;
*)
  die "unknown case $case_name"
  ;;
esac

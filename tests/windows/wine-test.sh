#!/usr/bin/env bash
# The Windows release, qirodemo-windows-x64-<version>.zip, checked on this
# machine: its files, and the program unpacked from it and run under Wine on a private Xvfb
# display, driven with real key presses and screenshots as the desktop's
# end-to-end test drives the Linux program (tests/e2e/e2e.sh):
#   wine-test.sh zip     BUILD   exactly the expected files; the program and
#                                SDL.dll import only Windows' own libraries
#   wine-test.sh parts   BUILD SHOTCHECK   the window titled QIRODEMO three
#                                times the picture's size, the balls, Space to
#                                the ball scroller and the logo, Escape: status 1
#   wine-test.sh scale   BUILD   the window at the largest whole factor that
#                                fits the work area, with and without a task
#                                bar, centred in it
#   wine-test.sh fullscreen BUILD SHOTCHECK  F11 and Alt+Enter: fullscreen with
#                                the picture 4 times, centred on black, and
#                                back; Escape in fullscreen: status 1
#   wine-test.sh missing BUILD   a missing data file or no window: one line
#                                naming it on standard error, status 2
#   wine-test.sh nosource BUILD  Debian's SDL source out of reach: SDL's
#                                build stops with one line and leaves nothing
#   wine-test.sh ctrl    BUILD   Ctrl+C in the console the program was
#                                started from: status 130, as after SIGINT
#   wine-test.sh console BUILD   the console's control handler called with
#                                each event (Ctrl+C, Ctrl+Break, close,
#                                logoff, shutdown)
#   wine-test.sh explorer BUILD  started as from Explorer (no console, no
#                                standard error): a failure's message box,
#                                closed with Return, then status 2
# BUILD is the Windows build folder (build/windows); SHOTCHECK a native
# build's picture checker. Wine's settings are kept in BUILD/wine-prefix. The
# Wine of these tests has no sound driver, so the demo plays silently.
set -uo pipefail
case_name=$1
build=$(realpath "$2")
check=${3:+$(realpath "$3")}
# The zip's name, with the version, from the build's release.env.
source "$build/release.env"
zip=$build/$QIRO_RELEASE_WINDOWS_ZIP
shots=$build/wine-shots
mkdir -p "$shots"
source "$(dirname "$0")/../xvfb.sh"
[ -f "$zip" ] || die "no $zip: build it with ./run windows"

export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
# No installers for Mono and Gecko, and no sound drivers.
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv,wineoss.drv="
wine_started=
stop_wine() {  # ends this prefix's Wine server, which outlives the programs
  [ -n "$wine_started" ] && wineserver -k 2>/dev/null
  wine_started=
}
trap 'stop_wine; cleanup' EXIT

# A fresh copy of the zip's contents in $work/run.
unpack() {
  rm -rf "$work/run" && mkdir -p "$work/run"
  (cd "$work/run" && cmake -E tar xf "$zip") || die "cannot unpack $zip"
}

# Starts the unpacked program under Wine; sets demo_pid and wid.
start_demo() {
  wine_started=1
  (cd "$work/run" && exec wine ./qirodemo.exe >"$work/stdout" 2>"$work/stderr") &
  demo_pid=$!
  wid=$(timeout 60 xdotool search --sync --name '^QIRODEMO$' | head -n1)
  [ -n "$wid" ] || die "no window titled QIRODEMO appeared; standard error: $(cat "$work/stderr")"
}

# shot NAME: the window's picture, shrunk by its whole factor back to
# 320 x 240 (every pixel of the picture is a square there), into NAME.ppm.
shot() {
  timeout 10 import -window "$wid" -depth 8 ppm:- 2>/dev/null |
    convert - -sample 320x240 "ppm:$shots/$1.ppm"
}

# Standard error, its lines ended as on Windows (CR LF), as lines of text here.
errors() { tr -d '\r' < "$work/stderr"; }

# Standard error holds only the notice of the silent start and the lines given.
expect_stderr() {
  local unexpected
  unexpected=$(errors | grep -v -x -F -e "qirodemo: no sound device could be opened; running silently" \
                 "${@/#/-e}")
  [ -z "$unexpected" ] || die "unexpected standard error: $unexpected"
}

case "$case_name" in
zip)
  expected=(LICENSE.txt README.txt SDL.dll qirodemo.exe gfx/QIRO.pbm gfx/QIROCYLI.ppm gfx/font8.pbm)
  for letter in a b c d e f g h i j k l m n o p; do expected+=("gfx/3Dball-$letter.ppm"); done
  for i in $(seq 0 24); do expected+=("snd/sample-$i.wav"); done
  held=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
  want=$(printf '%s\n' "${expected[@]}" | sort)
  [ "$held" = "$want" ] || die "the zip's files differ from the expected ones: $(diff <(echo "$want") <(echo "$held"))"
  unpack
  # Windows' own libraries only, besides SDL.dll for the program: no C or C++
  # runtime of mingw-w64 (libgcc_s, libstdc++, libwinpthread).
  system='^(kernel32|user32|gdi32|advapi32|msvcrt|winmm|shell32|ole32|ws2_32|imm32|version)\.dll$'
  for file in qirodemo.exe SDL.dll; do
    imports=$(x86_64-w64-mingw32-objdump -p "$work/run/$file" | awk '/DLL Name:/ {print $3}')
    [ -n "$imports" ] || die "$file imports nothing"
    while read -r dll; do
      [ "$file" = qirodemo.exe ] && [ "$dll" = SDL.dll ] && continue
      echo "${dll,,}" | grep -Eq "$system" || die "$file imports $dll, not a library of Windows"
    done <<<"$imports"
    echo "ok: $file imports $(echo $imports)"
  done
  headers=$(x86_64-w64-mingw32-objdump -p "$work/run/qirodemo.exe")
  grep -q 'Subsystem.*Windows GUI' <<<"$headers" ||
    die "qirodemo.exe is not a window program: Explorer would open a console for it"
  echo "ok: the zip holds exactly its ${#expected[@]} files"
  ;;
parts)
  start_xvfb 1280x1024
  unpack
  start_demo
  [ "$(xdotool getwindowname "$wid")" = QIRODEMO ] || die "window title"
  [ "$(geometry)" = 960x720 ] || die "window is $(geometry), not 960x720 (the picture three times)"
  sleep 4
  cd "$work/run"  # the checker reads the pictures from gfx/
  show_parts
  press Escape
  wait_exit 20
  [ "$status" -eq 1 ] || die "exit status $status after Escape, not 1"
  [ -s "$work/stdout" ] && die "unexpected standard output: $(cat "$work/stdout")"
  expect_stderr
  echo "ok: window 960x720 QIRODEMO, parts in order, status 1 after Escape"
  ;;
scale)
  unpack
  # screen, the work area (x, y, width, height; none: the whole screen),
  # window: the largest whole factor whose window, with its caption and
  # border, fits the work area. Wine takes the work area from the root
  # window's _NET_WORKAREA, as a desktop with a task bar publishes it.
  table=(
    "1920x1080 none 1280x960"
    "1366x768 none 960x720"
    "1366x768 0,0,1366,728 640x480"
    "1280x1024 0,0,1280,984 960x720"
    "800x600 none 640x480"
    "800x600 0,40,800,480 320x240"
    "640x480 none 320x240"
  )
  for row in "${table[@]}"; do
    read -r size area expected <<<"$row"
    start_xvfb "$size"
    spy_pid=
    if [ "$area" != none ]; then
      # Xvfb forgets the root window's properties once its last client has
      # gone: one stays.
      xprop -root -spy _NET_WORKAREA >/dev/null 2>&1 &
      spy_pid=$!
      sleep 0.3
      xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "${area//,/, }"
    fi
    start_demo
    shown=$(geometry)
    # The window's inside, x and y on the screen.
    place=$(xwininfo -id "$wid" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}')
    # Keys reach the window once Wine has made it the active one.
    sleep 1
    press Escape
    wait_exit 20
    [ "$status" -eq 1 ] || die "exit status $status after Escape, not 1"
    stop_wine
    [ -n "$spy_pid" ] && kill "$spy_pid" 2>/dev/null
    kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    [ "$shown" = "$expected" ] || die "screen $size, work area $area: window $shown, not $expected"
    # Centred in the work area: the inside across it to the pixel; down it
    # with its caption above, so more room above the inside than below, by
    # less than a caption and border.
    if [ "$area" = none ]; then
      area_x=0 area_y=0 area_w=${size%x*} area_h=${size#*x}
    else
      IFS=, read -r area_x area_y area_w area_h <<<"$area"
    fi
    read -r x y <<<"$place"
    w=${shown%x*} h=${shown#*x}
    left=$(( x - area_x )) right=$(( area_x + area_w - x - w ))
    above=$(( y - area_y )) below=$(( area_y + area_h - y - h ))
    [ $(( left - right )) -ge -1 ] && [ $(( left - right )) -le 1 ] ||
      die "screen $size, work area $area: the window at $x,$y is not centred across it ($left left, $right right)"
    [ "$below" -ge 0 ] && [ $(( above - below )) -ge 0 ] && [ $(( above - below )) -le 48 ] ||
      die "screen $size, work area $area: the window at $x,$y is not centred down it ($above above, $below below)"
    echo "ok: screen $size, work area $area: window $shown at $x,$y"
  done
  ;;
fullscreen)
  start_xvfb 1920x1080
  unpack
  start_demo
  # Waits up to 10 s for the window to reach a size.
  wait_size() {
    for _ in $(seq 100); do
      [ "$(geometry)" = "$1" ] && return 0
      sleep 0.1
    done
    return 1
  }
  wait_size 1280x960 || die "window $(geometry), not 1280x960"
  sleep 4
  cd "$work/run"  # the checker reads the pictures from gfx/
  press F11
  wait_size 1920x1080 || die "after F11 the window is $(geometry), not the screen's 1920x1080"
  sleep 2
  timeout 10 import -window root -depth 8 "ppm:$shots/fullscreen.ppm" 2>/dev/null ||
    die "no screenshot of the screen"
  "$check" enlarged "$shots/fullscreen.ppm" 4 "$shots/fullscreen-picture.ppm" ||
    die "in fullscreen the screen does not show the picture 4 times, centred on black"
  "$check" balls "$shots/fullscreen-picture.ppm" || die "in fullscreen the balls part is not showing"
  press F11
  wait_size 1280x960 || die "after F11 again the window is $(geometry), not 1280x960"
  sleep 2
  timeout 10 import -window "$wid" -depth 8 "ppm:$shots/window-again.ppm" 2>/dev/null ||
    die "no screenshot of the window"
  "$check" enlarged "$shots/window-again.ppm" 4 "$shots/window-again-picture.ppm" ||
    die "back in the window, the picture is not shown 4 times"
  press alt+Return
  wait_size 1920x1080 || die "after Alt+Enter the window is $(geometry), not the screen's 1920x1080"
  sleep 1
  press Escape
  wait_exit 20
  [ "$status" -eq 1 ] || die "exit status $status after Escape in fullscreen, not 1"
  [ -s "$work/stdout" ] && die "unexpected standard output: $(cat "$work/stdout")"
  expect_stderr
  echo "ok: window 1280x960; F11: the screen 1920x1080 with the picture 4 times, centred on black; F11: back; Alt+Enter: fullscreen; Escape: status 1"
  ;;
missing)
  start_xvfb
  for file in gfx/font8.pbm gfx/3Dball-c.ppm snd/sample-7.wav ""; do
    unpack
    what=${file:-window}
    if [ -n "$file" ]; then
      rm "$work/run/$file"
    else
      export SDL_VIDEODRIVER=no-such-driver
    fi
    wine_started=1
    (cd "$work/run" && timeout 60 wine ./qirodemo.exe >"$work/stdout" 2>"$work/stderr")
    status=$?
    unset SDL_VIDEODRIVER
    [ "$status" -eq 2 ] || die "missing $what: exit status $status, not 2"
    line=$(errors | grep -F "$what")
    [ "$(echo "$line" | grep -c .)" -eq 1 ] || die "missing $what: no one line naming it: $(errors)"
    expect_stderr "$line"
    echo "ok: missing $what: $line"
  done
  ;;
ctrl)
  start_xvfb
  unpack
  cp "$build/start_as.exe" "$work/run/" || die "no start_as.exe in $build"
  wine_started=1
  # Ctrl+C only: Wine's server does not deliver Ctrl+Break events (the
  # program takes both through the one handler).
  for event in c; do
    rm -f "$work/run/status.txt"
    # Wine gives a console program a console when it runs on a terminal.
    (cd "$work/run" && timeout 90 script -qec "wine start_as.exe console-$event qirodemo.exe status.txt" \
       /dev/null </dev/null >"$work/console" 2>&1)
    [ -s "$work/run/status.txt" ] ||
      die "Ctrl+$event: the program did not end: $(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/console")"
    status=$(tr -d '\r\n' < "$work/run/status.txt")
    [ "$status" = 130 ] || die "exit status $status after Ctrl+$event, not 130"
    echo "ok: Ctrl+$event: status 130"
  done
  ;;
console)
  # Wine delivers Ctrl+C to a program but not Ctrl+Break, nor a logoff or a
  # shutdown: the handler itself is called with each.
  wine_started=1
  (cd "$build" && timeout 60 wine ./console_events.exe >"$work/stdout" 2>"$work/stderr")
  status=$?
  tr -d '\r' < "$work/stdout"
  [ "$status" -eq 0 ] || die "the console handler: status $status; standard error: $(errors)"
  ;;
explorer)
  # Started as from Explorer, with no console and no standard error, a
  # failure shows its line in a message box, captioned QIRODEMO, beside the
  # window; the demo ends with status 2 once the box is closed.
  start_xvfb 1280x1024
  unpack
  rm "$work/run/gfx/font8.pbm"
  cp "$build/start_as.exe" "$work/run/" || die "no start_as.exe in $build"
  wine_started=1
  (cd "$work/run" && exec timeout 90 wine start_as.exe explorer qirodemo.exe status.txt \
     </dev/null >"$work/stdout" 2>"$work/stderr") &
  demo_pid=$!
  box=
  for _ in $(seq 300); do
    for candidate in $(xdotool search --name '^QIRODEMO$' 2>/dev/null); do
      wid=$candidate
      [ "$(geometry)" != 960x720 ] && box=$candidate
    done
    [ -n "$box" ] && break
    sleep 0.2
  done
  [ -n "$box" ] || die "no message box appeared"
  wid=$box
  box_size=$(geometry)
  timeout 10 import -window "$box" -depth 8 "ppm:$shots/message-box.ppm" 2>/dev/null
  timeout 10 xdotool key --window "$box" Return 2>/dev/null
  wait_exit 30
  status=$(tr -d '\r\n' < "$work/run/status.txt" 2>/dev/null)
  [ "$status" = 2 ] || die "exit status ${status:-none} after the message box, not 2"
  echo "ok: from Explorer: a message box ($box_size) for the missing font, status 2"
  ;;
nosource)
  # As on a machine without Debian's source packages: SDL's build stops at
  # once with one line, leaving no half-built SDL for the zip to take.
  mkdir -p "$work/bin"
  printf '#!/bin/sh\necho "E: You must put some '"'"'deb-src'"'"' URIs in your sources.list" >&2\nexit 100\n' \
    >"$work/bin/apt-get"
  chmod +x "$work/bin/apt-get"
  PATH="$work/bin:$PATH" "$(dirname "$0")/../../tools/windows-sdl" "$work/sdl" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 1 ] || die "without the source: status $status, not 1"
  [ "$(errors | grep -c .)" -eq 1 ] || die "without the source: not one line: $(errors)"
  grep -q "libsdl1.2" "$work/stderr" || die "without the source: the line does not name it: $(errors)"
  [ -e "$work/sdl/prefix" ] && die "without the source: an SDL build was left in $work/sdl/prefix"
  echo "ok: without the source: $(errors)"
  ;;
*)
  die "unknown case $case_name"
  ;;
esac

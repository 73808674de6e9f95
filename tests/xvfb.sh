# Sourced by the scripts that run the real program on a private Xvfb display:
# a scratch folder $work, removed at exit together with the display and the
# program ($xvfb_pid, $demo_pid), die, start_xvfb, and what the scripts do
# with the program's window ($wid): geometry, press, wait_exit and
# show_parts; and ticks, a process's processor time.
#
# Sourcing it takes over two things of the sourcing script: its EXIT trap
# (set here to cleanup; a script that needs its own must call cleanup from
# it) and, once start_xvfb runs, its file descriptor 3 (where Xvfb writes the
# display's number).
work=$(mktemp -d)
xvfb_pid=
demo_pid=

cleanup() {
  # Continued too, in case a test had stopped it (SIGSTOP).
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null && kill -s CONT "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# ticks PID: user and system time of the process so far, in clock ticks
# (the benchmarks' measure of a program's processor time).
ticks() {
  local stat
  stat=$(cat "/proc/$1/stat") || return 1
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $(( fields[11] + fields[12] ))
}

die() { echo "FAIL: $*" >&2; exit 1; }

# start_xvfb [WIDTHxHEIGHT]: a private display of that size (default 640x480),
# exported as DISPLAY once the server is ready.
start_xvfb() {
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-640x480}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || die "Xvfb did not start"
  export DISPLAY=:$(head -n1 "$work/display")
}

# The window $wid's size, WIDTHxHEIGHT.
geometry() {
  xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# The window $wid's place on the screen (its top left corner, inside any
# frame a window manager adds), X,Y.
place() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x "," y}'
}

# placed_in AREA: whether the window $wid (at place and geometry) lies inside
# the work area AREA (x,y,width,height) with its middle within 40 pixels of
# the area's middle each way: a window placed with room for a title bar of up
# to 64 pixels above it sits up to 32 pixels higher. Says where it is when
# not.
placed_in() {
  local x y w h ax ay aw ah
  IFS=, read -r x y <<<"$(place)"
  IFS=x read -r w h <<<"$(geometry)"
  IFS=, read -r ax ay aw ah <<<"$1"
  local dx=$(( 2 * x + w - 2 * ax - aw )) dy=$(( 2 * y + h - 2 * ay - ah ))
  if [ "$x" -ge "$ax" ] && [ "$y" -ge "$ay" ] && [ $(( x + w )) -le $(( ax + aw )) ] &&
     [ $(( y + h )) -le $(( ay + ah )) ] && [ "${dx#-}" -le 80 ] && [ "${dy#-}" -le 80 ]; then
    return 0
  fi
  echo "the window ${w}x${h} at $x,$y, its middle $(( dx / 2 )),$(( dy / 2 )) from the work area's"
  return 1
}

# wait_placed AREA: waits up to 3 s for the window $wid to be placed in the
# work area AREA (placed_in); dies saying where it is when it is not.
wait_placed() {
  local where
  for _ in $(seq 30); do
    where=$(placed_in "$1") && return 0
    sleep 0.1
  done
  die "work area $1: $where"
}

# press KEY: held over a few frames on the window $wid: the demo polls once a
# frame, and a key pressed and released between two polls does nothing.
press() {
  timeout 10 xdotool keydown --window "$wid" "$1" 2>/dev/null
  sleep 0.15
  timeout 10 xdotool keyup --window "$wid" "$1" 2>/dev/null
}

# wait_exit SECONDS: waits that long at most for the program ($demo_pid) to
# end and sets status; a program still running fails the test, after the
# sourcing script's report_hang where it has one.
wait_exit() {
  for _ in $(seq $(( $1 * 10 ))); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$demo_pid" 2>/dev/null; then
    if declare -F report_hang >/dev/null; then report_hang; fi
    die "the demo did not exit; its standard error: $(cat "$work/stderr")"
  fi
  wait "$demo_pid"
  status=$?
  demo_pid=
}

# show_parts: the balls part showing, then Space to the ball scroller and to
# the logo part, each seen on a screenshot (the sourcing script's shot NAME,
# into $shots/NAME.ppm) by the picture checker $check.
show_parts() {
  shot balls && "$check" balls "$shots/balls.ppm" || die "the balls part is not showing"
  # The scroll text begins with a run of spaces: at 4 pixels a frame (key p,
  # pressed here and kept for the next part) its letters soon fill the strip.
  press p
  sleep 0.2
  press space
  sleep 4
  shot scroller && "$check" scroller "$shots/scroller.ppm" || die "Space did not move on to the ball scroller"
  press space
  sleep 1
  shot logo && "$check" logo "$shots/logo.ppm" || die "Space did not move on to the logo part"
}

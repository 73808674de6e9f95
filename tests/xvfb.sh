# Sourced by the scripts that run the real program on a private Xvfb display:
# a scratch folder $work, removed at exit together with the display and the
# program ($xvfb_pid, $demo_pid), die, and start_xvfb.
#
# Sourcing it takes over two things of the sourcing script: its EXIT trap
# (set here to cleanup; a script that needs its own must call cleanup from
# it) and, once start_xvfb runs, its file descriptor 3 (where Xvfb writes the
# display's number).
work=$(mktemp -d)
xvfb_pid=
demo_pid=

cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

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

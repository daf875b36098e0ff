# Sourced by the end-to-end scripts: a temporary folder `work`, failing with
# a message, waiting for a condition, reading a probe's lines, and an X
# server (Xvfb) of their own on a free display.
#
# When the script ends, its own stop_programs (if it defines one) runs first,
# then the X server is stopped and `work` removed.

work=$(mktemp -d)
xvfb_pid=
end_of_test() {
  if declare -F stop_programs >/dev/null; then stop_programs; fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap end_of_test EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1; shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Reads the next line of the script's probe, the coprocess PROBE (named
# $probe_name, its errors in $work/probe.log), into $line, waiting up to 60
# seconds.
next_line() {
  IFS= read -r -t 60 -u "${PROBE[0]}" line || fail "$probe_name said nothing more; it said: $(cat "$work/probe.log")"
}

# Starts Xvfb on a free display and points DISPLAY at it.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  echo "X server on $DISPLAY"
}

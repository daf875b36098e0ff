#!/usr/bin/env bash
# The progress window's first frame as another X client sees it.
#
# Starts Xvfb on a free display and first_frame_probe, which starts the main
# window and presses "Make Background". The probe holds the build at its
# first pass of pending events, before which the build has let no event run:
# a screenshot of the progress window taken then (xwd) must already show the
# window as it draws itself, not an undrawn frame.
#
# Usage: first_frame.sh FIRST_FRAME_PROBE OUTPUT_FOLDER   (pictures go there)
set -euo pipefail

probe=$1
out=$2

stop_programs() { [ -n "${PROBE_PID:-}" ] && kill "$PROBE_PID" 2>/dev/null || true; }

# shellcheck source=x_server.sh
. "$(dirname "$0")/x_server.sh"

start_x_server

probe_name=first_frame_probe
coproc PROBE { QT_QPA_PLATFORM=xcb "$probe" "$out" 2>"$work/probe.log"; }

next_line
[[ $line =~ ^held\ ([0-9]+)$ ]] || fail "first_frame_probe said '$line', not that it holds the build"
window=${BASH_REMATCH[1]}
xwd -id "$window" -silent >"$work/first.xwd" || fail "no screenshot of the progress window $window"
echo "$work/first.xwd" >&"${PROBE[1]}"

next_line
[[ $line =~ ^differ\ ([0-9]+)\ of\ ([0-9]+)$ ]] || fail "first_frame_probe said '$line', not how many pixels differ"
differ=${BASH_REMATCH[1]}
compared=${BASH_REMATCH[2]}
[ "$compared" -gt 0 ] || fail "no pixel of the progress window was compared"
[ "$differ" = 0 ] ||
  fail "as the build began, $differ of $compared pixels of the progress window on the screen were not its drawing (pictures in $out)"
echo "as the build began, all $compared pixels of the progress window on the screen were its drawing"

next_line
[ "$line" = built ] || fail "first_frame_probe said '$line', not 'built'"
echo "PASS"

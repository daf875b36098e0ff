#!/usr/bin/env bash
# The fade-in as the X server sees it, with no input sent to any window.
#
# Starts Xvfb on a free display and fade_probe, which fades a window from
# alpha 0 to 230 in steps of 1 and holds inside the fade at a few alphas.
# At each hold the window's _NET_WM_WINDOW_OPACITY must already be that
# alpha: the step reached the X server as it was made, not at some later
# event. After the fade it must end at 230.
#
# Usage: fade_steps.sh FADE_PROBE
set -euo pipefail

probe=$1
holds=(1 115 229)

stop_programs() { [ -n "${PROBE_PID:-}" ] && kill "$PROBE_PID" 2>/dev/null || true; }

# shellcheck source=x_server.sh
. "$(dirname "$0")/x_server.sh"

# The opacity property is a 32-bit cardinal: alpha / 255 of 0xffffffff,
# which is exactly alpha times 0x01010101.
opacity_of() { echo $(($1 * 0x01010101)); }
opacity() {
  xprop -id "$window" _NET_WM_WINDOW_OPACITY 2>/dev/null | sed -n 's/^_NET_WM_WINDOW_OPACITY(CARDINAL) = //p'
}
opacity_is() { [ "$(opacity)" = "$1" ]; }

start_x_server

probe_name=fade_probe
coproc PROBE { QT_QPA_PLATFORM=xcb "$probe" "${holds[@]}" 2>"$work/probe.log"; }

next_line
[[ $line =~ ^window\ ([0-9]+)$ ]] || fail "fade_probe said '$line', not its window"
window=${BASH_REMATCH[1]}

for alpha in "${holds[@]}"; do
  next_line
  [ "$line" = "held $alpha" ] || fail "fade_probe said '$line', not 'held $alpha'"
  expected=$(opacity_of "$alpha")
  wait_for 300 opacity_is "$expected" ||
    fail "held at alpha $alpha inside the fade, the window's opacity is '$(opacity)', not $expected"
  echo "alpha $alpha: opacity $expected"
  echo >&"${PROBE[1]}"
done

next_line
[ "$line" = "faded" ] || fail "fade_probe said '$line', not 'faded'"
final=$(opacity_of 230)
wait_for 300 opacity_is "$final" || fail "after the fade the window's opacity is '$(opacity)', not $final"
echo "alpha 230: opacity $final"
echo "PASS"

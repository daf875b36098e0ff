#!/usr/bin/env bash
# End-to-end: the real program in a real X server.
#
# Starts Xvfb on a free display, puts a copy of the program into a temporary
# program folder whose config.dat names a temporary game's console folder,
# starts it, waits without sending any input until the main window has faded
# in to alpha 230, clicks "Make Background", checks that the progress window
# belongs to the main window (WM_TRANSIENT_FOR), waits for background01.vtf
# and checks its size and header, takes screenshots, closes the program with
# its close glyph and checks that it ended.
#
# Usage: make_background.sh PROGRAM OUTPUT_FOLDER   (screenshots go there)
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)

# Places in the main window (pixels from its top-left corner): the centres of
# "Make Background" (569, 675, 117 x 24) and of the close glyph (796, 8, 11 x 14).
make_x=627; make_y=687
close_x=801; close_y=15

texture_size=1398320                        # 1024 x 1024, DXT5, full chain
header_start=56544600070000000100000040000000  # "VTF\0", 7.1, header of 64 bytes

app_pid=
stop_programs() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true; }

# shellcheck source=x_server.sh
. "$(dirname "$0")/x_server.sh"

# --- X server ---------------------------------------------------------------
start_x_server

# --- program and game folders -----------------------------------------------
console="$work/game/cstrike/materials/console"
mkdir -p "$work/program" "$console"
cp "$program" "$work/program/orvanel"
printf '%s\r\n' "$console" >"$work/program/config.dat"

QT_QPA_PLATFORM=xcb "$work/program/orvanel" >"$work/program.log" 2>&1 &
app_pid=$!

# The main window: the first window of the program that is shown.
window=
find_window() {
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1)
  [ -n "$window" ]
}
wait_for 300 find_window || fail "no window appeared; program output: $(cat "$work/program.log")"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "main window $window at $X,$Y, $WIDTH x $HEIGHT"
[ "$WIDTH" = 820 ] && [ "$HEIGHT" = 711 ] || fail "the main window is $WIDTH x $HEIGHT, not 820 x 711"

# --- fade-in ----------------------------------------------------------------
# With no input at all, the window's opacity must reach 230 of 255: a 32-bit
# cardinal, 230 / 255 of 0xffffffff, which is exactly 230 times 0x01010101.
faded_in_opacity=$((230 * 0x01010101))
opacity() {
  xprop -id "$window" _NET_WM_WINDOW_OPACITY 2>/dev/null | sed -n 's/^_NET_WM_WINDOW_OPACITY(CARDINAL) = //p'
}
faded_in() { [ "$(opacity)" = "$faded_in_opacity" ]; }
wait_for 300 faded_in || fail "with no input sent, the main window's opacity is '$(opacity)', not $faded_in_opacity"
echo "main window faded in: opacity $faded_in_opacity"

# --- Make Background --------------------------------------------------------
# While the build runs, the progress window must name the main window in
# WM_TRANSIENT_FOR, so that a window manager keeps it above. It shows only
# for a fraction of a second, so a watcher on the root window reads the
# property of every window the moment it is mapped.
transients="$work/transients"
: >"$transients"
stdbuf -oL xev -root -event substructure 2>/dev/null | {
  mapped=
  while read -r line; do
    case $line in
      MapNotify*) mapped=1 ;;
      *"window 0x"*)
        if [ -n "$mapped" ]; then
          w=${line#*window }
          xprop -id "${w%%,*}" WM_TRANSIENT_FOR >>"$transients" 2>/dev/null || true
        fi
        mapped= ;;
      *) mapped= ;;
    esac
  done
} &  # ends with the X server
sleep 0.5  # let the watcher start

# The buttons take no commands until start-up (the fade-in, config.dat) has
# finished, so a click may come too early: click again until the texture
# appears. A click during a build reaches a disabled window and does nothing,
# so the next click waits a moment.
texture="$console/background01.vtf"
main_id=$(printf '0x%x' "$window")
only_main_window() { [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" = 1 ]; }
build_done() { [ -e "$texture" ] && only_main_window; }
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  rm -f "$texture"
  xdotool mousemove --window "$window" "$make_x" "$make_y" click 1
  wait_for 150 build_done && break
  sleep 1
done
[ -e "$texture" ] || fail "no background01.vtf after $attempt clicks; program output: $(cat "$work/program.log")"
only_main_window || fail "the progress window stayed"
progress_seen() { grep -q 'WM_TRANSIENT_FOR' "$transients"; }
wait_for 50 progress_seen || fail "no window was seen to be mapped during the build"
grep -q "window id # $main_id\$" "$transients" ||
  fail "no window mapped during the build names the main window $main_id in WM_TRANSIENT_FOR: $(cat "$transients")"
echo "texture written after $attempt click(s); progress window: $(grep -m1 "window id # $main_id" "$transients")"

size=$(stat -c %s "$texture")
[ "$size" = "$texture_size" ] || fail "background01.vtf is $size bytes, not $texture_size"
header=$(head -c 16 "$texture" | od -An -tx1 | tr -d ' \n')
[ "$header" = "$header_start" ] || fail "background01.vtf starts $header, not $header_start"
echo "background01.vtf: $size bytes, header $header"

# --- screenshots ------------------------------------------------------------
sleep 0.5  # let the last repaint reach the screen
xwd -root -silent >"$out/e2e_screen.xwd"
xwd -id "$window" -silent >"$out/e2e_main_window.xwd"
if command -v python3 >/dev/null; then
  for name in e2e_screen e2e_main_window; do
    python3 "$here/xwd_to_png.py" "$out/$name.xwd" "$out/$name.png" || echo "could not convert $name.xwd"
  done
fi
echo "screenshots in $out"

# --- close glyph --------------------------------------------------------------
kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the close glyph was clicked"
xdotool mousemove --window "$window" "$close_x" "$close_y" click 1
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 100 program_ended || fail "the program did not end at the close glyph"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "PASS"

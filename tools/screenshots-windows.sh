#!/usr/bin/env bash
# Screenshots of tempix.exe under Wine for the README, as tools/screenshots.sh
# takes them of the Linux program: the main window replaying the clean and
# the noisy sample, the Info window, the tray menu and the four pages of the
# preferences, on Xvfb with openbox and trayer. Writes docs/screenshots/windows-*.png.
#   tools/screenshots-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/windows-gui-session.sh "${1:-build-windows}"
if tool="$(gui_missing_tool)"; then
  echo "screenshots-windows: $tool is missing (tools/install-deps.sh)" >&2
  exit 1
fi
[ -f "$TEMPIX_EXE" ] || { echo "screenshots-windows: no $TEMPIX_EXE; build first (tools/build-windows.sh)" >&2; exit 1; }
gui_start_display
gui_start_wine
out=docs/screenshots
mkdir -p "$out"
export TZ=Europe/London
settings="$(winepath -w "$gui_work/registry.reg")"

window() {
  gui_window_named "$1" || { echo "screenshots-windows: the window \"$1\" never came" >&2; cat "$gui_work/err.txt" >&2; exit 1; }
}
shot() {
  /usr/bin/import -window "$1" "$out/$2"
  echo "wrote $out/$2"
}

# Runs tempix.exe on a sample at twenty times real time (20 s are six and
# a half minutes of signal) on a simulated clock, then saves the window.
replay() {
  wine "$TEMPIX_EXE" -NoReg --registry "$settings" --replay "samples/$1" --dry-run \
    --start-time 2024-06-01T10:00:00Z --speed 20 >"$gui_work/out.txt" 2>"$gui_work/err.txt" &
  replay_pid=$!
  gui_pids+=("$replay_pid")
  main="$(window "The Orvik Skyvane driver")"
  sleep 20
  shot "$main" "$2"
}
close_main() {
  xdotool windowactivate --sync "$main" key alt+F4
  wait "$replay_pid" || true
}

replay clean-2024-06-01.mfs windows-clean.png
xdotool windowfocus --sync "$main" key F2
info="$(window "Info")"
sleep 0.5
shot "$info" windows-info.png
xdotool windowfocus --sync "$info" key Escape
close_main
replay noisy-2024-06-01.mfs windows-noisy.png

# The tray menu, opened by a right click on the icon once the window is
# minimised into the tray; its "Open Window" brings the window back.
xdotool windowminimize "$main"
gui_wait_state "$main" unmapped
before="$(gui_popups)"
read -r ix iy <<<"$(gui_tray_icon)"
xdotool mousemove "$ix" "$iy" click 3
menu="$(gui_new_popup "$before")" || { echo "screenshots-windows: the tray menu never came" >&2; exit 1; }
sleep 0.3
read -r mx my mw mh < <(gui_place "$menu")
# The menu with the notification area above it.
/usr/bin/import -window root -crop "$((1024 - mx))x$((my + mh + 4))+${mx}+0" "$out/windows-tray-menu.png"
echo "wrote $out/windows-tray-menu.png"
xdotool mousemove $((mx + mw / 2)) $((my + mh / 2)) click 1
gui_wait_state "$main" viewable
xdotool mousemove 10 700
close_main

# The preferences of a driver that is not replaying; without a chosen port
# nothing is opened or set. Ctrl+Tab goes from page to page.
wine "$TEMPIX_EXE" -NoReg --registry "$settings" >"$gui_work/out.txt" 2>"$gui_work/err.txt" &
replay_pid=$!
gui_pids+=("$replay_pid")
main="$(window "The Orvik Skyvane driver")"
xdotool windowfocus --sync "$main" key ctrl+p
prefs="$(window "Skyvane Configuration")"
sleep 0.5
for page in general date-time-format colours log-settings; do
  shot "$prefs" "windows-preferences-$page.png"
  xdotool windowfocus --sync "$prefs" key ctrl+Tab
  sleep 0.4
done
xdotool windowfocus --sync "$prefs" key Escape
close_main

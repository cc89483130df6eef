#!/usr/bin/env bash
# The windows of tempix.exe under Wine, on Xvfb with openbox as the window
# manager and trayer as the notification area, driven by xdotool and read
# with xwininfo and xprop: the main window's caption and size, the tray
# icon docked and its menu, hiding on minimise, F1, F2, Ctrl+P and every
# page of the preferences, a second instance refused, and the close box.
#   tools/run-tests-windows-gui.sh [BUILD_DIR]   (default build-windows)
# Prints "ok - ..." or "FAIL - ..." for each check; exits 1 when one failed.
# Without the tools it says "[  SKIPPED ]" and why, and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/windows-gui-session.sh "${1:-build-windows}"

if tool="$(gui_missing_tool)"; then
  echo "[  SKIPPED ] the window tests need $tool (tools/install-deps.sh)"
  exit 0
fi
[ -f "$TEMPIX_EXE" ] || { echo "run-tests-windows-gui: no $TEMPIX_EXE; build first (tools/build-windows.sh)" >&2; exit 1; }
gui_start_display
gui_start_wine

failures=0
check() {
  local name="$1"
  shift
  if "$@"; then
    echo "ok - $name"
  else
    echo "FAIL - $name"
    failures=$((failures + 1))
  fi
}

# The driver without stored settings, on a settings file of its own; no
# port is chosen, so nothing is opened and the clock is never set.
wine "$TEMPIX_EXE" -NoReg --registry "$(winepath -w "$gui_work/registry.reg" 2>/dev/null)" \
  >"$gui_work/tempix.out" 2>"$gui_work/tempix.err" &
tempix_pid=$!
gui_pids+=("$tempix_pid")

main="$(gui_window_named "The Orvik Skyvane driver")" || {
  echo "FAIL - the main window never came"
  cat "$gui_work/tempix.err" >&2
  exit 1
}
echo "ok - the main window shows with the caption \"The Orvik Skyvane driver\""

# A second start finds the mutex "Tempix" held: its message box, then exit code 255.
wine "$TEMPIX_EXE" -NoReg >"$gui_work/second.out" 2>&1 &
second_pid=$!
gui_pids+=("$second_pid")
refused() {
  local box
  box="$(gui_window_named "Orvik Clock Error")" || return 1
  xdotool windowactivate --sync "$box" key Return
  local status=0
  wait "$second_pid" || status=$?
  [ "$status" -eq 255 ]
}
check "a second tempix.exe says \"Orvik Clock Error\" and ends with 255" refused

# Under a window manager Wine's X window is the client area with the menu
# bar above it (a menu bar is one line of the menu font).
main_size_is_right() {
  local w h
  read -r w h < <(gui_size "$main")
  [ "$w" -eq 585 ] && [ "$h" -gt 374 ] && [ "$h" -le $((374 + 30)) ]
}
check "the main window's client area is 585 x 374 below its menu bar" main_size_is_right
not_resizable() {
  local hints
  hints="$(xprop -id "$main" WM_NORMAL_HINTS)"
  local min max
  min="$(sed -n 's/.*minimum size: //p' <<<"$hints")"
  max="$(sed -n 's/.*maximum size: //p' <<<"$hints")"
  [ -n "$min" ] && [ "$min" = "$max" ]
}
check "the main window cannot be resized" not_resizable

icon=""
for _ in $(seq 50); do
  icon="$(gui_tray_icon)"
  [ -n "$icon" ] && break
  sleep 0.1
done
check "the tray icon docks in the notification area" test -n "$icon"
read -r icon_x icon_y <<<"${icon:-0 0}"

# A right click while the window shows opens no menu.
before="$(gui_popups)"
xdotool mousemove "$icon_x" "$icon_y" click 3
sleep 1
check "a right click on the icon while the window shows opens no menu" test "$(gui_popups)" = "$before"
xdotool key Escape mousemove 10 700

hidden() { [ "$(gui_map_state "$main")" = "unmapped" ] && ! xprop -id "$main" WM_STATE | grep -q "window state"; }
minimise() {
  xdotool windowminimize "$main"
  for _ in $(seq 50); do hidden && return 0; sleep 0.1; done
  return 1
}
check "minimised, the window leaves the task bar: only the tray icon stays" minimise
check "... and it is no longer in the window manager's list" \
  bash -c "! xprop -root _NET_CLIENT_LIST | grep -qi '$(printf '0x%x' "$main")'"

# A right click while hidden opens the tray menu at the cursor, with its
# three items; the middle one, "Open Window", brings the window back.
xdotool mousemove "$icon_x" "$icon_y" click 3
menu="$(gui_new_popup "$before" || true)"
check "a right click on the icon while hidden opens the tray menu" test -n "$menu"
if [ -n "$menu" ]; then
  read -r mx my mw mh < <(gui_place "$menu")
  xdotool mousemove $((mx + mw / 2)) $((my + mh / 2)) click 1
  check "the menu's \"Open Window\" restores the window" gui_wait_state "$main" viewable
fi
xdotool mousemove 10 700
check "minimised again" minimise
xdotool mousemove "$icon_x" "$icon_y" click 1
check "a click on the tray icon restores the window" gui_wait_state "$main" viewable
xdotool mousemove 10 700
sleep 0.5

# F2: the Info window, 266 x 135, not modal.
xdotool windowfocus --sync "$main" key F2
info="$(gui_window_named "Info" || true)"
check "F2 opens the Info window" test -n "$info"
if [ -n "$info" ]; then
  check "the Info window's client area is 266 x 135" test "$(gui_size "$info")" = "266 135"
  xdotool windowfocus --sync "$info" key Escape
  check "Esc closes the Info window" gui_wait_state "$info" unmapped
fi

# F1: the help page; with no help beside the program, the message box that says so.
xdotool windowfocus --sync "$main" key F1
helpbox="$(gui_window_named "HTML HELP System" || true)"
check "F1 without a help page says \"HTML HELP System\"" test -n "$helpbox"
[ -n "$helpbox" ] && xdotool windowfocus --sync "$helpbox" key Return
sleep 0.5

# Ctrl+P: the preferences, 470 x 314; Ctrl+Tab shows each of the four
# pages in turn (each looks different) and comes back to the first.
xdotool windowfocus --sync "$main" key ctrl+p
prefs="$(gui_window_named "Skyvane Configuration" || true)"
check "Ctrl+P opens the preferences \"Skyvane Configuration\"" test -n "$prefs"
if [ -n "$prefs" ]; then
  check "the preferences' client area is 470 x 314" test "$(gui_size "$prefs")" = "470 314"
  sleep 0.5
  sums=()
  for page in 0 1 2 3 4; do
    /usr/bin/import -window "$prefs" "$gui_work/page$page.png"
    sums+=("$(/usr/bin/convert "$gui_work/page$page.png" rgb:- | md5sum | cut -d' ' -f1)")
    xdotool windowfocus --sync "$prefs" key ctrl+Tab
    sleep 0.4
  done
  check "the four pages differ from each other" \
    test "$(printf '%s\n' "${sums[@]:0:4}" | sort -u | wc -l)" -eq 4
  check "Ctrl+Tab after the last page shows the first again" test "${sums[4]}" = "${sums[0]}"
  xdotool windowfocus --sync "$prefs" key Escape
  check "Esc leaves the preferences" gui_wait_state "$prefs" unmapped
fi

# The close box (alt+F4 through the window manager) ends the driver.
xdotool windowactivate --sync "$main" key alt+F4
ended() {
  for _ in $(seq 100); do
    kill -0 "$tempix_pid" 2>/dev/null || { wait "$tempix_pid"; return $?; }
    sleep 0.1
  done
  return 1
}
check "the close box ends the program with exit code 0" ended

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; the program said:"
  cat "$gui_work/tempix.err"
  exit 1
fi
echo "all window checks passed"

# Sourced by the scripts that drive tempix.exe under Wine on a display of
# their own: Xvfb with openbox as the window manager and trayer as the
# notification area, a Wine prefix, and helpers to find windows by title.
#   source tools/windows-gui-session.sh BUILD_DIR
# Sets DISPLAY, WINEPREFIX, TEMPIX_EXE and gui_work (a private folder);
# everything started is stopped on exit.

gui_build="$1"
TEMPIX_EXE="$gui_build/src/wingui/tempix.exe"

# The tools this needs, or the first one missing.
gui_missing_tool() {
  local tool
  for tool in Xvfb openbox trayer xdotool xwininfo xprop wine wineboot wineserver /usr/bin/import; do
    command -v "$tool" >/dev/null || { echo "$tool"; return 0; }
  done
  return 1
}

gui_work="$(mktemp -d /tmp/tempix-wingui-XXXXXX)"
chmod 700 "$gui_work"
gui_pids=()
gui_cleanup() {
  local pid
  # The prefix's programs (its shell with the tray too) go with the display.
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  for pid in "${gui_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$gui_work"
}
trap gui_cleanup EXIT

# Xvfb picks a free display and writes its number to the pipe.
gui_start_display() {
  exec 3> "$gui_work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$gui_work/xvfb.log" 2>&1 &
  gui_pids+=($!)
  exec 3>&-
  local _
  for _ in $(seq 100); do [ -s "$gui_work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$gui_work/display")"
  unset DBUS_SESSION_BUS_ADDRESS
  openbox >"$gui_work/openbox.log" 2>&1 &
  gui_pids+=($!)
  trayer --edge top --align right --widthtype pixel --width 120 --height 28 --SetDockType true \
    >"$gui_work/trayer.log" 2>&1 &
  gui_pids+=($!)
  for _ in $(seq 100); do xwininfo -root -tree | grep -q '"panel"' && break; sleep 0.1; done
  # The pointer away from the windows, so that no hint opens over them.
  xdotool mousemove 10 700
}

# A prefix of the build folder's own for the windows: Wine's shell, which
# holds the tray icons, stays on the display it was started on, so the
# prefix's programs must not outlive this display. One wineserver for the
# whole run makes each start quick.
gui_start_wine() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPREFIX="$(cd "$gui_build" && pwd)/wine-gui"
  export WINEPREFIX
  mkdir -p "$WINEPREFIX"
  wineserver -k 2>/dev/null || true
  wineserver -p
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$gui_work/wineboot.log" 2>&1
  fi
}

# Waits for a window by its exact title and prints its id.
gui_window_named() {
  local id="" _
  for _ in $(seq 100); do
    id="$(xdotool search --name "^$1\$" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || return 1
  echo "$id"
}

# "viewable" or "unmapped": whether the window shows.
gui_map_state() {
  xwininfo -id "$1" | sed -n 's/^  Map State: Is\(.*\)$/\1/p' | tr 'A-Z' 'a-z'
}

# Waits until the window's map state is the one given.
gui_wait_state() {
  local _
  for _ in $(seq 50); do
    [ "$(gui_map_state "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# Width and height of a window (for Wine's windows under a window manager:
# the client area with the menu bar).
gui_size() {
  xwininfo -id "$1" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}'
}

# The tray icon: a window of Wine's shell inside trayer's panel. Prints
# its middle point on the screen.
gui_tray_icon() {
  xwininfo -root -tree | awk '
    /"panel": \("panel" "trayer"\)/ { inside = 1; depth = index($0, "0x"); next }
    inside && index($0, "0x") > 0 && index($0, "0x") <= depth { inside = 0 }
    inside && /\("explorer.exe" "explorer.exe"\)/ {
      split($NF, a, "+"); split($(NF-1), s, "[x+]");
      if (!found) print a[2] + int(s[1] / 2), a[3] + int(s[2] / 2); found = 1 }'
}
# The mapped pop-up windows of the program (menus, message boxes have titles).
gui_popups() {
  local id w h
  for id in $(xwininfo -root -tree | awk '/\(has no name\): \("tempix.exe" "tempix.exe"\)/ { print $1 }'); do
    [ "$(gui_map_state "$id")" = "viewable" ] || continue
    read -r w h < <(gui_size "$id")
    if [ "$w" -gt 20 ]; then echo "$id"; fi
  done
  return 0
}

# Where a window is on the screen and how large: x y width height.
gui_place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print x, y, w, h}'
}

# Waits for a pop-up of the program that was not there before (the ids
# given, one a line) and prints its id.
gui_new_popup() {
  local menu="" _
  for _ in $(seq 30); do
    menu="$(gui_popups | grep -vxF -f <(echo "$1") | head -n1 || true)"
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || return 1
  echo "$menu"
}

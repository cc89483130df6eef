#!/usr/bin/env bash
# Screenshots of tempix for the README: the main window replaying the clean
# and the noisy sample, the Info window and the four pages of the
# preferences dialog, taken under Xvfb with trayer as the notification
# area. Writes docs/*.png.
#   tools/screenshots.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tempix="$build/src/gui/tempix"
[ -x "$tempix" ] || { echo "screenshots: no $tempix; build first (tools/build.sh $build)" >&2; exit 1; }
for tool in Xvfb trayer xdotool xwininfo /usr/bin/import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/tempix-shots-XXXXXX)"
chmod 700 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the pipe.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset DBUS_SESSION_BUS_ADDRESS
trayer --edge top --align right --widthtype pixel --width 120 --height 28 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xwininfo -root -tree | grep -q '"panel"' && break; sleep 0.1; done

export XDG_RUNTIME_DIR="$work" TEMPIX_REGISTRY="$work/registry.reg" TZ=Europe/London
caption="The Orvik Skyvane driver"

# Waits for a window by its exact title and prints its id.
window_named() {
  local id=""
  for _ in $(seq 50); do
    id="$(xdotool search --name "^$1\$" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "screenshots: the window \"$1\" never came" >&2; exit 1; }
  echo "$id"
}

# Opens the preferences with Ctrl+P and saves each of its four pages,
# going from page to page with Ctrl+Tab; Esc leaves it as Cancel does.
shoot_preferences() {
  local wid="$1"
  xdotool windowfocus --sync "$wid" key ctrl+p
  local dialog
  dialog="$(window_named "Skyvane Configuration")"
  sleep 0.5
  local page
  for page in general date-time-format colours log-settings; do
    /usr/bin/import -window "$dialog" "docs/tempix-preferences-$page.png"
    echo "wrote docs/tempix-preferences-$page.png"
    xdotool windowfocus --sync "$dialog" key ctrl+Tab
    sleep 0.3
  done
  xdotool windowfocus --sync "$dialog" key Escape
  sleep 0.3
}

# Runs tempix on a sample for the given seconds, then saves the window.
shoot() {
  local sample="$1" seconds="$2" out="$3" info="${4:-}"
  "$tempix" -NoReg --replay "samples/$sample" --dry-run --start-time 2024-06-01T10:00:00Z --speed 20 \
    >"$work/out.txt" 2>"$work/err.txt" &
  local pid=$!
  local wid=""
  for _ in $(seq 100); do
    wid="$(xdotool search --name "^$caption\$" 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "screenshots: the window never came" >&2; cat "$work/err.txt" >&2; exit 1; }
  sleep "$seconds"
  /usr/bin/import -window "$wid" "$out"
  echo "wrote $out"
  if [ -n "$info" ]; then
    xdotool windowfocus --sync "$wid" key F2
    local iid=""
    for _ in $(seq 50); do
      iid="$(xdotool search --name '^Info$' 2>/dev/null | head -n1 || true)"
      [ -n "$iid" ] && break
      sleep 0.1
    done
    [ -n "$iid" ] || { echo "screenshots: the Info window never came" >&2; exit 1; }
    sleep 0.5
    /usr/bin/import -window "$iid" "$info"
    echo "wrote $info"
  fi
  kill -TERM "$pid"
  wait "$pid" || true
}

mkdir -p docs
# Twenty times real time: 20 s of replay are six and a half minutes of signal.
shoot clean-2024-06-01.mfs 20 docs/tempix-clean.png docs/tempix-info.png
shoot noisy-2024-06-01.mfs 20 docs/tempix-noisy.png
# The preferences of a driver that is not replaying, so that the port list
# is the machine's; without a chosen port nothing is opened or set.
"$tempix" -NoReg >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
shoot_preferences "$(window_named "$caption")"
kill -TERM "$pid"
wait "$pid" || true

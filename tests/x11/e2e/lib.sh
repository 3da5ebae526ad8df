# What the X11 driver (tests/e2e/shared/driver_x11.sh) is built on, and the native program's own
# suites use besides it: a client of the tests' helper kept connected, the files the target
# writes, the marker key, the locks, a watcher of the windows made, runs to the end, and
# desktops of a script's own. Loaded by the driver; a suite sources tests/e2e/shared/driver.sh
# x11.
# Expects VT_TRAINER and VT_HELPER; skips (exit 77) without DISPLAY.

set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/checks.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: DISPLAY is not set: no X server to run the trainer on"
  exit 77
fi

X_TMP=$(mktemp -d)
X_TYPED=$X_TMP/typed
X_PRESSES=$X_TMP/presses

x_cleanup() {
  vt_end_all
  x_locks_off
  rm -rf "$X_TMP"
}
trap x_cleanup EXIT

# A client that stays for the whole script: an X server with no clients left resets itself, and
# a program started meanwhile could not connect.
"$VT_HELPER" idle </dev/null >"$X_TMP/idle.out" 2>&1 &
vt_track $!
if ! vt_wait 20 test -s "$X_TMP/idle.out"; then
  echo "FAIL: setup: cannot connect to the display $DISPLAY"
  exit 1
fi

# The trainer's shown window, if any.
x_trainer_xid() { xdotool search --onlyvisible --pid "$TRAINER_PID" 2>/dev/null | head -1; }
x_map_state() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: *//p'; }
x_trainer_unmapped() { [ "$(x_map_state "$TRAINER_XID")" = IsUnMapped ]; }
x_focus() { xdotool windowfocus --sync "$1" 2>/dev/null; }

x_key_is_down() { "$VT_HELPER" keysdown | grep -qx "$1"; }

# The end of what has been typed so far: the marker, a key no program here takes for itself,
# pressed once the wanted text is there, reaches the focused window after everything sent to it
# before. Text that came in between shows up in front of the marker, so nothing needs waiting
# out. At a pace the marker waits two paces first, the longest the trainer pauses between keys.
X_MARKER_KEY=period
X_MARKER=.
x_press_marker() {
  [ "${1:-0}" = 0 ] || sleep "$(awk -v ms="$1" 'BEGIN { print 2 * ms / 1000 }')"
  xdotool key "$X_MARKER_KEY"
}

x_lock_on() { xset q | grep -q "$1: *on"; }
x_locks_off() {
  x_lock_on 'Caps Lock' && xdotool key Caps_Lock
  x_lock_on 'Num Lock' && xdotool key Num_Lock
  return 0
}

# ---- Every top-level window made on the display, with marks in between to tell one run's
# from the next ----
X_WINDOWS=$X_TMP/windows
X_MARK=0
x_start_window_watcher() {
  : >"$X_WINDOWS"
  "$VT_HELPER" windows "$X_WINDOWS" </dev/null >"$X_TMP/windows.out" 2>&1 &
  vt_track $!
  vt_wait 20 grep -qx watching "$X_TMP/windows.out"
}
x_mark() {
  X_MARK=$((X_MARK + 1))
  xprop -root -f VT_MARK 8s -set VT_MARK "$X_MARK" && vt_wait 10 grep -qx "mark $X_MARK" "$X_WINDOWS"
}
# The windows made between the last two marks.
x_windows_between_marks() {
  awk -v from="mark $((X_MARK - 1))" -v to="mark $X_MARK" \
    '$0 == from { on = 1; next } $0 == to { on = 0 } on && $1 == "created" { printf "%s ", $2 }' \
    "$X_WINDOWS"
}

# Runs the trainer with ARGS to its end, the window watcher running; sets STATUS, OUT, ERR and
# MADE (the windows it made).
x_run_trainer() {
  x_mark
  timeout 10 "$VT_TRAINER" "$@" </dev/null >"$X_TMP/run.out" 2>"$X_TMP/run.err"
  STATUS=$?
  OUT=$(cat "$X_TMP/run.out")
  ERR=$(cat "$X_TMP/run.err")
  x_mark
  MADE=$(x_windows_between_marks)
}

# ---- A desktop of the script's own: a display and a window manager on it ----
X_SHARED_DISPLAY=$DISPLAY
X_DESKTOP=()  # the display's server first, then what runs on it

# Gone, or a zombie that only waits to be reaped.
x_ended() { [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }

# x_desktop_up SIZE WM [COMMAND...]: an Xvfb of SIZE (WxH) on a free display, COMMAND run on it
# (monitors, the pointer) before window manager WM starts and is ready; sets DISPLAY.
x_desktop_up() {
  local size=$1 wm=$2 shared_xvfb=${VT_XVFB_PID:-}
  shift 2
  vt_start_xvfb 120 "$size"
  local display_up=$?
  X_DESKTOP+=("$VT_XVFB_PID")
  VT_XVFB_PID=$shared_xvfb
  [ $display_up = 0 ] || return 1
  [ $# = 0 ] || "$@" || return 1
  vt_start_wm "$wm"
  local wm_up=$?
  X_DESKTOP+=("$VT_WM_PID")
  return $wm_up
}

# A 1024x768 desktop of the script's own under openbox, or the suite fails and finishes here.
x_openbox_desktop() {
  if ! command -v openbox >/dev/null; then
    check_fail "setup: openbox is not installed"
    check_finish
  fi
  if ! x_desktop_up 1024x768 openbox; then
    check_fail "setup: the display or openbox did not start"
    check_finish
  fi
}

# The display goes first: its clients end with it, and the window manager's session bus with
# the window manager (killed, the bus's runner would leave the bus behind). The trainer goes
# before it; DISPLAY is the shared one again.
x_desktop_down() {
  [ -z "${TRAINER_PID:-}" ] || vt_stop "$TRAINER_PID"
  TRAINER_PID=
  local pid
  [ ${#X_DESKTOP[@]} = 0 ] || kill "${X_DESKTOP[0]}" 2>/dev/null
  for pid in "${X_DESKTOP[@]:1}"; do
    vt_wait 10 x_ended "$pid" || kill "$pid" 2>/dev/null
  done
  for pid in "${X_DESKTOP[@]}"; do wait "$pid" 2>/dev/null; done
  X_DESKTOP=()
  export DISPLAY=$X_SHARED_DISPLAY
}

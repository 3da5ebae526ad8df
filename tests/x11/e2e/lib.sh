# Helpers for the native program's end-to-end scripts: start the trainer and a target window on
# the X display, wait for conditions with deadlines, and clean up whatever was started. Source it.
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

x_forget() { vt_forget "$1"; }

# A client that stays for the whole script: an X server with no clients left resets itself, and
# a program started meanwhile could not connect.
"$VT_HELPER" idle </dev/null >"$X_TMP/idle.out" 2>&1 &
vt_track $!
if ! vt_wait 20 test -s "$X_TMP/idle.out"; then
  echo "FAIL: setup: cannot connect to the display $DISPLAY"
  exit 1
fi

# The trainer, with the options given, and its window once it is on the screen; sets
# TRAINER_PID and TRAINER_XID.
x_trainer_xid() { xdotool search --onlyvisible --pid "$TRAINER_PID" 2>/dev/null | head -1; }
x_has_trainer() { TRAINER_XID=$(x_trainer_xid) && [ -n "$TRAINER_XID" ]; }
x_start_trainer() {
  "$VT_TRAINER" "$@" </dev/null >"$X_TMP/trainer.out" 2>"$X_TMP/trainer.err" &
  TRAINER_PID=$!
  vt_track "$TRAINER_PID"
  vt_wait 20 x_has_trainer
}
x_stop_trainer() { vt_stop "$TRAINER_PID"; }
x_trainer_alive() { kill -0 "$TRAINER_PID" 2>/dev/null; }
x_map_state() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: *//p'; }
x_trainer_unmapped() { [ "$(x_map_state "$TRAINER_XID")" = IsUnMapped ]; }

# Waits up to SECONDS for the trainer to end; sets EXIT_CODE.
x_wait_trainer_exit() { vt_wait_exit "$TRAINER_PID" "$1"; }

# A window that records what is typed into it, and the keysym of each key press; sets
# TARGET_XID.
x_start_target() {
  : >"$X_TYPED"
  : >"$X_PRESSES"
  # Emptied first: the last target's id must not pass for this one's before it writes its own.
  : >"$X_TMP/target.out"
  "$VT_HELPER" target "$X_TYPED" "$X_PRESSES" </dev/null >"$X_TMP/target.out" 2>&1 &
  vt_track $!
  vt_wait 20 test -s "$X_TMP/target.out" && TARGET_XID=$(head -1 "$X_TMP/target.out")
}
x_focus() { xdotool windowfocus --sync "$1" 2>/dev/null; }
x_clear_target() { : >"$X_TYPED" && : >"$X_PRESSES"; }
x_focus_target() { x_clear_target && x_focus "$TARGET_XID"; }

# A window that reads the keyboard as games do: key presses go to KEYS (X_TYPED, as with the
# target, unless named), and the letter keys its once-a-frame look at the keyboard saw go down
# to X_POLLED; sets GAME_XID. Its stdout, X_GAME_OUT, reports the frames that looked late.
X_POLLED=$X_TMP/polled
X_GAME_OUT=$X_TMP/game.out
x_start_game() {
  local keys=${1:-$X_TYPED}
  : >"$keys"
  : >"$X_POLLED"
  : >"$X_GAME_OUT"
  # Appended to, so that clearing it while the game runs leaves no gap for its next lines.
  "$VT_HELPER" game "$keys" "$X_POLLED" </dev/null >>"$X_GAME_OUT" 2>&1 &
  vt_track $!
  vt_wait 20 x_game_shown
}
x_game_shown() { GAME_XID=$(grep -m1 -x '[0-9][0-9]*' "$X_GAME_OUT") && [ -n "$GAME_XID" ]; }
x_focus_game() { : >"$X_TYPED" && : >"$X_POLLED" && : >"$X_GAME_OUT" && x_focus "$GAME_XID"; }
x_polled() { cat "$X_POLLED"; }
# True if the game looked at the keyboard SPAN milliseconds or more after its look before, since
# it was last focused: a key down or up for less than that may have slipped past it unseen.
x_game_looked_late() {
  awk -v span="$1" '$1 == "late" && $2 >= span { late = 1 } END { exit !late }' "$X_GAME_OUT"
}

# The keys down now, by keysym name, on one line; empty when none is.
x_keys_down() { "$VT_HELPER" keysdown | tr '\n' ' ' | sed 's/ $//'; }
x_key_is_down() { "$VT_HELPER" keysdown | grep -qx "$1"; }

x_typed_is() { TYPED=$(cat "$X_TYPED") && [ "$TYPED" = "$1" ]; }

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
# x_wait_typed WANT [PACE_MS]: waits until the window shows WANT and then WANT and the marker;
# sets TYPED to the text in front of the marker.
x_wait_typed() {
  vt_wait 10 x_typed_is "$1" || return 1
  x_press_marker "${2:-0}"
  vt_wait 10 x_typed_is "$1$X_MARKER"
  local marked=$?
  TYPED=${TYPED%"$X_MARKER"}
  return $marked
}
# True once something has been typed and nothing more arrives for half a second; sets TYPED.
x_typed_settled() {
  vt_settled cat "$X_TYPED"
  local settled=$?
  TYPED=$SETTLED
  return $settled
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

# The display goes first: its clients end with it, and the window manager's session bus with
# the window manager (killed, the bus's runner would leave the bus behind). The trainer goes
# before it; DISPLAY is the shared one again.
x_desktop_down() {
  [ -n "${TRAINER_PID:-}" ] && x_stop_trainer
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

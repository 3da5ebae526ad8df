# The shared suites' driver for the native program on X11: the helper's target window records
# what arrived; keys go in through XTest, as the trainer's own do. Source driver.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../../x11/e2e/lib.sh"

# A window that records what is typed into it, and the keysym of each key press; sets
# TARGET_XID.
drv_start_target() {
  drv_clear_target
  # Emptied first: the last target's id must not pass for this one's before it writes its own.
  : >"$X_TMP/target.out"
  "$VT_HELPER" target "$X_TYPED" "$X_PRESSES" </dev/null >"$X_TMP/target.out" 2>&1 &
  DRV_TARGET_PID=$!
  vt_track "$DRV_TARGET_PID"
  vt_wait 20 test -s "$X_TMP/target.out" && TARGET_XID=$(head -1 "$X_TMP/target.out")
}
drv_stop_target() { vt_stop "$DRV_TARGET_PID"; }
# The trainer, with the options given, and its window once it is on the screen; sets
# TRAINER_PID and TRAINER_XID.
drv_start_trainer() {
  "$VT_TRAINER" "$@" </dev/null >"$X_TMP/trainer.out" 2>"$X_TMP/trainer.err" &
  TRAINER_PID=$!
  vt_track "$TRAINER_PID"
  vt_wait 20 drv_trainer_shown
}
drv_trainer_output() { cat "$X_TMP/trainer.out" "$X_TMP/trainer.err"; }
# In a UTF-8 locale, or xprop would write the caption's other characters as octal escapes.
drv_caption() {
  LC_ALL=C.UTF-8 xprop -notype -id "$TRAINER_XID" _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}
drv_clear_target() { : >"$X_TYPED" && : >"$X_PRESSES"; }
drv_focus_target() { drv_focus_window "$TARGET_XID"; }
drv_target_text() { cat "$X_TYPED"; }
drv_focus_target_and_press() { drv_focus_window "$TARGET_XID" "$@"; }

# Through the window manager when one runs, as a click would, or straight from the server; KEYS,
# if any, pressed from the same command with no pause before or between them. True if WINDOW
# has the focus afterwards.
drv_focus_window() {
  local window=$1 keys=("${@:2}")
  if vt_wm_up; then
    xdotool windowactivate --sync "$window" ${keys[@]:+key --delay 0 "${keys[@]}"} 2>/dev/null &&
      [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
  else
    xdotool windowfocus --sync "$window" ${keys[@]:+key --delay 0 "${keys[@]}"} 2>/dev/null &&
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]
  fi
}

# The game, a program of another class than the target, reads the keyboard as games do: its key
# presses go to DRV_GAME_KEYS, and the letter keys its once-a-frame look at the keyboard saw go
# down to DRV_POLLED. Its stdout, DRV_GAME_OUT, gives its window and the frames that looked late.
DRV_GAME_KEYS=$X_TMP/game.keys
DRV_POLLED=$X_TMP/polled
DRV_GAME_OUT=$X_TMP/game.out
drv_start_game() {
  drv_clear_game
  # Appended to, so that clearing it while the game runs leaves no gap for its next lines.
  "$VT_HELPER" game "$DRV_GAME_KEYS" "$DRV_POLLED" </dev/null >>"$DRV_GAME_OUT" 2>&1 &
  vt_track $!
  vt_wait 20 drv_game_shown
}
drv_game_shown() { GAME_XID=$(grep -m1 -x '[0-9][0-9]*' "$DRV_GAME_OUT") && [ -n "$GAME_XID" ]; }
drv_game_name() { echo vt-game; }
drv_target_name() { echo vt-target; }
drv_types_altgr() { true; }
drv_focus_game() { drv_focus_window "$GAME_XID"; }
drv_clear_game() { DRV_GAME_MARKED=0 && : >"$DRV_GAME_KEYS" && : >"$DRV_POLLED" && : >"$DRV_GAME_OUT"; }
drv_game_text() { cat "$DRV_GAME_KEYS"; }
drv_game_text_is() { GAMED=$(cat "$DRV_GAME_KEYS") && [ "$GAMED" = "$1" ]; }
drv_wait_game_typed() { drv_wait_game_seen "$1"; }

# A settings file of the user's must not add to what a script gives the trainer.
export XDG_CONFIG_HOME=$X_TMP/config
DRV_SETTINGS=$XDG_CONFIG_HOME/vantrope-trainer/vantrope-trainer.ini
drv_write_settings() { mkdir -p "$(dirname "$DRV_SETTINGS")" && printf '%s\n' "$1" >"$DRV_SETTINGS"; }
drv_settings_file() { basename "$DRV_SETTINGS"; }
# Its folder too: the trainer makes it when it makes the file.
drv_remove_settings() { rm -rf "$(dirname "$DRV_SETTINGS")"; }
drv_settings_text() { cat "$DRV_SETTINGS"; }
drv_hold() {
  xset r on
  "$VT_HELPER" hold "$1" "$2"
}

# The end of the typing is shown by the marker key, which the target records as a press too;
# DRV_MARKED says whether the last wait pressed it.
DRV_MARKED=0
drv_typed_is() { TYPED=$(cat "$X_TYPED") && [ "$TYPED" = "$1" ]; }
# Waits until the window shows WANT, then WANT and the marker; TYPED is the text in front of it.
drv_wait_typed() {
  DRV_MARKED=1
  vt_wait 10 drv_typed_is "$1" || return 1
  x_press_marker "${2:-0}"
  vt_wait 10 drv_typed_is "$1$X_MARKER"
  local marked=$?
  TYPED=${TYPED%"$X_MARKER"}
  return $marked
}
drv_typed_settled() {
  DRV_MARKED=0
  vt_settled cat "$X_TYPED"
  local settled=$?
  TYPED=$SETTLED
  return $settled
}
drv_presses_are() {
  PRESSES=$(cat "$X_PRESSES")
  [ "$DRV_MARKED" = 0 ] || PRESSES=${PRESSES%"$X_MARKER_KEY "}
  PRESSES=${PRESSES% }
  [ "$PRESSES" = "$*" ]
}

drv_numlock_on() {
  x_lock_on 'Num Lock' || xdotool key Num_Lock
  vt_wait 5 x_lock_on 'Num Lock'
}

# The native build writes its message to a stream: stdout is information, stderr an error.
drv_run_options() {
  timeout 10 "$VT_TRAINER" "$@" </dev/null >"$X_TMP/options.out" 2>"$X_TMP/options.err"
  STATUS=$?
  local out err
  out=$(cat "$X_TMP/options.out")
  err=$(cat "$X_TMP/options.err")
  if [ -n "$out" ] && [ -z "$err" ]; then
    KIND=information MESSAGE=$out LINES=$(wc -l <"$X_TMP/options.out")
  elif [ -z "$out" ] && [ -n "$err" ]; then
    KIND=error MESSAGE=$err LINES=$(wc -l <"$X_TMP/options.err")
  else
    KIND="stdout '$out' and stderr '$err'" MESSAGE= LINES=0
  fi
}

# The game reads key press events, which go to the focused window only.
drv_game_seen() { cat "$DRV_GAME_KEYS"; }
drv_game_seen_settled() {
  vt_settled cat "$DRV_GAME_KEYS"
  local settled=$?
  GAMED=$SETTLED
  return $settled
}
# As drv_wait_typed, the marker pressed into the game; DRV_GAME_MARKED says whether the last
# wait pressed it.
DRV_GAME_MARKED=0
drv_wait_game_seen() {
  DRV_GAME_MARKED=0
  vt_wait 15 drv_game_text_is "$1" || return 1
  DRV_GAME_MARKED=1
  x_press_marker "${2:-0}"
  vt_wait 10 drv_game_text_is "$1$X_MARKER"
  local marked=$?
  GAMED=${GAMED%"$X_MARKER"}
  return $marked
}

# The keys down now, by keysym name, on one line; empty when none is.
drv_keys_down() { "$VT_HELPER" keysdown | tr '\n' ' ' | sed 's/ $//'; }
drv_double_click() {
  xdotool mousemove --window "$TRAINER_XID" "$1" "$2" click --repeat 2 --delay 50 1
}
# No window of the trainer's on the screen, while it runs.
drv_trainer_hidden() { drv_trainer_alive && [ -z "$(x_trainer_xid)" ]; }
drv_trainer_shown() { TRAINER_XID=$(x_trainer_xid) && [ -n "$TRAINER_XID" ]; }
drv_trainer_in_front() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$TRAINER_XID" ]; }
# The shared suites run with no window manager: nothing gives the shown window the focus.
DRV_FRONT_ON_SHOW=0

drv_close_when_down() { vt_wait 10 x_key_is_down "$1" && drv_close_trainer "$2"; }
drv_close_trainer() {
  case $1 in
    escape) x_focus "$TRAINER_XID" && xdotool key Escape ;;
    close) "$VT_HELPER" close "$TRAINER_XID" ;;
    *) return 1 ;;
  esac
}

drv_game_ways() {
  local keys
  keys=$(cat "$DRV_GAME_KEYS")
  [ "$DRV_GAME_MARKED" = 0 ] || keys=${keys%"$X_MARKER"}
  echo "events keys $keys"
  echo "looks polled $(cat "$DRV_POLLED")"
}
drv_wait_game_events() { drv_wait_game_seen "$@"; }
# True if the game looked at the keyboard PACE milliseconds or more after its look before, since
# it was last cleared: a key down or up for less than that may have slipped past it unseen.
drv_game_looks_excused() {
  awk -v span="$1" '$1 == "late" && $2 >= span { late = 1 } END { exit !late }' "$DRV_GAME_OUT"
}

# The windows of the trainer's class, counted as fast as xdotool goes; the second start's
# output goes to X_TMP/second.out and second.err.
drv_trainer_windows() { xdotool search --class '^VantropeForm$' 2>/dev/null | wc -l; }
drv_second_start() {
  "$VT_TRAINER" "$@" </dev/null >"$X_TMP/second.out" 2>"$X_TMP/second.err" &
  local second=$! deadline=$((SECONDS + 10)) count
  vt_track "$second"
  MOST=$(drv_trainer_windows)
  while kill -0 "$second" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    count=$(drv_trainer_windows)
    [ "$count" -le "$MOST" ] || MOST=$count
  done
  SECOND_CODE=124
  if kill -0 "$second" 2>/dev/null; then
    kill "$second"
    wait "$second" 2>/dev/null
  else
    SECOND_CODE=0
    wait "$second" || SECOND_CODE=$?
  fi
  vt_forget "$second"
  count=$(drv_trainer_windows)
  [ "$count" -le "$MOST" ] || MOST=$count
}

drv_window_made() { [ -n "$(xdotool search --pid "$TRAINER_PID" 2>/dev/null)" ]; }
drv_start_trainer_unseen() {
  "$VT_TRAINER" "$@" </dev/null >"$X_TMP/trainer.out" 2>"$X_TMP/trainer.err" &
  TRAINER_PID=$!
  vt_track "$TRAINER_PID"
  vt_wait 20 drv_window_made
}

# The helper grabs the key on the root window with any modifiers, as a program's hotkey would.
drv_hold_elsewhere() {
  "$VT_HELPER" grab "$1" </dev/null >"$X_TMP/grab.out" 2>&1 &
  DRV_GRABBER=$!
  vt_track "$DRV_GRABBER"
  vt_wait 20 grep -qx grabbed "$X_TMP/grab.out"
}
drv_release_elsewhere() { vt_stop "$DRV_GRABBER"; }

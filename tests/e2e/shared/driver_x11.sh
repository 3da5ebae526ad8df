# The shared suites' driver for the native program on X11: the helper's target window records
# what arrived; keys go in through XTest, as the trainer's own do. Source driver.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../../x11/e2e/lib.sh"

drv_start_target() { x_start_target; }
drv_start_trainer() { x_start_trainer "$@"; }
drv_stop_trainer() { x_stop_trainer; }
# In a UTF-8 locale, or xprop would write the caption's other characters as octal escapes.
drv_caption() {
  LC_ALL=C.UTF-8 xprop -notype -id "$TRAINER_XID" _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}
drv_clear_target() { x_clear_target; }
drv_focus_target() { x_drv_focus "$TARGET_XID"; }
drv_target_text() { cat "$X_TYPED"; }
drv_focus_target_and_press() { x_drv_focus "$TARGET_XID" "$@"; }

# Through the window manager when one runs, as a click would, or straight from the server; KEYS,
# if any, pressed from the same command with no pause. True if WINDOW has the focus afterwards.
x_drv_focus() {
  local window=$1 keys=("${@:2}")
  if vt_wm_up; then
    xdotool windowactivate --sync "$window" ${keys[@]:+key "${keys[@]}"} 2>/dev/null &&
      [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
  else
    xdotool windowfocus --sync "$window" ${keys[@]:+key "${keys[@]}"} 2>/dev/null &&
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]
  fi
}

# The game is a program of another class than the target, typed into a file of its own.
X_GAME_KEYS=$X_TMP/game.keys
drv_start_game() { x_start_game "$X_GAME_KEYS"; }
drv_game_name() { echo vt-game; }
drv_focus_game() { x_drv_focus "$GAME_XID"; }
drv_clear_game() { X_GAME_MARKED=0 && : >"$X_GAME_KEYS" && : >"$X_POLLED" && : >"$X_GAME_OUT"; }
drv_game_text() { cat "$X_GAME_KEYS"; }
x_drv_game_text_is() { GAMED=$(cat "$X_GAME_KEYS") && [ "$GAMED" = "$1" ]; }
drv_wait_game_typed() { drv_wait_game_seen "$1"; }

# A settings file of the user's must not add to what a script gives the trainer.
export XDG_CONFIG_HOME=$X_TMP/config
X_SETTINGS=$XDG_CONFIG_HOME/vantrope-trainer/vantrope-trainer.ini
drv_write_settings() { mkdir -p "$(dirname "$X_SETTINGS")" && printf '%s\n' "$1" >"$X_SETTINGS"; }
drv_settings_file() { basename "$X_SETTINGS"; }
drv_remove_settings() { rm -f "$X_SETTINGS"; }
drv_press() { xdotool key "$@"; }
drv_keys() { xdotool "$@"; }
drv_hold() {
  xset r on
  "$VT_HELPER" hold "$1" "$2"
}

# The end of the typing is shown by the marker key, which the target records as a press too;
# X_MARKED says whether the last wait pressed it.
X_MARKED=0
drv_wait_typed() {
  X_MARKED=1
  x_wait_typed "$1"
}
drv_typed_settled() {
  X_MARKED=0
  x_typed_settled
}
drv_presses_are() {
  PRESSES=$(cat "$X_PRESSES")
  [ "$X_MARKED" = 0 ] || PRESSES=${PRESSES%"$X_MARKER_KEY "}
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
drv_game_seen() { cat "$X_GAME_KEYS"; }
drv_game_seen_settled() {
  vt_settled cat "$X_GAME_KEYS"
  local settled=$?
  GAMED=$SETTLED
  return $settled
}
# As x_wait_typed, the marker pressed into the game; X_GAME_MARKED says whether the last wait
# pressed it.
X_GAME_MARKED=0
drv_wait_game_seen() {
  X_GAME_MARKED=0
  vt_wait 15 x_drv_game_text_is "$1" || return 1
  X_GAME_MARKED=1
  x_press_marker "${2:-0}"
  vt_wait 10 x_drv_game_text_is "$1$X_MARKER"
  local marked=$?
  GAMED=${GAMED%"$X_MARKER"}
  return $marked
}

drv_keys_down() { x_keys_down; }
drv_double_click() {
  xdotool mousemove --window "$TRAINER_XID" "$1" "$2" click --repeat 2 --delay 50 1
}
# No window of the trainer's on the screen, while it runs.
drv_trainer_hidden() { x_trainer_alive && [ -z "$(x_trainer_xid)" ]; }

drv_close_when_down() { vt_wait 10 x_key_is_down "$1" && drv_close_trainer "$2"; }
drv_close_trainer() {
  case $1 in
    escape) x_focus "$TRAINER_XID" && xdotool key Escape ;;
    close) "$VT_HELPER" close "$TRAINER_XID" ;;
    *) return 1 ;;
  esac
}
drv_wait_trainer_exit() { x_wait_trainer_exit "$1"; }
drv_trainer_output() { cat "$X_TMP/trainer.out" "$X_TMP/trainer.err"; }

drv_game_ways() {
  local keys
  keys=$(cat "$X_GAME_KEYS")
  [ "$X_GAME_MARKED" = 0 ] || keys=${keys%"$X_MARKER"}
  echo "events keys $keys"
  echo "looks polled $(cat "$X_POLLED")"
}
drv_wait_game_events() { drv_wait_game_seen "$@"; }
drv_game_looks_excused() { x_game_looked_late "$1"; }

drv_trainer_shown() { x_has_trainer; }
drv_trainer_alive() { x_trainer_alive; }
drv_trainer_in_front() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$TRAINER_XID" ]; }
# The shared suites run with no window manager: nothing gives the shown window the focus.
DRV_FRONT_ON_SHOW=0

# The windows of the trainer's class, counted as fast as xdotool goes; the second start's
# output goes to X_TMP/second.out and second.err.
x_trainer_windows() { xdotool search --class '^VantropeForm$' 2>/dev/null | wc -l; }
drv_second_start() {
  "$VT_TRAINER" "$@" </dev/null >"$X_TMP/second.out" 2>"$X_TMP/second.err" &
  local second=$! deadline=$((SECONDS + 10)) count
  vt_track "$second"
  MOST=$(x_trainer_windows)
  while kill -0 "$second" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    count=$(x_trainer_windows)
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
  x_forget "$second"
  count=$(x_trainer_windows)
  [ "$count" -le "$MOST" ] || MOST=$count
}

x_trainer_window_made() { [ -n "$(xdotool search --pid "$TRAINER_PID" 2>/dev/null)" ]; }
drv_start_trainer_unseen() {
  "$VT_TRAINER" "$@" </dev/null >"$X_TMP/trainer.out" 2>"$X_TMP/trainer.err" &
  TRAINER_PID=$!
  vt_track "$TRAINER_PID"
  vt_wait 20 x_trainer_window_made
}

# The helper grabs the key on the root window with any modifiers, as a program's hotkey would.
drv_hold_elsewhere() {
  "$VT_HELPER" grab "$1" </dev/null >"$X_TMP/grab.out" 2>&1 &
  X_GRABBER=$!
  vt_track "$X_GRABBER"
  vt_wait 20 grep -qx grabbed "$X_TMP/grab.out"
}
drv_release_elsewhere() { vt_stop "$X_GRABBER"; }

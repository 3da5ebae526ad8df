#!/usr/bin/env bash
# A named game: the digits are the trainer's only while a window of the game is in front. In
# another program a digit types itself, held it repeats there, and a press made the moment the
# focus came back from the game still reaches that program, in order with the keys after it;
# in the game the code arrives. The caption says the trainer waits for the game while it is not
# in front, and only then. The game is named on the command line or in the settings file (any
# case, ".exe" or not); a bad settings line ends the trainer with status 2, one line on stderr
# and no window; with no game named the digits type their codes wherever the focus is.
# Under openbox on a display of the script's own, where the window manager names the active
# window; once more without a window manager, where only the look at each press can tell.
source "$(dirname "$0")/lib.sh"

# A settings file of the user's must not name a game for the runs that name none.
export XDG_CONFIG_HOME=$X_TMP/config
SETTINGS=$XDG_CONFIG_HOME/vantrope-trainer/vantrope-trainer.ini
WAITING=" — 等待 "

trap 'x_desktop_down; x_cleanup' EXIT

# The game, a program of another class than the target, typing into files of its own; sets
# GAME_XID.
GAME_KEYS=$X_TMP/game.keys
f_start_game() {
  : >"$GAME_KEYS"
  : >"$X_TMP/game.out"
  "$VT_HELPER" game "$GAME_KEYS" "$X_TMP/game.polled" </dev/null >"$X_TMP/game.out" 2>&1 &
  vt_track $!
  vt_wait 20 f_game_shown
}
f_game_shown() { GAME_XID=$(grep -m1 -x '[0-9][0-9]*' "$X_TMP/game.out") && [ -n "$GAME_XID" ]; }

# In a UTF-8 locale, or xprop would write the caption's other characters as octal escapes.
f_caption() {
  CAPTION=$(LC_ALL=C.UTF-8 xprop -notype -id "$TRAINER_XID" _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
}
f_caption_is() { f_caption && [ "$CAPTION" = "$1" ]; }

# Activates WINDOW through the window manager (WM=openbox) or gives it the focus straight
# (WM=none), as a click would, then presses KEYS, if any, from the same command with no pause;
# true if WINDOW has the focus afterwards.
f_focus() {
  local window=$1 keys=("${@:2}")
  if [ "$WM" = openbox ]; then
    xdotool windowactivate --sync "$window" ${keys[@]:+key "${keys[@]}"} 2>/dev/null &&
      [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
  else
    xdotool windowfocus --sync "$window" ${keys[@]:+key "${keys[@]}"} 2>/dev/null &&
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]
  fi
}

f_clear_typed() { : >"$X_TYPED" && : >"$GAME_KEYS"; }
# True if the target and the game have got WANT, written "target|game"; sets TYPED and GAMED.
f_typed_is() {
  TYPED=$(cat "$X_TYPED") GAMED=$(cat "$GAME_KEYS")
  [ "$TYPED|$GAMED" = "$1" ]
}
# Waits until they have, and then until the focused one has the marker after it too (see
# x_wait_typed); sets TYPED and GAMED to what came before the marker.
f_wait_typed() {
  local target=${1%|*} game=${1#*|} marked
  vt_wait 10 f_typed_is "$1" || return 1
  x_press_marker
  vt_wait 10 f_typed_marked "$target" "$game"
  marked=$?
  TYPED=${TYPED%"$X_MARKER"} GAMED=${GAMED%"$X_MARKER"}
  return $marked
}
f_typed_marked() { f_typed_is "$1$X_MARKER|$2" || f_typed_is "$1|$2$X_MARKER"; }
f_got() { echo "the target got '$TYPED', the game '$GAMED'"; }

# The digits and the caption with the game named NAME, WHAT saying where; expects the trainer,
# the target and the game on the screen.
check_game_named() {
  local what=$1 name=$2 usual=$3
  local waiting="$usual$WAITING$name"

  # In the target: the caption waits, a digit is a digit.
  f_clear_typed
  if ! f_focus "$TARGET_XID"; then
    check_fail "$what: setup: could not focus the target"
    return
  fi
  if vt_wait 5 f_caption_is "$waiting"; then
    check_pass "$what: in the target, the caption reads '$CAPTION'"
  else
    check_fail "$what: in the target, the caption reads '$CAPTION', want '$waiting'"
  fi
  xdotool key 3
  f_wait_typed "3|" && check_pass "$what: key 3 in the target types '3'" ||
    check_fail "$what: key 3 in the target: $(f_got), want '3' and ''"

  # Held, the digit repeats in the target, as the keyboard repeats any key.
  f_clear_typed
  "$VT_HELPER" hold 3 1500
  if vt_wait 10 x_typed_settled && [[ $TYPED =~ ^3{3,}$ ]] && [ -z "$(cat "$GAME_KEYS")" ]; then
    check_pass "$what: key 3 held in the target types '3' ${#TYPED} times"
  else
    check_fail "$what: key 3 held in the target typed '$TYPED', want '3' repeated and no code"
  fi

  # In the game: the caption drops its note, and then the key is the trainer's.
  f_clear_typed
  if ! f_focus "$GAME_XID"; then
    check_fail "$what: setup: could not focus the game"
    return
  fi
  if vt_wait 5 f_caption_is "$usual"; then
    check_pass "$what: in the game, the caption reads '$CAPTION'"
  else
    check_fail "$what: in the game, the caption reads '$CAPTION', want '$usual'"
    return
  fi
  xdotool key 3
  f_wait_typed "|quiltbox" && check_pass "$what: key 3 in the game types 'quiltbox'" ||
    check_fail "$what: key 3 in the game: $(f_got), want '' and 'quiltbox'"

  # Back in the target with the keys pressed at once: the trainer learns of the move no sooner
  # than the press itself, and the press with the key behind it goes on to the target in order.
  f_clear_typed
  if ! f_focus "$TARGET_XID" 3 a; then
    check_fail "$what: setup: could not focus the target again"
    return
  fi
  f_wait_typed "3a|" &&
    check_pass "$what: keys 3 and a pressed as the target gets the focus back type '3a'" ||
    check_fail "$what: keys 3 and a as the target gets the focus back: $(f_got), want '3a', ''"
  vt_wait 5 f_caption_is "$waiting" &&
    check_pass "$what: back in the target, the caption waits again" ||
    check_fail "$what: back in the target, the caption reads '$CAPTION', want '$waiting'"
}

if ! mkdir -p "$(dirname "$SETTINGS")"; then
  check_fail "setup: cannot make $XDG_CONFIG_HOME"
  check_finish
fi
if ! command -v openbox >/dev/null; then
  check_fail "setup: openbox is not installed"
  check_finish
fi

WM=openbox
if ! x_desktop_up 1024x768 openbox; then
  check_fail "setup: the display or openbox did not start"
  check_finish
fi
xset r on
if ! x_start_target; then
  check_fail "setup: the target did not start: $(cat "$X_TMP/target.out")"
  check_finish
fi
if ! f_start_game; then
  check_fail "setup: the game did not start: $(cat "$X_TMP/game.out")"
  check_finish
fi
if ! x_start_window_watcher || ! x_mark; then
  check_fail "setup: the window watcher did not start: $(cat "$X_TMP/windows.out")"
  check_finish
fi

# No game named: the digit is the trainer's in any window, and the caption has no note. Its
# caption is the usual one the named game's runs are held to.
USUAL=
rm -f "$SETTINGS"
if x_start_trainer; then
  f_clear_typed
  if f_focus "$TARGET_XID"; then
    xdotool key 3
    f_wait_typed "quiltbox|" && check_pass "no game named: key 3 in the target types 'quiltbox'" ||
      check_fail "no game named: key 3 in the target: $(f_got), want 'quiltbox' and ''"
  else
    check_fail "no game named: setup: could not focus the target"
  fi
  if f_caption && [ -n "$CAPTION" ] && [[ $CAPTION != *"$WAITING"* ]]; then
    USUAL=$CAPTION
    check_pass "no game named: the caption '$CAPTION' has no note"
  else
    check_fail "no game named: the caption reads '$CAPTION'"
  fi
  x_stop_trainer
else
  check_fail "no game named: setup: the trainer's window did not show"
fi

if [ -n "$USUAL" ]; then
  if x_start_trainer --game=vt-game; then
    check_game_named "--game=vt-game" vt-game "$USUAL"
    x_stop_trainer
  else
    check_fail "--game=vt-game: setup: the trainer's window did not show"
  fi

  # Named in the settings file, in another case and with .exe.
  printf '# the game\npace = 0\ngame = Vt-GAME.exe\n' >"$SETTINGS"
  if x_start_trainer; then
    check_game_named "settings 'game = Vt-GAME.exe'" Vt-GAME.exe "$USUAL"
    x_stop_trainer
  else
    check_fail "settings 'game = Vt-GAME.exe': setup: the trainer's window did not show"
  fi
fi

# A bad line names the file and the line, and no window comes.
printf 'game = vt-game\n\nspeed = 30\n' >"$SETTINGS"
x_run_trainer
if [ "$STATUS" = 2 ] && [ "$(wc -l <"$X_TMP/run.err")" = 1 ] && [[ $ERR == *"$SETTINGS"* ]] &&
  [[ $ERR == *"line 3"* ]] && [ -z "$OUT" ] && [ -z "$MADE" ]; then
  check_pass "a bad settings line: status 2, no window, stderr: $ERR"
else
  check_fail "a bad settings line: status $STATUS, windows '$MADE', stdout '$OUT', stderr '$ERR'"
fi
rm -f "$SETTINGS"
x_desktop_down

# Without a window manager nothing announces the move back to the target, and the trainer's
# regular look may be a fifth of a second away: the look at the press must hand it on.
WM=none
xset r on
if [ -n "$USUAL" ]; then
  if ! x_start_target || ! f_start_game; then
    check_fail "no window manager: setup: the target or the game did not start"
  elif ! x_start_trainer --game=vt-game; then
    check_fail "no window manager: setup: the trainer's window did not show"
  else
    check_game_named "no window manager, --game=vt-game" vt-game "$USUAL"
    x_stop_trainer
  fi
fi

check_finish

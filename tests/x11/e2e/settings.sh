#!/usr/bin/env bash
# The player's settings seen from outside: a hotkey of the player's own types its code and
# leaves the digits alone, with Ctrl let go of at once, soon or too late; a key another program
# holds is named in the caption while the others work; a show-hide key shows and hides the
# window; a repeat types its code into the named game, again and again, and never into another
# program; the English window's caption; a hidden start that works unseen until a second start
# shows it. No window manager: the trainer's grabs and the focus are the server's alone.
source "$(dirname "$0")/lib.sh"

# A settings file of the user's must not add to the options given here.
export XDG_CONFIG_HOME=$X_TMP/config

# In a UTF-8 locale, or xprop would write the caption's other characters as octal escapes.
s_caption() {
  CAPTION=$(LC_ALL=C.UTF-8 xprop -notype -id "$TRAINER_XID" _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
}
s_caption_is() { s_caption && [ "$CAPTION" = "$1" ]; }
s_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
s_focus_target() { x_focus_target && s_focused "$TARGET_XID"; }
s_trainer_stderr() { cat "$X_TMP/trainer.err"; }
s_trainer_map_state_is() { [ "$(x_map_state "$TRAINER_XID")" = "$1" ]; }

if ! x_start_target; then
  check_fail "setup: the target did not start: $(cat "$X_TMP/target.out")"
  check_finish
fi

# ---- Hotkeys of the player's own: the code arrives plain whenever Ctrl is let go of, nothing
# is left held, and the digits type themselves ----
# HOTKEY | Num Lock | the press, as xdotool commands | how
CASES="F3 QUILTBOX           | off | key F3                                                | F3
Ctrl+Numpad3 QUILTBOX | on  | key ctrl+KP_3                                         | Ctrl+KP_3, Ctrl let go at once
Ctrl+Numpad3 QUILTBOX | on  | keydown Control_L key KP_3 sleep 0.2 keyup Control_L | Ctrl+KP_3, Ctrl held 0.2 s after
Ctrl+Numpad3 QUILTBOX | on  | keydown Control_L key KP_3 sleep 1.5 keyup Control_L | Ctrl+KP_3, Ctrl held 1.5 s after"
RUNNING=
while IFS='|' read -r hotkey numlock press how; do
  hotkey=$(echo $hotkey) numlock=$(echo $numlock) how=$(echo $how)
  what="--hotkey=\"$hotkey\", $how"
  if [ "$RUNNING" != "$hotkey" ]; then
    [ -z "$RUNNING" ] || x_stop_trainer
    RUNNING=$hotkey
    x_locks_off
    if ! x_start_trainer --hotkey="$hotkey"; then
      check_fail "$what: setup: the trainer's window did not show"
      RUNNING=
      continue
    fi
  fi
  if [ "$numlock" = on ] && ! x_lock_on 'Num Lock'; then
    xdotool key Num_Lock
    if ! vt_wait 5 x_lock_on 'Num Lock'; then
      check_fail "$what: setup: Num Lock did not turn on"
      continue
    fi
  fi
  if ! s_focus_target; then
    check_fail "$what: setup: could not focus the target"
    continue
  fi
  xdotool $press
  x_wait_typed quiltbox && check_pass "$what: types 'quiltbox'" ||
    check_fail "$what: got '$TYPED', want 'quiltbox'"
  down=$(x_keys_down)
  [ -z "$down" ] && check_pass "$what: no key is left down" ||
    check_fail "$what: keys left down: $down"
  # A 3 and a plain letter after it: the digit is not the trainer's, and no Ctrl comes with the
  # letter.
  if s_focus_target && xdotool key 3 a && x_wait_typed 3a; then
    check_pass "$what: keys 3 and a then type '3a'"
  else
    check_fail "$what: keys 3 and a then typed '$TYPED', want '3a'"
  fi
done <<<"$CASES"
[ -z "$RUNNING" ] || x_stop_trainer
x_locks_off

# ---- A key another program holds: named in the caption, in the window's language; the other
# keys are the trainer's; nothing on stderr ----
"$VT_HELPER" grab 5 </dev/null >"$X_TMP/grab.out" 2>&1 &
GRABBER=$!
vt_track "$GRABBER"
if vt_wait 20 grep -qx grabbed "$X_TMP/grab.out"; then
  # OPTION | the form's caption | what the trainer adds to it
  while IFS='|' read -r option caption note; do
    want="$(form_text "$caption")$note"
    what="key 5 held elsewhere${option:+, $option}"
    if ! x_start_trainer --hotkey="5 GOBLET" --hotkey="6 TORNADO" $option; then
      check_fail "$what: setup: the trainer's window did not show"
      continue
    fi
    vt_wait 10 s_caption_is "$want" && check_pass "$what: the caption reads '$CAPTION'" ||
      check_fail "$what: the caption reads '$CAPTION', want '$want'"
    if ! s_focus_target; then
      check_fail "$what: setup: could not focus the target"
    else
      xdotool key 6
      x_wait_typed tornado && check_pass "$what: key 6 types 'tornado'" ||
        check_fail "$what: key 6 typed '$TYPED', want 'tornado'"
    fi
    # Ended as the session ends it (SIGTERM closes the window): whatever it printed meanwhile
    # and at its end (a leak report under the sanitizers) is on stderr by now.
    x_stop_trainer
    [ -z "$(s_trainer_stderr)" ] && check_pass "$what: nothing on stderr, to its end" ||
      check_fail "$what: stderr '$(s_trainer_stderr)'"
  done <<'EOF_CASES'
|caption| — 按键已被其他程序占用: 5
--language=en|caption.en| — keys held by another program: 5
EOF_CASES
else
  check_fail "setup: the helper could not grab key 5: $(cat "$X_TMP/grab.out")"
fi
vt_stop "$GRABBER"

# ---- A show-hide key: shows the window a double-click hid, and hides it again; the key itself
# reaches no one ----
if x_start_trainer --hotkey="Ctrl+0 show-hide"; then
  xdotool mousemove --window "$TRAINER_XID" 10 50 click --repeat 2 --delay 50 1
  if ! vt_wait 10 x_trainer_unmapped; then
    check_fail "Ctrl+0 show-hide: setup: a double-click did not hide the window"
  elif ! s_focus_target; then
    check_fail "Ctrl+0 show-hide: setup: could not focus the target"
  else
    # STATE WANTED | what it is
    while IFS='|' read -r want how; do
      # The window shown may have taken the focus: the key is the trainer's anywhere, but the
      # check of what reached the target needs it in front.
      x_focus "$TARGET_XID"
      xdotool key ctrl+0
      if vt_wait 10 s_trainer_map_state_is "$want"; then
        check_pass "Ctrl+0 show-hide: $how"
      else
        check_fail "Ctrl+0 show-hide: not $how: the window is '$(x_map_state "$TRAINER_XID")'"
      fi
    done <<'EOF_CASES'
IsViewable|the first press shows the hidden window
IsUnMapped|the next press hides it again
EOF_CASES
    if x_focus "$TARGET_XID" && s_focused "$TARGET_XID" && x_wait_typed ""; then
      check_pass "Ctrl+0 show-hide: nothing of the presses reached the target"
    else
      check_fail "Ctrl+0 show-hide: the target got '$TYPED', want nothing"
    fi
  fi
  x_stop_trainer
else
  check_fail "Ctrl+0 show-hide: setup: the trainer's window did not show"
fi

# ---- A repeat: into the named game, again and again; into another program, never ----
GAME_KEYS=$X_TMP/game.keys
s_game_shown() { GAME_XID=$(grep -m1 -x '[0-9][0-9]*' "$X_TMP/game.out") && [ -n "$GAME_XID" ]; }
s_game_got_repeats() { GAMED=$(cat "$GAME_KEYS") && [[ $GAMED =~ ^(goblet){2,}$ ]]; }
s_target_got_more() { [ "$(cat "$X_TYPED")" != "$1" ]; }
: >"$GAME_KEYS"
"$VT_HELPER" game "$GAME_KEYS" "$X_TMP/game.polled" </dev/null >"$X_TMP/game.out" 2>&1 &
vt_track $!
what='--game=vt-game --repeat="GOBLET 1"'
if ! vt_wait 20 s_game_shown; then
  check_fail "$what: setup: the game did not start: $(cat "$X_TMP/game.out")"
elif ! x_start_trainer --game=vt-game --repeat="GOBLET 1"; then
  check_fail "$what: setup: the trainer's window did not show"
else
  if ! x_focus "$GAME_XID" || ! s_focused "$GAME_XID"; then
    check_fail "$what: setup: could not focus the game"
  else
    : >"$GAME_KEYS"
    vt_wait 8 s_game_got_repeats &&
      check_pass "$what: the game in front gets 'goblet' $((${#GAMED} / 6)) times" ||
      check_fail "$what: the game in front got '$(cat "$GAME_KEYS")', want 'goblet' repeated"
  fi
  # A code already on its way as the focus moves may still land in the target: what counts is
  # what comes once the marker shows the target gets its input.
  if s_focus_target && x_press_marker && vt_wait 10 x_typed_is "$X_MARKER"; then
    : >"$X_TYPED"
    # Watching for a while is the point: more than three repeat periods.
    if vt_wait 4 s_target_got_more ""; then
      check_fail "$what: the target got '$(cat "$X_TYPED")' while it was in front"
    else
      x_wait_typed "" && check_pass "$what: another window in front gets nothing for 3 s" ||
        check_fail "$what: the target got '$TYPED' while it was in front, want nothing"
    fi
  else
    check_fail "$what: setup: could not focus the target"
  fi
  x_stop_trainer
fi

# ---- The English window ----
want=$(form_text caption.en)
if x_start_trainer --language=en; then
  check_pass "--language=en: the window shows"
  vt_wait 10 s_caption_is "$want" && check_pass "--language=en: the caption reads '$CAPTION'" ||
    check_fail "--language=en: the caption reads '$CAPTION', want '$want'"
  x_stop_trainer
else
  check_fail "--language=en: the trainer's window did not show"
fi

# ---- A hidden start: the keys work with no window on the screen, and a second start shows
# it ----
s_trainer_window_made() { [ -n "$(xdotool search --pid "$TRAINER_PID" 2>/dev/null)" ]; }
# The keys are taken a moment after the window is made: a press before that reaches the target
# as F3, which types nothing there, and is made again.
s_f3_types() { x_focus_target && xdotool key F3 && vt_wait 2 x_typed_is quiltbox; }
what='--hidden --hotkey="F3 QUILTBOX"'
"$VT_TRAINER" --hidden --hotkey="F3 QUILTBOX" </dev/null >"$X_TMP/trainer.out" \
  2>"$X_TMP/trainer.err" &
TRAINER_PID=$!
vt_track "$TRAINER_PID"
if ! vt_wait 20 s_trainer_window_made; then
  check_fail "$what: setup: the trainer made no window"
elif ! s_focus_target; then
  check_fail "$what: setup: could not focus the target"
else
  vt_wait 20 s_f3_types && x_press_marker && vt_wait 10 x_typed_is "quiltbox$X_MARKER" &&
    check_pass "$what: F3 types 'quiltbox'" ||
    check_fail "$what: F3 typed '$(cat "$X_TYPED")', want 'quiltbox'"
  # Its keys answering shows its start is over: a window it meant to show would be mapped.
  shown=$(x_trainer_xid)
  [ -z "$shown" ] && x_trainer_alive && check_pass "$what: running, with no window on the screen" ||
    check_fail "$what: windows on the screen: '$shown', running: $(x_trainer_alive && echo yes || echo no)"
  timeout 10 "$VT_TRAINER" </dev/null >"$X_TMP/second.out" 2>"$X_TMP/second.err"
  status=$?
  [ "$status" = 0 ] && check_pass "$what: a second start ends with 0" ||
    check_fail "$what: a second start ended with $status: $(cat "$X_TMP/second.err")"
  vt_wait 10 x_has_trainer && check_pass "$what: a second start shows the window" ||
    check_fail "$what: after a second start no window of the trainer is on the screen"
fi
x_stop_trainer

check_finish

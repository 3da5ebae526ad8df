#!/usr/bin/env bash
# The player's settings, end to end: keys bound to codes (F-keys, keypad keys with Ctrl), the
# digits free again once any key is bound, a hotkey's Ctrl that never reaches the code, a key
# another program holds named in the caption while the others work, a show/hide key, a code
# repeated while the game is in front and nowhere else, the English window and a hidden start.
set -u
source "$(dirname "$0")/e2e_lib.sh"

E2E_CAPTION_EN=$(form_text caption.en)
GAME_NAME=$(basename "$VT_GAME")

if ! e2e_start_target; then
  check_fail "setup: no target window"
  check_finish
fi
e2e_numlock_on || check_fail "setup: Num Lock would not go on"

# Types with the xdotool command ARGS into the cleared target and checks what arrived: WANT.
check_typed() {
  local what=$1 want=$2
  shift 2
  e2e_clear_target
  if ! e2e_focus_target; then
    check_fail "$what: setup: the target is not the foreground window"
    return
  fi
  xdotool "$@"
  if e2e_wait_text "$want"; then
    check_pass "$what: '$want'"
  else
    check_fail "$what: typed '$TEXT', want '$want'"
  fi
}

# Bound keys: F3 and Ctrl+Numpad3 type key 3's code; the digit 3 is the target's own again.
if ! e2e_start_trainer --hotkey="F3 QUILTBOX" --hotkey="Ctrl+Numpad3 QUILTBOX" \
  --hotkey="Ctrl+0 show-hide"; then
  check_fail "setup: no trainer window with bound keys"
  check_finish
fi
check_typed "F3" quiltbox key F3
check_typed "3, no longer a hotkey" 3 key 3
check_typed "Ctrl+Numpad3, Ctrl let go at once" quiltbox keydown ctrl key KP_3 keyup ctrl
check_typed "Ctrl+Numpad3, Ctrl let go a moment later" quiltbox \
  keydown ctrl key KP_3 sleep 0.2 keyup ctrl
# Held past the trainer's wait, Ctrl is let go of around the code: still no shortcut.
check_typed "Ctrl+Numpad3, Ctrl held on" quiltbox keydown ctrl key KP_3 sleep 1.5 keyup ctrl
vt_wait 5 e2e_vk_released 17 && check_pass "Ctrl is up once the player lets go" ||
  check_fail "Ctrl is still down after the player let go"

# The show/hide key brings back a window a double-click hid, and hides it again. Wine hears the
# keys only while one of its windows has the focus: the target's.
e2e_double_click 60 76
if ! vt_wait 5 e2e_trainer_hidden; then
  check_fail "show-hide: setup: the double-click did not hide the trainer"
elif ! e2e_focus_target; then
  check_fail "show-hide: setup: the target is not the foreground window"
else
  xdotool keydown ctrl key 0 keyup ctrl
  vt_wait 5 e2e_trainer_visible && check_pass "show-hide: shows the hidden window" ||
    check_fail "show-hide: the window stays hidden"
  xdotool keydown ctrl key 0 keyup ctrl
  vt_wait 5 e2e_trainer_hidden && check_pass "show-hide: hides it again" ||
    check_fail "show-hide: the window stays shown"
fi
# Hidden, the trainer's window took the X focus with it, and Wine never saw the Ctrl of the last
# press go up: let go of it where Wine sees it, or the next code would arrive as Ctrl+letters.
e2e_focus_target && xdotool key ctrl
e2e_stop_trainer

# A key another program holds: named in the caption, in the window's language; the rest work.
holder_out=$E2E_TMP/holder.out
e2e_spawn "$holder_out" "$VT_PROBE" hold 5
holder=$SPAWNED_PID
if ! vt_wait 15 grep -q '^held 5' "$holder_out"; then
  check_fail "refused key: setup: the probe could not hold key 5"
else
  while IFS='|' read -r language says; do
    if ! e2e_start_trainer --language="$language" --hotkey="5 GOBLET" --hotkey="6 TORNADO"; then
      check_fail "refused key ($language): setup: no trainer window"
      continue
    fi
    caption=$(e2e_probe caption)
    [[ $caption == *"$says"* ]] && check_pass "refused key ($language): the caption says '$says'" ||
      check_fail "refused key ($language): caption '$caption', want '$says' in it"
    check_typed "refused key ($language): 6 still types" tornado key 6
    e2e_stop_trainer
  done <<EOF2
zh|占用: 5
en|keys held by another program: 5
EOF2
fi
vt_stop "$holder"

# A repeat: the code arrives in the game while it is in front, and nothing in another window.
goblet_twice() { [[ $(e2e_game_seen msg) == GOBLETGOBLET* ]]; }
if ! e2e_start_game; then
  check_fail "repeat: setup: no game ($(e2e_game_errors))"
elif ! e2e_start_trainer --game="$GAME_NAME" --repeat="GOBLET 1"; then
  check_fail "repeat: setup: no trainer window"
else
  if ! e2e_focus_game; then
    check_fail "repeat: setup: the game is not the foreground window"
  else
    e2e_game_mark
    if vt_wait 10 goblet_twice; then
      check_pass "repeat: the game gets GOBLET again and again"
    else
      check_fail "repeat: the game saw '$(e2e_game_seen msg)', want GOBLET twice"
    fi
  fi
  e2e_clear_target
  if ! e2e_focus_target; then
    check_fail "repeat: setup: the target is not the foreground window"
  else
    # A marker typed last shows the target has taken what came before it.
    e2e_holds 3 e2e_text_is "" && xdotool key period && e2e_wait_text "." &&
      check_pass "repeat: nothing typed into another window" ||
      check_fail "repeat: another window got '$(e2e_probe text)'"
  fi
  e2e_stop_trainer
fi

# The English window, and a hidden start that a second start shows.
if e2e_start_trainer --language=en; then
  texts=$(e2e_probe texts)
  [[ $texts == *"$E2E_CAPTION_EN"* && $texts == *"1 Mystery weapon"* ]] &&
    check_pass "English: caption and key list" || check_fail "English: texts '$texts'"
  e2e_stop_trainer
else
  check_fail "English: no trainer window"
fi
e2e_spawn /dev/null "$VT_TRAINER" --hidden --hotkey="F3 QUILTBOX"
TRAINER_PID=$SPAWNED_PID
if ! vt_wait 30 eval '[ -n "$(e2e_probe window)" ]'; then
  check_fail "hidden: setup: no trainer window built"
else
  e2e_holds 1 e2e_trainer_hidden && check_pass "hidden: built but not shown" ||
    check_fail "hidden: the window shows"
  check_typed "hidden: its keys work" quiltbox key F3
  e2e_spawn /dev/null "$VT_TRAINER"
  second=$SPAWNED_PID
  vt_wait_exit "$second" 20
  e2e_forget "$second"
  [ "$EXIT_CODE" = 0 ] && vt_wait 10 e2e_trainer_visible &&
    check_pass "hidden: a second start shows it" || check_fail "hidden: not shown ($EXIT_CODE)"
fi
e2e_stop_trainer
check_finish

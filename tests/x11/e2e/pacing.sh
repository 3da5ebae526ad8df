#!/usr/bin/env bash
# Paced typing end to end: the window goes on answering while a code is being typed; closing
# the trainer mid-code (Esc, a window manager's close request, SIGTERM) ends it with status 0,
# releases the key it holds and types nothing more; a held hotkey types whole codes only and
# stops after its release with at most the code in progress.
source "$(dirname "$0")/lib.sh"

x_start_game || { check_fail "setup: the game's window did not show"; check_finish; }

x_typed_some() { [ -s "$X_TYPED" ]; }

# Key 9's code is the longest: 22 letters, over four seconds at --pace=100, time enough to see
# the window's answer on a busy machine too. A double-click on the key list must hide the window
# while the code is still coming, and the code must go on.
code=pumpkinlanternsglowdim
if x_start_trainer --pace=100 && x_focus_game && xdotool key 9 && vt_wait 10 x_typed_some; then
  xdotool mousemove --window "$TRAINER_XID" 10 50 click --repeat 2 --delay 50 1
  if vt_wait 10 x_trainer_unmapped; then
    typed=$(cat "$X_TYPED")
    if [ "${#typed}" -lt "${#code}" ] && [ "${code#"$typed"}" != "$code" ]; then
      check_pass "a double-click hides the window mid-code, after '$typed'"
    else
      check_fail "double-click mid-code: the window hid only after '$typed' was typed"
    fi
  else
    check_fail "double-click mid-code: the window is '$(x_map_state "$TRAINER_XID")'"
  fi
  if x_wait_typed "$code" 100; then
    check_pass "the code goes on to the end, whole"
  else
    check_fail "double-click mid-code: got '$TYPED', want '$code'"
  fi
  x_stop_trainer
else
  check_fail "double-click mid-code: setup: no trainer typing key 9"
  x_stop_trainer
fi

# Each way of closing, with the first key of a code held down (for a second, at --pace=1000).
holding_first_key() {
  x_start_trainer --pace=1000 && x_focus_game && xdotool key 9 && vt_wait 10 x_key_is_down p
}
for how in Esc close SIGTERM; do
  EXIT_CODE=""
  if ! holding_first_key; then
    check_fail "$how mid-code: setup: the trainer did not hold the code's first key down"
    x_stop_trainer
    continue
  fi
  case $how in
    Esc) x_focus "$TRAINER_XID" && xdotool key Escape ;;
    close) "$VT_HELPER" close "$TRAINER_XID" ;;
    SIGTERM) kill -TERM "$TRAINER_PID" ;;
  esac
  if x_wait_trainer_exit 10 && [ "$EXIT_CODE" = 0 ] && [ ! -s "$X_TMP/trainer.err" ]; then
    check_pass "$how mid-code ends the trainer with exit code 0"
  else
    check_fail "$how mid-code: exit code '${EXIT_CODE:-still running}'," \
      "stderr '$(cat "$X_TMP/trainer.err")'"
    x_stop_trainer
  fi
  if [ -z "$(x_keys_down)" ]; then
    check_pass "$how mid-code leaves no key down"
  else
    check_fail "$how mid-code: keys left down: $(x_keys_down)"
  fi
  at_exit=$(cat "$X_TYPED")
  # The marker goes to the game, wherever the focus went with the trainer's window.
  if x_focus "$GAME_XID" && x_wait_typed "$at_exit"; then
    check_pass "$how mid-code: nothing is typed after the end ('$at_exit')"
  else
    check_fail "$how mid-code: '$at_exit' at the end, then '$TYPED'"
  fi
done

# Held for a second and a half, key 3 auto-repeats far faster than a paced code is typed.
xset r on
if x_start_trainer --pace=20 && x_focus_game; then
  "$VT_HELPER" hold 3 1500
  at_release=$(cat "$X_TYPED")
  vt_wait 10 x_typed_settled
  # The codes begun by the release, counting one whose first key was still to come.
  most=$(((${#at_release} + 7) / 8 * 8 + 8))
  if [[ $TYPED =~ ^(quiltbox){2,}$ ]]; then
    check_pass "held key 3 at --pace=20 types whole codes: 'quiltbox' $((${#TYPED} / 8)) times"
  else
    check_fail "held key 3 at --pace=20: got '$TYPED', want 'quiltbox' repeated"
  fi
  if [ "${#TYPED}" -le "$most" ]; then
    check_pass "after the release only the code in progress is finished" \
      "('$at_release', then '$TYPED')"
  else
    check_fail "after the release: '$at_release', then '$TYPED': more than the code in progress"
  fi
  if [ -z "$(x_keys_down)" ]; then
    check_pass "held key 3 at --pace=20 leaves no key down"
  else
    check_fail "held key 3 at --pace=20: keys left down: $(x_keys_down)"
  fi
  x_stop_trainer
else
  check_fail "held key at --pace=20: setup: the windows did not show"
fi

check_finish

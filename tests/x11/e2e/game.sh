#!/usr/bin/env bash
# What a game sees of a code, both ways games read the keyboard: key press events, and the
# keyboard's state looked at once a 16 ms frame. At the default pace the events carry the code
# (what the looks catch of its burst is only noted); at --pace=20 both ways see it whole, and
# every key is up again afterwards.
source "$(dirname "$0")/lib.sh"

x_start_game || { check_fail "setup: the game's window did not show"; check_finish; }

# Key 3 into the game, the trainer typing at PACE; sets TYPED and POLLED.
press_3_into_game() {
  local pace=$1 try
  TYPED="" POLLED=""
  for try in 1 2 3; do
    x_focus_game || return 1
    xdotool key 3
    x_wait_typed quiltbox "$pace"
    POLLED=$(x_polled)
    # A miss the game's own late look explains says nothing about the trainer: look again.
    if [ "$pace" != 0 ] && [ "$POLLED" != quiltbox ] && x_game_looked_late "$pace"; then
      echo "note: the game looked late (try $try): $(grep late "$X_GAME_OUT" | tr '\n' ' ')"
      continue
    fi
    return 0
  done
}

if x_start_trainer; then
  press_3_into_game 0
  if [ "$TYPED" = quiltbox ]; then
    check_pass "default pace: key events in the game carry 'quiltbox'"
  else
    check_fail "default pace: key events in the game: got '$TYPED', want 'quiltbox'"
  fi
  echo "note: default pace: the game's once-a-frame looks saw '$(x_polled)'"
  x_stop_trainer
else
  check_fail "default pace: setup: the trainer's window did not show"
fi

if x_start_trainer --pace=20; then
  press_3_into_game 20
  if [ "$TYPED" = quiltbox ] && [ "$POLLED" = quiltbox ]; then
    check_pass "--pace=20: key events and once-a-frame looks both see 'quiltbox'"
  else
    check_fail "--pace=20: key events saw '$TYPED', looks saw '$POLLED', want 'quiltbox' both"
  fi
  if [ -z "$(x_keys_down)" ]; then
    check_pass "--pace=20: no key is left down after the code"
  else
    check_fail "--pace=20: keys left down after the code: $(x_keys_down)"
  fi
  x_stop_trainer
else
  check_fail "--pace=20: setup: the trainer's window did not show"
fi

check_finish

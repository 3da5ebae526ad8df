#!/usr/bin/env bash
# The Windows test game itself, before any trainer: typed at a person's pace, each of the six
# ways it reads the keyboard must see the keys, or a failure of the shared suite (shared/game.sh,
# what each way sees of a code the trainer types) would say nothing about the trainer. The
# ways that queue every key (window messages, raw input by virtual key and by scan code,
# DirectInput's buffer) see them exactly; the ways that sample the keyboard once a frame
# (DirectInput's state, GetAsyncKeyState) in order, and whole at least once in three tries.
set -u
# The shared suites' Wine driver (which loads e2e_lib.sh), for their checks of the game.
source "$(dirname "$0")/shared/driver.sh" wine
source "$(dirname "$0")/shared/game_checks.sh"

if ! drv_start_game; then
  check_fail "setup: the game did not get ready: $(e2e_game_errors)"
  check_finish
fi

# Keys held a tenth of a second each, as a person would type.
CODE=quiltbox
held_keys=()
for ((i = 0; i < ${#CODE}; i++)); do
  held_keys+=(keydown "${CODE:i:1}" sleep 0.1 keyup "${CODE:i:1}" sleep 0.1)
done
check_game_sees "the game, typed at a person's pace" "$CODE" 100 3 xdotool "${held_keys[@]}"

check_finish

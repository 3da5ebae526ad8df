#!/usr/bin/env bash
# Paced typing, the native program's own case: SIGTERM, as the session sends it, mid-code ends
# the trainer with status 0 and nothing on stderr, releases the key it holds and types nothing
# more. Hiding mid-code, Esc and a close request mid-code and a held hotkey are the shared
# suite's (tests/e2e/shared/pacing.sh), for both builds.
source "$(dirname "$0")/lib.sh"

x_start_game || { check_fail "setup: the game's window did not show"; check_finish; }

# With the first key of a code held down (for a second, at --pace=1000).
if ! x_start_trainer --pace=1000 || ! x_focus_game || ! xdotool key 9 ||
  ! vt_wait 10 x_key_is_down p; then
  check_fail "SIGTERM mid-code: setup: the trainer did not hold the code's first key down"
  x_stop_trainer
  check_finish
fi
EXIT_CODE=""
kill -TERM "$TRAINER_PID"
if x_wait_trainer_exit 10 && [ "$EXIT_CODE" = 0 ] && [ ! -s "$X_TMP/trainer.err" ]; then
  check_pass "SIGTERM mid-code ends the trainer with exit code 0"
else
  check_fail "SIGTERM mid-code: exit code '${EXIT_CODE:-still running}'," \
    "stderr '$(cat "$X_TMP/trainer.err")'"
  x_stop_trainer
fi
if [ -z "$(x_keys_down)" ]; then
  check_pass "SIGTERM mid-code leaves no key down"
else
  check_fail "SIGTERM mid-code: keys left down: $(x_keys_down)"
fi
at_exit=$(cat "$X_TYPED")
# The marker goes to the game, wherever the focus went with the trainer's window.
if x_focus "$GAME_XID" && x_wait_typed "$at_exit"; then
  check_pass "SIGTERM mid-code: nothing is typed after the end ('$at_exit')"
else
  check_fail "SIGTERM mid-code: '$at_exit' at the end, then '$TYPED'"
fi

check_finish

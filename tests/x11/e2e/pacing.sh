#!/usr/bin/env bash
# Paced typing, the native program's own case: SIGTERM, as the session sends it, mid-code ends
# the trainer with status 0 and nothing on stderr, releases the key it holds and types nothing
# more. Hiding mid-code, Esc and a close request mid-code and a held hotkey are the shared
# suite's (tests/e2e/shared/pacing.sh), for both builds.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11
source "$(dirname "$0")/../../e2e/shared/typed_checks.sh"

drv_start_game || { check_fail "setup: the game's window did not show"; check_finish; }

# With the first key of a code held down (for a second, at --pace=1000).
if ! drv_start_trainer --pace=1000 || ! drv_focus_game || ! drv_clear_game || ! drv_press 9 ||
  ! vt_wait 10 x_key_is_down p; then
  check_fail "SIGTERM mid-code: setup: the trainer did not hold the code's first key down"
  drv_stop_trainer
  check_finish
fi
EXIT_CODE=""
kill -TERM "$TRAINER_PID"
if drv_wait_trainer_exit 10 && [ "$EXIT_CODE" = 0 ] && [ ! -s "$X_TMP/trainer.err" ]; then
  check_pass "SIGTERM mid-code ends the trainer with exit code 0"
else
  check_fail "SIGTERM mid-code: exit code '${EXIT_CODE:-still running}'," \
    "stderr '$(cat "$X_TMP/trainer.err")'"
  drv_stop_trainer
fi
check_no_key_down "SIGTERM mid-code"
at_exit=$(drv_game_seen)
# The marker goes to the game, wherever the focus went with the trainer's window.
if drv_focus_game && drv_wait_game_seen "$at_exit"; then
  check_pass "SIGTERM mid-code: nothing is typed after the end ('$at_exit')"
else
  check_fail "SIGTERM mid-code: '$at_exit' at the end, then '$GAMED'"
fi

check_finish

#!/usr/bin/env bash
# A second start while the trainer runs, the native program's own cases: one for the version or
# with a bad option says so, opens no window and hands nothing over, so the hidden window stays
# hidden and its hotkeys still type. A second start that hands over is the shared suite's
# (tests/e2e/shared/instance.sh), for both builds.
# The shared suites' X11 driver (which loads lib.sh), for its count of trainer windows.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11

# ARGS | exit code | what the second start prints (on stdout or stderr)
CASES="--version         | 0 | vantrope-trainer 1.0
--pace            | 2 | '--pace': needs a value"

if ! x_start_trainer || ! x_start_target; then
  check_fail "setup: the windows did not show"
  check_finish
fi
while IFS='|' read -r args code says; do
  args=$(echo $args) code=$(echo $code) says=$(echo $says)
  what="second start $args"
  xdotool mousemove --window "$TRAINER_XID" 10 50 click --repeat 2 --delay 50 1
  if ! vt_wait 10 x_trainer_unmapped; then
    check_fail "$what: setup: a double-click did not hide the trainer"
    continue
  fi
  drv_second_start $args
  [ "$SECOND_CODE" = "$code" ] && check_pass "$what: ends with $code" ||
    check_fail "$what: exit code $SECOND_CODE, want $code"
  [ "$MOST" = 1 ] && check_pass "$what: no second window at any time" ||
    check_fail "$what: trainer windows at one time: $MOST, want 1"
  grep -qF -- "$says" "$X_TMP/second.out" "$X_TMP/second.err" &&
    check_pass "$what: says '$says'" ||
    check_fail "$what: said '$(cat "$X_TMP/second.out" "$X_TMP/second.err")', want '$says'"
  sleep 1
  x_trainer_unmapped && check_pass "$what: the window stays hidden" ||
    check_fail "$what: the window is '$(x_map_state "$TRAINER_XID")', want it hidden"
  x_trainer_alive || check_fail "$what: the running trainer ended"
  if x_focus_target && xdotool key 6 && x_wait_typed tornado; then
    check_pass "$what: the running trainer's hotkey 6 still types"
  else
    check_fail "$what: hotkey 6 typed '$TYPED', want 'tornado'"
  fi
done <<<"$CASES"
x_stop_trainer
check_finish

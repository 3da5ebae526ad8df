#!/usr/bin/env bash
# A second start while the trainer runs, the native program's own cases: one for the version or
# with a bad option says so, opens no window and hands nothing over, so the hidden window stays
# hidden and its hotkeys still type. A second start that hands over is the shared suite's
# (tests/e2e/shared/instance.sh), for both builds.
# The shared suites' X11 driver (which loads lib.sh), for its count of trainer windows and the
# second start's checks.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11
source "$(dirname "$0")/../../e2e/shared/instance_checks.sh"

# ARGS | exit code | what the second start prints (on stdout or stderr)
CASES="--version         | 0 | vantrope-trainer 1.0
--pace            | 2 | '--pace': needs a value"

if ! drv_start_trainer || ! drv_start_target; then
  check_fail "setup: the windows did not show"
  check_finish
fi
while IFS='|' read -r args code says; do
  args=$(echo $args) code=$(echo $code) says=$(echo $says)
  what="second start $args"
  drv_double_click 10 50
  if ! vt_wait 10 x_trainer_unmapped; then
    check_fail "$what: setup: a double-click did not hide the trainer"
    continue
  fi
  check_second_start "$what" "$code" 1 $args
  grep -qF -- "$says" "$X_TMP/second.out" "$X_TMP/second.err" &&
    check_pass "$what: says '$says'" ||
    check_fail "$what: said '$(cat "$X_TMP/second.out" "$X_TMP/second.err")', want '$says'"
  sleep 1
  x_trainer_unmapped && check_pass "$what: the window stays hidden" ||
    check_fail "$what: the window is '$(x_map_state "$TRAINER_XID")', want it hidden"
  check_still_types "$what"
done <<<"$CASES"
drv_stop_trainer
check_finish

#!/usr/bin/env bash
# A second start, the Windows build's own cases: with the trainer shown behind another window it
# hands over and ends with 0, with no window of its own at any moment, and the running
# trainer's window comes to the front, its hotkeys still typing; a start the system refuses the
# session's mutex ends with 0 and opens no window; across elevation one trainer hands over to
# the other. A second start while the window is hidden is the shared suite's
# (shared/instance.sh), for both builds.
set -u
# The shared suites' Wine driver (which loads e2e_lib.sh), for its count of trainer windows and
# the handover's checks.
source "$(dirname "$0")/shared/driver.sh" wine
source "$(dirname "$0")/shared/instance_checks.sh"

# The trainer in the background behind the target, then started again: it comes to the front.
check_second_start_behind() {
  if ! drv_focus_target; then
    check_fail "second start, trainer behind: setup: the target is not the foreground window"
    return
  fi
  check_handover "second start, trainer behind" 6 tornado
}

if ! e2e_start_target; then
  check_fail "setup: no target window"
  check_finish
fi
if ! drv_start_trainer; then
  check_fail "setup: no trainer window"
  check_finish
fi
check_second_start_behind
drv_stop_trainer

# An elevated trainer's mutex is closed to a start that is not elevated; a mutex whose security
# grants no one anything stands for it. That start hands over as any second start does: it ends
# with 0 and has no window at any moment.
lockout=$E2E_TMP/lockout.out
e2e_spawn "$lockout" "$VT_PROBE" lockout
locker=$SPAWNED_PID
if ! vt_wait 30 grep -q held "$lockout"; then
  check_fail "setup: the probe could not hold the session's mutex ($(tr -d '\r' <"$lockout"))"
else
  check_second_start "a start refused the mutex" 0 0
fi
vt_stop "$locker"

# Across elevation. Wine runs every program elevated; the probe starts one with the limited token
# that Windows gives a program started without "Run as administrator". An elevated start takes
# over from a trainer that is not elevated, which ends as Esc ends it (with 0), and runs in its
# place; a start that is not elevated hands over to an elevated trainer and ends with 0.
limited=$E2E_TMP/limited.out
watch=$E2E_TMP/elevation-watch.out
e2e_spawn "$limited" "$VT_PROBE" limited "$VT_TRAINER"
limited_pid=$SPAWNED_PID
if ! vt_wait 30 e2e_has_trainer_window || ! grep -q "elevated 0" "$limited"; then
  check_fail "setup: no trainer without elevation ($(tr -d '\r' <"$limited"))"
else
  : >"$watch"
  e2e_spawn "$watch" "$VT_PROBE" trainers 60
  watcher=$SPAWNED_PID
  vt_wait 30 test -s "$watch"
  e2e_spawn /dev/null "$VT_TRAINER"
  TRAINER_PID=$SPAWNED_PID
  vt_wait_exit "$limited_pid" 20
  [ "$EXIT_CODE" = 0 ] && check_pass "elevated start: the trainer that is not elevated ends with 0" ||
    check_fail "elevated start: the trainer that is not elevated ended with $EXIT_CODE, want 0"
  vt_forget "$limited_pid"
  vt_wait 30 e2e_has_trainer_window && drv_trainer_alive &&
    check_pass "elevated start: runs in its place" ||
    check_fail "elevated start: no trainer runs after the replacement"
  # Wine gives the new window the X focus a moment after it shows; moving the focus to the
  # target before then would see it taken back, and the code typed into the trainer's window.
  TRAINER_XID=$(e2e_trainer_xid)
  vt_wait 10 e2e_trainer_has_x_focus
  vt_stop "$watcher"
  most=$(tr -d '\r' <"$watch" | tail -1)
  [ "$most" = 1 ] && check_pass "elevated start: one trainer window at a time" ||
    check_fail "elevated start: trainer windows at one time: $most, want 1"
  check_still_types "elevated start"

  e2e_spawn "$limited" "$VT_PROBE" limited "$VT_TRAINER"
  limited_pid=$SPAWNED_PID
  vt_wait_exit "$limited_pid" 30
  vt_forget "$limited_pid"
  grep -q "elevated 0" "$limited" && [ "$EXIT_CODE" = 0 ] &&
    check_pass "a start that is not elevated hands over to an elevated trainer with 0" ||
    check_fail "a start that is not elevated: exit code $EXIT_CODE ($(tr -d '\r' <"$limited"))"
  drv_trainer_alive && check_pass "the elevated trainer keeps running" ||
    check_fail "the elevated trainer ended"
  drv_stop_trainer
fi
check_finish

#!/usr/bin/env bash
# The real trainer under Wine: its window appears, and Esc typed into it through X ends it with 0.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

if drv_start_trainer; then
  check_pass "the window is shown"
  xid=$(e2e_trainer_xid)
  e2e_focus "$xid"
  xdotool key Escape
  drv_wait_trainer_exit 15
  [ "$EXIT_CODE" = 0 ] && check_pass "Esc ends the process with 0" || check_fail "exit code after Esc: $EXIT_CODE"
else
  check_fail "no trainer window within 30 s"
fi
check_finish

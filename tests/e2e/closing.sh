#!/usr/bin/env bash
# Ending the trainer under Wine: Alt+F4 in its window ends the process with exit code 0; Esc with
# a modifier held does not. Esc and WM_CLOSE from another program are the shared suite's
# (shared/window.sh), for both builds.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

if ! drv_start_trainer || ! e2e_focus_trainer; then
  check_fail "alt+F4: setup: no trainer window in the foreground ($(e2e_probe foreground))"
else
  xdotool key alt+F4
  if drv_wait_trainer_exit 15 && [ "$EXIT_CODE" = 0 ]; then
    check_pass "alt+F4 ends the process with exit code 0"
  else
    check_fail "alt+F4: exit code $EXIT_CODE (124: still running)"
  fi
fi
drv_stop_trainer

# Esc with a modifier, on one trainer: after each, a barrier shows the keys reached it, then
# it must keep running with its window shown. A plain Esc last must still close it, so the
# keys were reaching it all along.
running_and_shown() { drv_trainer_alive && drv_trainer_shown; }
# A trainer in the foreground: the one running, or a fresh one if a key closed it.
trainer_in_front() { { drv_trainer_alive || drv_start_trainer; } && e2e_focus_trainer; }
for keys in ctrl+Escape shift+Escape alt+Escape ctrl+shift+Escape; do
  if ! trainer_in_front; then
    check_fail "$keys: setup: no trainer window in the foreground"
    continue
  fi
  xdotool key "$keys"
  e2e_trainer_barrier
  barrier=$?
  if ! drv_trainer_alive; then
    drv_wait_trainer_exit 1
    check_fail "$keys closed the trainer (exit code $EXIT_CODE)"
  elif [ $barrier != 0 ]; then
    check_fail "$keys: setup: the trainer did not receive the keys"
  elif e2e_holds 1 running_and_shown; then
    check_pass "$keys leaves the trainer running and shown"
  else
    check_fail "$keys: the trainer closed or hid"
  fi
done
trainer_in_front || check_fail "Escape: setup: no trainer window in the foreground"
xdotool key Escape
drv_wait_trainer_exit 15 && [ "$EXIT_CODE" = 0 ] && check_pass "then Escape ends it with 0" ||
  check_fail "then Escape: exit code $EXIT_CODE (124: still running)"

check_finish

#!/usr/bin/env bash
# The trainer's window and its life, the same on every system: a double-click on the key list's
# uncovered strip hides the window while the process and its hotkeys carry on; Esc in the
# window and the window system's close request each end the process with status 0 and nothing
# on its streams.
# Usage: window.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"

if ! drv_start_target; then
  check_fail "setup: the target did not show its window"
  check_finish
fi

# Points of the strip in client coordinates: inside, its top-left and bottom-right corners. A
# fresh trainer for each, as each changes its state.
while read -r x y; do
  what="double-click ($x,$y) on the key list"
  if ! drv_start_trainer; then
    check_fail "$what: setup: the trainer did not show its window"
    continue
  fi
  drv_double_click "$x" "$y"
  if ! vt_wait 10 drv_trainer_hidden; then
    check_fail "$what: the window is still shown"
  elif ! drv_trainer_alive; then
    check_fail "$what: the process ended"
  else
    drv_clear_target
    if ! drv_focus_target; then
      check_fail "$what: setup: the target is not in front"
    else
      drv_press 6
      drv_wait_typed tornado && check_pass "$what hides the window; hotkey 6 still types" ||
        check_fail "$what: hidden, but hotkey 6 then typed '$TYPED', want 'tornado'"
    fi
  fi
  drv_stop_trainer
done <<'EOF_POINTS'
60  76
10  50
0   1
119 151
EOF_POINTS

for how in escape close; do
  if ! drv_start_trainer; then
    check_fail "$how: setup: the trainer did not show its window"
    continue
  fi
  if ! drv_close_trainer "$how"; then
    check_fail "$how: setup: could not close the trainer that way"
  elif drv_wait_trainer_exit 15 && [ "$EXIT_CODE" = 0 ] && [ -z "$(drv_trainer_output)" ]; then
    check_pass "$how ends the trainer with status 0 and nothing on its streams"
  else
    check_fail "$how: status $EXIT_CODE (124: still running), output '$(drv_trainer_output)'"
  fi
  drv_stop_trainer
done

check_finish

#!/usr/bin/env bash
# A second start while the trainer runs and its window is hidden, the same on every system: it
# hands over and ends with 0, with no window of its own at any moment; the running trainer's
# window shows again (and comes to the front, where the system does that without a window
# manager), the trainer keeps running and its hotkeys go on typing.
# Usage: instance.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"

if ! drv_start_target || ! drv_start_trainer; then
  check_fail "setup: the target or the trainer did not show its window"
  check_finish
fi

while read -r args; do
  what="second start ${args:-without options}"
  drv_double_click 60 76
  if ! vt_wait 10 drv_trainer_hidden; then
    check_fail "$what: setup: a double-click on the key list did not hide the trainer"
    continue
  fi
  drv_second_start $args
  [ "$SECOND_CODE" = 0 ] && check_pass "$what: ends with 0" ||
    check_fail "$what: exit status $SECOND_CODE, want 0"
  [ "$MOST" = 1 ] && check_pass "$what: no second trainer window at any time" ||
    check_fail "$what: trainer windows at one time: $MOST, want 1"
  vt_wait 10 drv_trainer_shown && check_pass "$what: the hidden window is shown again" ||
    check_fail "$what: the window is not shown"
  if [ "$DRV_FRONT_ON_SHOW" = 1 ]; then
    vt_wait 10 drv_trainer_in_front && check_pass "$what: the window is in front" ||
      check_fail "$what: the window is not in front"
  fi
  drv_trainer_alive || check_fail "$what: the running trainer ended"
  drv_clear_target
  if ! drv_focus_target; then
    check_fail "$what: setup: the target is not in front"
  else
    drv_press 6
    drv_wait_typed tornado && check_pass "$what: the running trainer's hotkey 6 still types" ||
      check_fail "$what: hotkey 6 then typed '$TYPED', want 'tornado'"
  fi
done <<'EOF_CASES'

--pace=30
EOF_CASES
drv_stop_trainer

check_finish

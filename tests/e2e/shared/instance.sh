#!/usr/bin/env bash
# A second start while the trainer runs and its window is hidden, the same on every system: it
# hands over and ends with 0, with no window of its own at any moment; the running trainer's
# window shows again (and comes to the front, where the system does that without a window
# manager), the trainer keeps running and its hotkeys go on typing.
# Usage: instance.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"
source "$(dirname "$0")/instance_checks.sh"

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
  # Split into words on purpose: each line holds the second start's options.
  check_handover "$what" 6 tornado $args
done <<'EOF_CASES'

--pace=30
EOF_CASES
drv_stop_trainer

check_finish

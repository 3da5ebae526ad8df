#!/usr/bin/env bash
# The native program's own hotkey cases, seen from the focused window: the hotkeys work with Caps
# Lock on, and a trainer stopped from its terminal leaves the keys alone. What the hotkeys type,
# with Num Lock off or on, the keys that pass through and a held hotkey are the shared suite's
# (tests/e2e/shared/keys.sh), for both builds.
# The shared suites' X11 driver (which loads lib.sh), for their checks of what is typed.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11
source "$(dirname "$0")/../../e2e/shared/typed_checks.sh"

drv_start_trainer || { check_fail "setup: the trainer's window did not show"; check_finish; }
drv_start_target || { check_fail "setup: the target window did not show"; check_finish; }

# The grabs cover the lock modifiers (Num Lock: the shared suite). With Caps Lock on the letters
# come out as capitals, as they would from the keyboard, and so do the presses' keysyms.
for lock in "Caps Lock:Caps_Lock:GOBLET"; do
  IFS=: read -r name keysym want <<<"$lock"
  xdotool key "$keysym"
  if ! vt_wait 5 x_lock_on "$name"; then
    check_fail "$name: setup: the lock did not turn on"
    continue
  fi
  check_typed "hotkey 5 with $name on" 5 "$want" "$(check_code_presses "$want" | tr a-z A-Z)"
  x_locks_off
done

# Stopped from its terminal (Ctrl+Z), the trainer first lets go of its keys: a digit then types
# itself and the keyboard goes on working, instead of freezing on a grab nobody answers. Going
# on, it takes the keys again.
process_stopped() { [ "$(ps -o stat= -p "$TRAINER_PID" | cut -c1)" = T ]; }
if ! drv_clear_target || ! drv_focus_target; then
  check_fail "stopped trainer: setup: could not focus the target"
else
  kill -TSTP "$TRAINER_PID"
  if ! vt_wait 5 process_stopped; then
    check_fail "stopped trainer: setup: the trainer did not stop"
  else
    xdotool key 3 a
    drv_wait_typed 3a
    kill -CONT "$TRAINER_PID"
    if [ "$TYPED" = 3a ]; then
      check_pass "a stopped trainer leaves the keys to the focused window"
    else
      check_fail "stopped trainer: got '$TYPED', want '3a'"
    fi
    check_typed "hotkey 5 after going on" 5 goblet "$(check_code_presses goblet)"
  fi
fi

check_finish

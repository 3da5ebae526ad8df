# A second start that hands over to the running trainer, checked through the driver: for the
# shared instance suite and for a build's own suite that loaded its driver (the trainer behind
# another window). Source it after driver.sh; expects the target and the trainer on the screen.

# check_handover WHAT ARGS...: a second start with ARGS ends with 0 and has no window of its own
# at any moment; the running trainer's window is shown (and in front, where the system brings it
# there without a window manager), the trainer runs on and its hotkey 6 still types.
check_handover() {
  local what=$1
  shift
  drv_second_start "$@"
  [ "$SECOND_CODE" = 0 ] && check_pass "$what: ends with 0" ||
    check_fail "$what: exit status $SECOND_CODE, want 0"
  [ "$MOST" = 1 ] && check_pass "$what: no second trainer window at any time" ||
    check_fail "$what: trainer windows at one time: $MOST, want 1"
  vt_wait 10 drv_trainer_shown && check_pass "$what: the window is shown" ||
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
}

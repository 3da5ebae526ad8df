# A second start while a trainer runs, checked through the driver: for the shared suites and for
# a build's own suite that loaded its driver (the trainer behind another window, a start refused
# the session's mutex, one that only says something). Source it after driver.sh; expects the
# target on the screen and the trainer running.

# check_second_start WHAT STATUS WINDOWS ARGS...: a second start with ARGS ends with STATUS, and
# there are never more than WINDOWS trainer windows meanwhile (its own would be one more).
check_second_start() {
  local what=$1 status=$2 windows=$3
  shift 3
  drv_second_start "$@"
  [ "$SECOND_CODE" = "$status" ] && check_pass "$what: ends with $status" ||
    check_fail "$what: exit status $SECOND_CODE, want $status"
  [ "$MOST" = "$windows" ] && check_pass "$what: trainer windows at one time: $windows at most" ||
    check_fail "$what: trainer windows at one time: $MOST, want $windows"
}

# check_still_types WHAT [KEY CODE]: the running trainer runs on, and its hotkey KEY (6) types CODE
# (tornado) into the target.
check_still_types() {
  local what=$1 key=${2:-6} code=${3:-tornado}
  drv_trainer_alive || check_fail "$what: the running trainer ended"
  drv_clear_target
  if ! drv_focus_target; then
    check_fail "$what: setup: the target is not in front"
  else
    drv_press "$key"
    drv_wait_typed "$code" && check_pass "$what: the running trainer's hotkey $key still types" ||
      check_fail "$what: hotkey $key then typed '$TYPED', want '$code'"
  fi
}

# check_handover WHAT KEY CODE ARGS...: a second start with ARGS hands over: it ends with 0 and
# has no window of its own at any moment; the running trainer's window is shown (and in front,
# where the system brings it there without a window manager), the trainer runs on and its hotkey
# KEY still types CODE.
check_handover() {
  local what=$1 key=$2 code=$3
  shift 3
  check_second_start "$what" 0 1 "$@"
  vt_wait 10 drv_trainer_shown && check_pass "$what: the window is shown" ||
    check_fail "$what: the window is not shown"
  if [ "$DRV_FRONT_ON_SHOW" = 1 ]; then
    vt_wait 10 drv_trainer_in_front && check_pass "$what: the window is in front" ||
      check_fail "$what: the window is not in front"
  fi
  check_still_types "$what" "$key" "$code"
}

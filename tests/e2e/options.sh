#!/usr/bin/env bash
# The Windows build's own command-line cases: what --help and a bad argument say is a message
# box titled with the trainer's caption. While it is up there is no trainer window and key 3 is
# free for another program; dismissing it, with Return or its OK button, ends the process, with
# 0 for --help and 2 for a bad argument. The box's icon and text are the shared suite's
# (shared/options.sh), for both builds.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

# ARGS (separated by ;, so that one may hold a space), how the box is dismissed and the exit
# status that must follow.
check_notice() {
  local args how want_status
  IFS=';' read -ra args <<<"$1"
  how=$2 want_status=$3
  local name="${args[*]@Q}"

  e2e_spawn /dev/null "$VT_TRAINER" "${args[@]}"
  TRAINER_PID=$SPAWNED_PID
  if ! vt_wait 30 e2e_notice_shown; then
    check_fail "$name: no message box"
    drv_stop_trainer
    return
  fi
  local title text
  title=$(e2e_notice_field title)
  text=$(e2e_notice_field text)
  if [ "$title" = "$E2E_CAPTION" ]; then
    check_pass "$name: a box titled with the caption"
  else
    check_fail "$name: title '$title', want '$E2E_CAPTION'; text: $text"
  fi

  # Nothing of the trainer meanwhile: no window of its class, shown or not, and key 3 is free.
  drv_hold_elsewhere 3
  local held=$?
  if [ -n "$(e2e_probe window)" ]; then
    check_fail "$name: a trainer window exists while the box is up"
  elif [ $held != 0 ]; then
    check_fail "$name: key 3 is not free while the box is up: $(cat "$DRV_HOLDER_OUT")"
  else
    check_pass "$name: no trainer window, and another program can take key 3"
  fi
  drv_release_elsewhere

  if ! drv_trainer_alive; then
    check_fail "$name: the process ended before the box was dismissed"
    drv_wait_trainer_exit 1
    return
  fi
  case $how in
    Return)
      # The box is titled as the trainer's window is, and that window does not exist.
      if ! e2e_focus_as "$(e2e_trainer_xid)" "$E2E_CAPTION"; then
        check_fail "$name: setup: the box is not the foreground window ($(e2e_probe foreground))"
        drv_stop_trainer
        return
      fi
      xdotool key Return
      ;;
    IDOK) e2e_probe dismiss ;;
  esac
  if drv_wait_trainer_exit 15 && [ "$EXIT_CODE" = "$want_status" ]; then
    check_pass "$name: $how dismisses the box and the process ends with $want_status"
  else
    check_fail "$name: after $how, exit code $EXIT_CODE, want $want_status (124: still running)"
    drv_stop_trainer
  fi
}

check_notice --help Return 0
# Every bad command line of the shared table, the box dismissed each way in turn. The quoted
# argument with a space stays one argument, as Windows programs split command lines.
check_table BAD_ARGUMENTS "$CHECK_BAD_ARGUMENTS"
how=IDOK
for row in "${BAD_ARGUMENTS[@]}"; do
  [ "$how" = IDOK ] && how=Return || how=IDOK
  check_notice "${row%%|*}" "$how" 2
done

check_finish

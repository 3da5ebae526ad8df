#!/usr/bin/env bash
# The Windows build's own command-line cases: what --help and a bad argument say is a message
# box titled with the trainer's caption. While it is up there is no trainer window and key 3 is
# free for another program; dismissing it, with Return or its OK button, ends the process, with
# 0 for --help and 2 for a bad argument. The box's icon and text are the shared suite's
# (shared/options.sh), for both builds.
set -u
source "$(dirname "$0")/e2e_lib.sh"

e2e_notice_shown() { NOTICE=$(e2e_probe notice) && [ -n "$NOTICE" ]; }
notice_field() { sed -n "s/^$1 //p" <<<"$NOTICE"; }
e2e_box_xid() { xdotool search --onlyvisible --name '^Vantrope' 2>/dev/null | head -1; }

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
    e2e_stop_trainer
    return
  fi
  local title text
  title=$(notice_field title)
  text=$(notice_field text)
  if [ "$title" = "$E2E_CAPTION" ]; then
    check_pass "$name: a box titled with the caption"
  else
    check_fail "$name: title '$title', want '$E2E_CAPTION'; text: $text"
  fi

  # Nothing of the trainer meanwhile: no window of its class, shown or not, and key 3 is free.
  local holder_out=$E2E_TMP/holder.out holder
  e2e_spawn "$holder_out" "$VT_PROBE" hold 3
  holder=$SPAWNED_PID
  if [ -n "$(e2e_probe window)" ]; then
    check_fail "$name: a trainer window exists while the box is up"
  elif ! vt_wait 15 grep -q '^held 3' "$holder_out"; then
    check_fail "$name: key 3 is not free while the box is up: $(cat "$holder_out")"
  else
    check_pass "$name: no trainer window, and another program can take key 3"
  fi
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  e2e_forget "$holder"

  if ! e2e_trainer_alive; then
    check_fail "$name: the process ended before the box was dismissed"
    e2e_wait_trainer_exit 1
    return
  fi
  case $how in
    Return)
      if ! e2e_focus_as "$(e2e_box_xid)" "$E2E_CAPTION"; then
        check_fail "$name: setup: the box is not the foreground window ($(e2e_probe foreground))"
        e2e_stop_trainer
        return
      fi
      xdotool key Return
      ;;
    IDOK) e2e_probe dismiss ;;
  esac
  if e2e_wait_trainer_exit 15 && [ "$EXIT_CODE" = "$want_status" ]; then
    check_pass "$name: $how dismisses the box and the process ends with $want_status"
  else
    check_fail "$name: after $how, exit code $EXIT_CODE, want $want_status (124: still running)"
    e2e_stop_trainer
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

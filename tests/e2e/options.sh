#!/usr/bin/env bash
# The command line: --help, and each kind of bad argument, show a message box titled with the
# trainer's caption, with the information or the error icon and text that names what was
# asked for or what was wrong. While it is up there is no trainer window and key 3 is free for
# another program; dismissing it ends the process, with 0 for --help and 2 for a bad argument.
set -u
source "$(dirname "$0")/e2e_lib.sh"

e2e_notice_shown() { NOTICE=$(e2e_probe notice) && [ -n "$NOTICE" ]; }
notice_field() { sed -n "s/^$1 //p" <<<"$NOTICE"; }
e2e_box_xid() { xdotool search --onlyvisible --name '^Vantrope' 2>/dev/null | head -1; }

# ARGS (separated by ;, so that one may hold a space), the icon, texts the box must show
# (separated by ;), how it is dismissed and the exit status that must follow.
check_notice() {
  local args want_icon wants how want_status
  IFS=';' read -ra args <<<"$1"
  want_icon=$2
  IFS=';' read -ra wants <<<"$3"
  how=$4 want_status=$5
  local name="${args[*]@Q}"

  e2e_spawn /dev/null "$VT_TRAINER" "${args[@]}"
  TRAINER_PID=$SPAWNED_PID
  if ! vt_wait 30 e2e_notice_shown; then
    check_fail "$name: no message box"
    e2e_stop_trainer
    return
  fi
  local title icon text problems=() want
  title=$(notice_field title)
  icon=$(notice_field icon)
  text=$(notice_field text)
  [ "$title" = "$E2E_CAPTION" ] || problems+=("title '$title'")
  [ "$icon" = "$want_icon" ] || problems+=("icon $icon, want $want_icon")
  for want in "${wants[@]}"; do
    [[ $text == *"$want"* ]] || problems+=("no '$want' in the text")
  done
  # A bad argument is reported on one line (the probe shows line breaks as \n).
  [ "$want_status" = 0 ] || [[ $text != *'\n'* ]] || problems+=("more than one line")
  if [ ${#problems[@]} = 0 ]; then
    check_pass "$name: a box titled with the caption, $icon icon, text: ${text%%\\n*}"
  else
    check_fail "$name: $(IFS=';'; echo "${problems[*]}"); text: $text"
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

# The quoted argument with a space stays one argument, as Windows programs split command lines.
while IFS='|' read -r args icon wants how status; do
  check_notice "$args" "$icon" "$wants" "$how" "$status"
done <<'EOF'
--help|information|--pace=MS;--help;0 to 1000|Return|0
--pace=abc|error|'--pace=abc';--pace=MS|Return|2
--pace=1001|error|'--pace=1001';--pace=MS|IDOK|2
--pace|error|'--pace';--pace=MS|IDOK|2
--bogus|error|'--bogus';--pace=MS|Return|2
--pace=4 0|error|'--pace=4 0';--pace=MS|IDOK|2
--pace=20;extra|error|'extra';--pace=MS|IDOK|2
EOF

check_finish

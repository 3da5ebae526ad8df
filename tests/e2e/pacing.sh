#!/usr/bin/env bash
# Paced typing, the Windows build's own cases: the trainer keeps answering messages while a code
# is typed, even with another program's low-level keyboard hook in place, and drops another
# hotkey pressed meanwhile; at the end of the session, mid-code, it lets the key go and types
# nothing more. Hiding mid-code, closing mid-code and a held hotkey are the shared suite's
# (shared/pacing.sh), for both builds.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

seen_at_least() {
  local seen
  seen=$(e2e_game_seen "$1")
  [ "${#seen}" -ge "$2" ]
}
# Waits until WAY has seen at least LENGTH letters and the report has settled; sets SEEN.
wait_seen() {
  vt_wait 15 seen_at_least "$1" "$2"
  vt_wait 5 e2e_game_quiet
  SEEN=$(e2e_game_seen "$1")
}
# Succeeds while WAY's letters are still SEEN: nothing more arrives.
still_seen() { [ "$(e2e_game_seen "$1")" = "$2" ]; }

target_has_text() { [ -n "$(drv_target_text)" ]; }

# Key 9 (22 letters) at 40 ms, about two seconds of typing, into the target: the trainer answers
# messages sent with a 500 ms timeout all along, and the code still arrives whole. This runs
# before the game starts: under Wine, while another program holds a low-level keyboard hook
# (the game's DirectInput does), a thread that injects keys answers sent messages anyway.
check_answers_while_typing() {
  local code=pumpkinlanternsglowdim pings during target
  if ! e2e_start_target; then
    check_fail "answering: setup: no target window"
    return
  fi
  target=$SPAWNED_PID
  if ! drv_start_trainer --pace=40 || ! drv_focus_target; then
    check_fail "answering: setup: no trainer window, or the target not in front"
  else
    xdotool key 9
    if ! vt_wait 5 target_has_text; then
      check_fail "answering: setup: key 9 typed nothing"
    else
      pings=$(e2e_probe ping 3 | tr '\n' ' ')
      during=$(drv_target_text)
      if [ "$pings" != "answered answered answered " ]; then
        check_fail "answering: while typing, messages got: $pings(at '$during')"
      elif [ "${#during}" -ge "${#code}" ]; then
        check_fail "answering: setup: the code was over before the messages were answered"
      else
        check_pass "answering: 3 messages answered within 500 ms each while typing (at '$during')"
      fi
      drv_wait_typed "$code" 40 && check_pass "answering: the code arrives whole" ||
        check_fail "answering: the target got '$TYPED', want '$code'"
    fi
  fi
  drv_stop_trainer
  vt_stop "$target"
}

# Key 9 again, into the game: key 4 pressed while it types is dropped, checked to have been
# pressed before the code's end, or the case proves nothing. What arrived is read from
# DirectInput's buffer, which gets every key whichever window has the focus.
check_busy_trainer() {
  local code=PUMPKINLANTERNSGLOWDIM during
  if ! drv_start_trainer --pace 40 || ! drv_focus_game; then
    check_fail "busy trainer: setup: no trainer window, or the game not in front"
    drv_stop_trainer
    return
  fi
  drv_clear_game
  xdotool key 9
  if ! vt_wait 5 e2e_game_seen_some dibuf; then
    check_fail "busy trainer: setup: key 9 typed nothing"
    drv_stop_trainer
    return
  fi

  # The digit in the game's report shows the press reached the input queue, so the trainer
  # takes it before its next key: with the code unfinished, that is while it is busy.
  xdotool key 4
  vt_wait 5 e2e_game_saw_key dibuf 4
  during=$(e2e_game_seen dibuf)

  wait_seen dibuf "${#code}"
  if [ "$SEEN" = "$code" ] && e2e_holds 1 still_seen dibuf "$code"; then
    check_pass "busy trainer: the code, its pace given apart, arrives whole, and nothing after it"
  else
    check_fail "busy trainer: DirectInput saw '$(e2e_game_seen dibuf)', want '$code' and no more"
  fi
  if [ "${#during}" -ge "${#code}" ]; then
    check_fail "busy trainer: setup: key 4 came after the code was over"
  elif [ "$SEEN" = "$code" ]; then
    check_pass "busy trainer: key 4, pressed while typing (at '$during'), typed nothing"
  fi
  drv_stop_trainer
}

# The session ending at 400 ms while the code's third letter (I) is held: Windows ends the
# process itself once the trainer has answered, so the trainer need only let the key go and
# stop typing. DirectInput's buffer tells what was typed.
check_end_of_session_mid_code() {
  local how=end-of-session letters=quiltbox
  if ! drv_start_trainer --pace=400; then
    check_fail "$how mid-code: setup: no trainer window"
    return
  fi
  if ! drv_focus_game; then
    check_fail "$how mid-code: setup: the game is not the foreground window"
    drv_stop_trainer
    return
  fi
  drv_clear_game
  xdotool key 3
  # The end of the session has been answered once the probe returns.
  if [ "$(e2e_probe await 73 endsession)" != down ]; then
    check_fail "$how mid-code: setup: the I of QUILTBOX never went down"
    drv_stop_trainer
    return
  fi
  local down vks
  read -ra vks <<<"$(e2e_code_vks "$letters")"
  down=$(e2e_probe pressed "${vks[@]}")
  if [ "$down" = "0 0 0 0 0 0 0 0" ]; then
    check_pass "$how mid-code leaves no letter down"
  else
    check_fail "$how mid-code: QUILTBOX's letters down afterwards: $down"
  fi
  if vt_wait 5 still_seen dibuf QUI && e2e_holds 1 still_seen dibuf QUI; then
    check_pass "$how mid-code: typing stops at the I"
  else
    check_fail "$how mid-code: the game saw '$(e2e_game_seen dibuf)', want 'QUI' and no more"
  fi
  drv_stop_trainer
}

check_answers_while_typing
if ! drv_start_game; then
  check_fail "setup: the game did not get ready: $(e2e_game_errors)"
  check_finish
fi
check_busy_trainer
check_end_of_session_mid_code

check_finish

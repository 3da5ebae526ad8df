#!/usr/bin/env bash
# Paced typing as a player meets it: the trainer keeps answering while a code is typed, drops
# another hotkey pressed meanwhile, and can be hidden mid-code without the code suffering; a
# held digit types whole codes only and stops once let go; closing the trainer in the middle
# of a code ends it with 0, leaves no key down and types nothing more.
set -u
source "$(dirname "$0")/e2e_lib.sh"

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

target_has_text() { [ -n "$(e2e_probe text)" ]; }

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
  if ! e2e_start_trainer --pace=40 || ! e2e_focus_target; then
    check_fail "answering: setup: no trainer window, or the target not in front"
  else
    xdotool key 9
    if ! vt_wait 5 target_has_text; then
      check_fail "answering: setup: key 9 typed nothing"
    else
      pings=$(e2e_probe ping 3 | tr '\n' ' ')
      during=$(e2e_probe text)
      if [ "$pings" != "answered answered answered " ]; then
        check_fail "answering: while typing, messages got: $pings(at '$during')"
      elif [ "${#during}" -ge "${#code}" ]; then
        check_fail "answering: setup: the code was over before the messages were answered"
      else
        check_pass "answering: 3 messages answered within 500 ms each while typing (at '$during')"
      fi
      e2e_wait_text "$code" 15 && check_pass "answering: the code arrives whole" ||
        check_fail "answering: the target got '$TEXT', want '$code'"
    fi
  fi
  e2e_stop_trainer
  kill "$target" 2>/dev/null
  wait "$target" 2>/dev/null
  e2e_forget "$target"
}

# Key 9 again, into the game, with the pace given as a separate value: key 4 pressed while it
# types is dropped, and a double-click on the key list hides the window mid-code. Each is
# checked to have happened before the code's end, or the case proves nothing. What arrived is
# read from DirectInput's buffer, which gets every key whichever window has the focus (raw
# input, under Wine, can lose one as the focus moves). The message way is only recorded: the
# click gives the trainer the focus for a moment, and a key typed then goes to it.
check_busy_trainer() {
  local code=PUMPKINLANTERNSGLOWDIM during
  if ! e2e_start_trainer --pace 40 || ! e2e_focus_game; then
    check_fail "busy trainer: setup: no trainer window, or the game not in front"
    e2e_stop_trainer
    return
  fi
  e2e_game_mark
  xdotool key 9
  if ! vt_wait 5 e2e_game_seen_some dibuf; then
    check_fail "busy trainer: setup: key 9 typed nothing"
    e2e_stop_trainer
    return
  fi

  # The digit in the game's report shows the press reached the input queue, so the trainer
  # takes it before its next key: with the code unfinished, that is while it is busy.
  xdotool key 4
  vt_wait 5 e2e_game_saw_key dibuf 4
  during=$(e2e_game_seen dibuf)
  local dropped_in_time=1
  [ "${#during}" -lt "${#code}" ] || dropped_in_time=0

  # Only the message loop takes the clicks: the window hides mid-code only if the loop runs
  # while the trainer types.
  local before_click hidden=0
  before_click=$(e2e_game_seen dibuf)
  e2e_double_click 60 76
  vt_wait 5 e2e_trainer_hidden && hidden=1
  during=$(e2e_game_seen dibuf)
  if [ "${#before_click}" -ge "${#code}" ]; then
    check_fail "busy trainer: setup: the code was over before the double-click"
  elif [ "$hidden" = 0 ]; then
    check_fail "busy trainer: a double-click on the key list did not hide the window"
  elif [ "${#during}" -ge "${#code}" ]; then
    check_fail "busy trainer: the window hid only once the code was over ('$during')"
  else
    check_pass "busy trainer: a double-click hides the window mid-code (at '$during')"
  fi

  wait_seen dibuf "${#code}"
  if [ "$SEEN" = "$code" ] && e2e_holds 1 still_seen dibuf "$code"; then
    check_pass "busy trainer: the code arrives whole, and nothing after it"
  else
    check_fail "busy trainer: DirectInput saw '$(e2e_game_seen dibuf)', want '$code' and no more"
  fi
  if [ "$dropped_in_time" = 0 ]; then
    check_fail "busy trainer: setup: key 4 came after the code was over"
  elif [ "$SEEN" = "$code" ]; then
    check_pass "busy trainer: key 4, pressed while typing, typed nothing"
  fi
  echo "note: the message way saw '$(e2e_game_seen msg)'" \
    "(focus changes: $(tail -n "+$((GAME_MARK + 1))" "$E2E_GAME_OUT" | grep -c '^focus'))"
  e2e_stop_trainer
}

# Holding 3 for 1.5 s at 20 ms: the keyboard repeats the digit about 23 times, and each repeat
# that comes while a code is typed is dropped. So the game gets whole copies, at least two,
# and after the release only the copy in progress (or, at worst, one a last repeat started
# just before it) finishes.
check_held_digit() {
  xset q | grep -q 'auto repeat: *on' || xset r on
  if ! e2e_start_trainer --pace=20 || ! e2e_focus_game; then
    check_fail "held 3: setup: no trainer window, or the game not in front"
    e2e_stop_trainer
    return
  fi
  e2e_game_mark
  xdotool keydown 3
  sleep 1.5 # how long the key is held, not a wait for a result
  xdotool keyup 3
  local at_release
  at_release=$(e2e_game_seen msg)
  vt_wait 20 e2e_game_quiet
  local seen copies want="" i
  seen=$(e2e_game_seen msg)
  copies=$((${#seen} / 8))
  for ((i = 0; i < copies; i++)); do want+=QUILTBOX; done
  local most=$(((${#at_release} + 7) / 8 + 1))
  if [ "$copies" -lt 2 ] || [ "$seen" != "$want" ]; then
    check_fail "held 3: the game saw '$seen', want QUILTBOX at least twice, each copy whole"
  elif [ "$copies" -gt "$most" ]; then
    check_fail "held 3: $copies copies, but only '$at_release' had come at the release"
  elif ! e2e_holds 1 still_seen msg "$seen"; then
    check_fail "held 3: more came after the typing had stopped: '$(e2e_game_seen msg)'"
  else
    check_pass "held 3 types QUILTBOX $copies times, each whole, and stops after the release"
  fi
  e2e_stop_trainer
}

# Closing at 400 ms while the code's third letter (I) is held: the trainer ends with 0 and lets
# the key go, so none of the code's letters is left down, and nothing comes after the I. At the
# end of the session Windows ends the process itself once the trainer has answered, so there
# the trainer need only let the key go and stop typing.
# WM_CLOSE is posted the moment I goes down; Esc goes to the trainer, so it is in front and
# the keys go to it; DirectInput's buffer tells what was typed. Only WM_CLOSE can show a key
# left down: when the focus moves from one Wine window to another, as it does when the
# trainer's window closes under it, Wine lets go of keys the X server does not hold down.
check_close_mid_code() {
  local how=$1 front=$2 await letters=quiltbox
  if ! e2e_start_trainer --pace=400; then
    check_fail "$how mid-code: setup: no trainer window"
    return
  fi
  if ! "e2e_focus_$front"; then
    check_fail "$how mid-code: setup: the $front is not the foreground window"
    e2e_stop_trainer
    return
  fi
  e2e_game_mark
  xdotool key 3
  case $how in
    WM_CLOSE) await=$(e2e_probe await 73 close) ;;
    end-of-session) await=$(e2e_probe await 73 endsession) ;;
    *)
      await=$(e2e_probe await 73)
      [ "$await" != down ] || xdotool key "$how"
      ;;
  esac
  if [ "$await" != down ]; then
    check_fail "$how mid-code: setup: the I of QUILTBOX never went down"
    e2e_stop_trainer
    return
  fi
  # The end of the session has been answered once the probe returns.
  if [ "$how" != end-of-session ]; then
    if ! e2e_wait_trainer_exit 15 || [ "$EXIT_CODE" != 0 ]; then
      check_fail "$how mid-code: exit code $EXIT_CODE (124: still running)"
      e2e_stop_trainer
      return
    fi
  fi
  local down vks
  read -ra vks <<<"$(e2e_code_vks "$letters")"
  down=$(e2e_probe pressed "${vks[@]}")
  if [ "$down" = "0 0 0 0 0 0 0 0" ]; then
    check_pass "$how mid-code ends the trainer with 0 and leaves no letter down"
  else
    check_fail "$how mid-code: QUILTBOX's letters down afterwards: $down"
  fi
  if vt_wait 5 still_seen dibuf QUI && e2e_holds 1 still_seen dibuf QUI; then
    check_pass "$how mid-code: typing stops at the I"
  else
    check_fail "$how mid-code: the game saw '$(e2e_game_seen dibuf)', want 'QUI' and no more"
  fi
  e2e_stop_trainer
  # Letters left down are let go through the keyboard, so that no later case starts with one.
  local states i
  read -ra states <<<"$down"
  for i in "${!states[@]}"; do
    [ "${states[i]}" = 0 ] || { e2e_focus_game && xdotool key "${letters:i:1}"; }
  done
}

check_answers_while_typing
if ! e2e_start_game; then
  check_fail "setup: the game did not get ready: $(e2e_game_errors)"
  check_finish
fi
check_busy_trainer
check_held_digit
check_close_mid_code WM_CLOSE game
check_close_mid_code end-of-session game
check_close_mid_code Escape trainer

check_finish

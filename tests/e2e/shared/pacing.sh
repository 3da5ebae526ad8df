#!/usr/bin/env bash
# Paced typing as a player meets it, the same on every system: a double-click on the key list
# hides the window while a code is still being typed, and the code goes on to its end, whole;
# closing the trainer mid-code (Esc in its window, a close request) ends it with status 0 and
# nothing on its streams, lets go of the key it held and types nothing more; a held hotkey
# types whole codes only, at least two, and after its release finishes at most the code in
# progress, with no key left down.
# Usage: pacing.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"
source "$(dirname "$0")/typed_checks.sh"

if ! drv_start_target || ! drv_start_game; then
  check_fail "setup: the target or the game did not show its window"
  check_finish
fi
game_saw_some() { [ -n "$(drv_game_seen)" ]; }

# Key 9's code is the longest: 22 letters, over four seconds at --pace=100, time enough to see
# the window's answer on a busy machine too.
code=pumpkinlanternsglowdim
what="double-click mid-code"
if ! drv_start_trainer --pace=100 || ! drv_focus_game; then
  check_fail "$what: setup: no trainer window, or the game not in front"
else
  drv_clear_game
  drv_press 9
  if ! vt_wait 10 game_saw_some; then
    check_fail "$what: setup: key 9 typed nothing"
  else
    drv_double_click 60 76
    if vt_wait 10 drv_trainer_hidden; then
      during=$(drv_game_seen)
      if [ "${#during}" -lt "${#code}" ] && [ "${code#"$during"}" != "$code" ]; then
        check_pass "$what: a double-click on the key list hides the window after '$during'"
      else
        check_fail "$what: the window hid only after '$during' was typed"
      fi
    else
      check_fail "$what: a double-click on the key list left the window shown"
    fi
    drv_wait_game_seen "$code" 100 && check_pass "$what: the code goes on to the end, whole" ||
      check_fail "$what: the game saw '$GAMED', want '$code' and no more"
  fi
fi
drv_stop_trainer

# Each way of closing while the I of key 3's code is held down, for a second at --pace=1000:
# typing stops there.
for how in escape close; do
  what="$how mid-code"
  if ! drv_start_trainer --pace=1000 || ! drv_focus_game; then
    check_fail "$what: setup: no trainer window, or the game not in front"
    drv_stop_trainer
    continue
  fi
  drv_clear_game
  drv_press 3
  if ! drv_close_when_down i "$how"; then
    check_fail "$what: setup: the I of quiltbox never went down"
    drv_stop_trainer
    continue
  fi
  if drv_wait_trainer_exit 15 && [ "$EXIT_CODE" = 0 ] && [ -z "$(drv_trainer_output)" ]; then
    check_pass "$what ends the trainer with status 0 and nothing on its streams"
  else
    check_fail "$what: status $EXIT_CODE (124: still running), output '$(drv_trainer_output)'"
    drv_stop_trainer
  fi
  check_no_key_down "$what"
  # The marker, if any, goes to the game, wherever the focus went with the trainer's window.
  if drv_focus_game && drv_wait_game_seen qui; then
    check_pass "$what: typing stops at the I ('qui')"
  else
    check_fail "$what: the game saw '$GAMED', want 'qui' and no more"
  fi
done

# Held for a second and a half, key 3 auto-repeats far faster than a paced code is typed.
what="held key 3 at --pace=20"
if ! drv_start_trainer --pace=20 || ! drv_focus_game; then
  check_fail "$what: setup: no trainer window, or the game not in front"
else
  drv_clear_game
  drv_hold 3 1500
  at_release=$(drv_game_seen)
  GAMED=
  vt_wait 20 drv_game_seen_settled
  # The codes begun by the release, counting one whose first key was still to come.
  most=$(((${#at_release} + 7) / 8 * 8 + 8))
  [[ $GAMED =~ ^(quiltbox){2,}$ ]] &&
    check_pass "$what types whole codes: 'quiltbox' $((${#GAMED} / 8)) times" ||
    check_fail "$what: the game saw '$GAMED', want 'quiltbox' repeated"
  [ "${#GAMED}" -le "$most" ] &&
    check_pass "$what: after the release only the code in progress is finished ('$at_release', then '$GAMED')" ||
    check_fail "$what: '$at_release' at the release, then '$GAMED': more than the code in progress"
  settled=$GAMED
  drv_wait_game_seen "$settled" 20 && check_pass "$what: nothing comes after the last code" ||
    check_fail "$what: '$settled', then '$GAMED'"
  check_no_key_down "$what"
fi
drv_stop_trainer

check_finish

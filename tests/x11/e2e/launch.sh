#!/usr/bin/env bash
# The trainer launching the game, as a launcher's "vantrope-trainer -- %command%" runs it, on a
# desktop of the script's own that the trainer knows only from DISPLAY: the game started through
# a shell (a descendant, not the trainer's own child), no game named. The trainer stays hidden
# and the game keeps the focus; key 3 types the code into the game and a plain 3 into another
# program's window; the trainer ends with the game's exit status; a termination signal to the
# trainer ends the game; Esc in the trainer's shown window ends the trainer and not the game;
# the command gets the trainer's environment as it is; a command that cannot start is named,
# with the shell's status, and leaves nothing running.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11

trap 'x_desktop_down; x_cleanup' EXIT

x_openbox_desktop
if ! x_start_window_watcher || ! x_mark; then
  check_fail "setup: the window watcher did not start: $(cat "$X_TMP/windows.out")"
  check_finish
fi
if ! drv_start_target; then
  check_fail "setup: the target did not start: $(cat "$X_TMP/target.out")"
  check_finish
fi

# launch [COMMAND...]: the trainer launching COMMAND; by default the game, through a shell that
# ends with status 7 once the game has ended. Sets TRAINER_PID, and GAME_XID and GAME_PID once
# the game's window is on the screen.
launch() {
  drv_clear_game
  [ $# != 0 ] || set -- sh -c '"$0" game "$1" "$2" >>"$3"; exit 7' \
    "$VT_HELPER" "$DRV_GAME_KEYS" "$DRV_POLLED" "$DRV_GAME_OUT"
  "$VT_TRAINER" -- "$@" </dev/null >"$X_TMP/trainer.out" 2>"$X_TMP/trainer.err" &
  TRAINER_PID=$!
  vt_track "$TRAINER_PID"
  vt_wait 20 drv_game_shown &&
    GAME_PID=$(xprop -id "$GAME_XID" _NET_WM_PID | sed -n 's/.* = //p') && [ -n "$GAME_PID" ]
}
alive() { kill -0 "$1" 2>/dev/null && ! x_ended "$1"; }

# ---- Hidden beside the game, the keys the trainer's in the game's windows only ----
if ! launch; then
  check_fail "setup: the launched game did not show: $(cat "$DRV_GAME_OUT" "$X_TMP/trainer.err")"
  check_finish
fi
sleep 0.5
if drv_trainer_hidden && [ "$(xdotool getactivewindow 2>/dev/null)" = "$GAME_XID" ]; then
  check_pass "the trainer is hidden and the game it launched has the focus"
else
  check_fail "the trainer's window '$(x_trainer_xid)', the active window $(xdotool getactivewindow 2>/dev/null), want none and the game's $GAME_XID"
fi
# Tied to the launched tree, not taken on a guess: with the game in front the caption has no
# note, where a window the trainer could not place would read "could not be identified".
TRAINER_XID=$(xdotool search --pid "$TRAINER_PID" --class '^VantropeForm$' 2>/dev/null | head -1)
usual=$(check_form_text caption)
if drv_focus_game && vt_wait 5 drv_caption_is "$usual"; then
  check_pass "with the launched game in front, the caption has no note"
else
  check_fail "with the launched game in front, the caption reads '${CAPTION:-}'"
fi
drv_clear_game
if drv_focus_game && drv_press 3 && drv_wait_game_typed quiltbox && [ -z "$(drv_target_text)" ]; then
  check_pass "key 3 in the launched game types 'quiltbox'"
else
  check_fail "key 3 in the launched game: the game got '$(drv_game_text)', the target '$(drv_target_text)'"
fi
drv_clear_game
drv_clear_target
if drv_focus_target && drv_press 3 && drv_wait_typed 3 && [ -z "$(drv_game_text)" ]; then
  check_pass "key 3 in another program's window types '3'"
else
  check_fail "key 3 in the target: it got '$(drv_target_text)', the game '$(drv_game_text)'"
fi

# ---- The game ends: the trainer ends with its exit status, no key left down ----
kill "$GAME_PID"
vt_wait_exit "$TRAINER_PID" 10
if [ "$EXIT_CODE" = 7 ] && [ -z "$(drv_keys_down)" ]; then
  check_pass "the game's end ends the trainer with the game's status, 7"
else
  check_fail "after the game ended: the trainer's status $EXIT_CODE (124: still running), keys down '$(drv_keys_down)'; want 7 and none"
fi

# ---- A termination signal to the trainer goes to the game, whose status the trainer's is ----
# The game this time the trainer's own child: the shell becomes it.
if launch sh -c 'exec "$0" game "$1" "$2" >>"$3"' \
  "$VT_HELPER" "$DRV_GAME_KEYS" "$DRV_POLLED" "$DRV_GAME_OUT"; then
  kill -TERM "$TRAINER_PID"
  vt_wait_exit "$TRAINER_PID" 10
  if [ "$EXIT_CODE" = 143 ] && vt_wait 5 x_ended "$GAME_PID"; then
    check_pass "SIGTERM to the trainer ends the game, and the trainer with status 143"
  else
    check_fail "SIGTERM to the trainer: its status $EXIT_CODE, the game $(alive "$GAME_PID" && echo runs || echo ended)"
  fi
else
  check_fail "setup: the game launched directly did not show"
fi

# ---- Esc in the trainer's window, shown by a second start, ends the trainer alone ----
if launch; then
  "$VT_TRAINER" </dev/null >"$X_TMP/second.out" 2>&1
  if vt_wait 10 drv_trainer_shown && drv_close_trainer escape && vt_wait_exit "$TRAINER_PID" 10 &&
    [ "$EXIT_CODE" = 0 ] && sleep 0.5 && alive "$GAME_PID"; then
    check_pass "Esc in the shown trainer ends it with status 0, and the game goes on"
  else
    check_fail "Esc in the shown trainer: its status $EXIT_CODE (124: still running), the game $(alive "$GAME_PID" && echo runs || echo ended)"
  fi
  kill "$GAME_PID" 2>/dev/null
  vt_wait 5 x_ended "$GAME_PID"
else
  check_fail "setup: the game did not show for the second start"
fi

# ---- The command's environment is the trainer's, the display it was given among it ----
env_file=$X_TMP/env
VT_LAUNCH_MARK="a b" "$VT_TRAINER" -- sh -c 'env -0 >"$0"' "$env_file" </dev/null >/dev/null 2>&1
status=$?
expected=$(VT_LAUNCH_MARK="a b" env -0 | tr '\0' '\n' | grep -v '^_=' | sort)
got=$(tr '\0' '\n' <"$env_file" 2>/dev/null | grep -v '^_=' | grep -v '^SHLVL=\|^PWD=\|^OLDPWD=' | sort)
expected=$(grep -v '^SHLVL=\|^PWD=\|^OLDPWD=' <<<"$expected")
if [ "$status" = 0 ] && [ "$got" = "$expected" ] && grep -qx "DISPLAY=$DISPLAY" <<<"$got"; then
  check_pass "the command gets the trainer's environment unchanged, DISPLAY=$DISPLAY among it"
else
  check_fail "the command's environment (status $status): $(diff <(echo "$expected") <(echo "$got") | head -5)"
fi

# ---- A command that cannot start: named, the shell's status, nothing left running ----
printf '#!/bin/sh\n' >"$X_TMP/not-executable"
# COMMAND|STATUS|what stderr says
while IFS='|' read -r command want says; do
  x_run_trainer -- "$command" --flag
  left=$(pgrep -f -- "$command" || true)
  if [ "$STATUS" = "$want" ] && [[ $ERR == *"cannot start '$command': $says"* ]] &&
    [ "$(wc -l <<<"$ERR")" = 1 ] && [ -z "$MADE" ] && [ -z "$left" ]; then
    check_pass "'-- $command': status $STATUS, no window, stderr: $ERR"
  else
    check_fail "'-- $command': status $STATUS, windows '$MADE', left '$left', stderr '$ERR'; want $want and '$says'"
  fi
done <<EOF_CASES
vt-no-such-game|127|No such file or directory
$X_TMP/not-executable|126|Permission denied
EOF_CASES

x_desktop_down
check_finish

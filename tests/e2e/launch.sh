#!/usr/bin/env bash
# The Windows build launching a program as its game ("vantrope-trainer.exe -- PROGRAM ARGS"),
# no game named: the target, which ends with the status its argument gives. The trainer stays
# hidden; the keys are its own only while a window of the launched program's process is in
# front (the test game, started apart, keeps its 3); closing the launched program ends the
# trainer with that program's status.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

# The caption's note while the launched program is not in front names it.
launched_waited() { drv_caption | grep -q "$(basename "$VT_TARGET")"; }
launched_in_front() { ! launched_waited && [ -n "$(drv_caption)" ]; }

if ! drv_start_game; then
  check_fail "setup: the game did not get ready: $(e2e_game_errors)"
  check_finish
fi
target=$("$E2E_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" winepath -w "$VT_TARGET" 2>/dev/null | tr -d '\r')
e2e_spawn "$DRV_TRAINER_OUT" "$VT_TRAINER" -- "$target" 5
TRAINER_PID=$SPAWNED_PID
if ! vt_wait 30 e2e_has_target_window || ! TARGET_XID=$(e2e_target_xid); then
  check_fail "setup: the launched target did not show: $(drv_trainer_output)"
  check_finish
fi
vt_wait 10 e2e_has_trainer_window
drv_trainer_hidden && check_pass "the trainer launching '$target' stays hidden" ||
  check_fail "the trainer's window is shown: $(e2e_probe window | tr '\n' ' ')"

if drv_focus_game && vt_wait 10 launched_waited; then
  drv_clear_game
  drv_press 3
  drv_wait_game_typed 3 && check_pass "key 3 in the game started apart types '3'" ||
    check_fail "key 3 in the game started apart: it got '$(drv_game_text)'"
else
  check_fail "setup: with the game in front, the caption reads '$(drv_caption)'"
fi
drv_clear_target
if drv_focus_target && vt_wait 10 launched_in_front; then
  drv_press 3
  drv_wait_typed quiltbox && check_pass "key 3 in the launched program types 'quiltbox'" ||
    check_fail "key 3 in the launched program: it got '$TYPED'"
else
  check_fail "setup: with the launched program in front, the caption reads '$(drv_caption)'"
fi

drv_focus_target && xdotool key alt+F4
vt_wait_exit "$TRAINER_PID" 15
[ "$EXIT_CODE" = 5 ] && check_pass "closing the launched program ends the trainer with its status, 5" ||
  check_fail "after the launched program closed: the trainer's status $EXIT_CODE (124: still running)"
check_finish

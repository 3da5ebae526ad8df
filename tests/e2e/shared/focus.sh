#!/usr/bin/env bash
# A named game, the same on every system: the digits are the trainer's only while the game is
# in front. In another program a digit types itself, held it repeats there, and keys pressed the
# moment the focus comes back from the game reach that program in order; in the game the code
# arrives. The caption says the trainer waits for the game while the game is not in front, and
# only then. The game is named on the command line or in the settings file, in any case, with
# ".exe" or without; with none named the digits type their codes wherever the focus is. A bad
# settings line is an error of one line naming the file and the line, and ends with status 2.
# Usage: focus.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"
source "$(dirname "$0")/focus_checks.sh"

if ! drv_start_target || ! drv_start_game; then
  check_fail "setup: the target or the game did not show its window"
  check_finish
fi
GAME=$(drv_game_name)

drv_remove_settings
if drv_start_trainer; then
  check_no_game_named "no game named"
else
  check_fail "no game named: setup: the trainer did not show its window"
fi
drv_stop_trainer

# HOW | how the game is named: OPTION (on the command line) or SETTINGS (a line of the file)
while IFS='|' read -r how named; do
  named=${named//GAME_UPPER/${GAME^^}}
  named=${named//GAME_CAPITAL/${GAME^}}
  if [ "$how" = settings ]; then
    drv_write_settings "# the game"$'\n'"pace = 0"$'\n'"game = $named"
    what="settings 'game = $named'"
    args=()
  else
    drv_remove_settings
    what="--game=$named"
    args=("--game=$named")
  fi
  if drv_start_trainer "${args[@]}"; then
    check_game_named "$what" "$named"
  else
    check_fail "$what: setup: the trainer did not show its window"
  fi
  drv_stop_trainer
done <<'EOF_CASES'
option|GAME_UPPER
settings|GAME_CAPITAL.exe
EOF_CASES

# A bad line: the file named by its name and the line by its number.
drv_write_settings "game = $GAME"$'\n\n'"speed = 30"
drv_run_options
file=$(drv_settings_file)
if [ "$STATUS" = 2 ] && [ "$KIND" = error ] && [ "$LINES" = 1 ] && [[ $MESSAGE == *"$file"* ]] &&
  [[ $MESSAGE == *"line 3"* ]]; then
  check_pass "a bad settings line: status 2, error: $MESSAGE"
else
  check_fail "a bad settings line: status $STATUS, kind $KIND, $LINES lines: '$MESSAGE'," \
    "want status 2 and one error line naming $file and line 3"
fi
drv_remove_settings

check_finish

#!/usr/bin/env bash
# A named game, the Windows build's own ways: a renamed copy of the trainer reads the settings
# file named after it, with a byte order mark and Windows line ends, its own name, the file's
# and the game's all Chinese; the digits and the caption with that game are checked as the
# shared suite (shared/focus.sh) checks them for a game named on the command line or in the
# usual settings file. A bad line in the copy's file is an error box naming the file and the
# line, no trainer window while it is up, and exit 2 once it is dismissed.
set -u
# The shared suites' Wine driver (which loads e2e_lib.sh), for their checks of the focus.
source "$(dirname "$0")/shared/driver.sh" wine
source "$(dirname "$0")/shared/focus_checks.sh"

if ! drv_start_target; then
  check_fail "setup: no target window"
  check_finish
fi

# A renamed copy of the trainer reads the settings file named after it; both names, and the
# game's, are Chinese.
dir=$E2E_TMP/游戏工具
mkdir -p "$dir"
trainer_copy=$dir/修改器.exe
game_copy=$dir/我的游戏.exe
cp "$VT_TRAINER" "$trainer_copy"
cp "$VT_GAME" "$game_copy"
printf '\xef\xbb\xbf; 我的设置\r\npace = 0\r\ngame = 我的游戏.exe\r\n' >"$dir/修改器.ini"
export LC_ALL=C.UTF-8
VT_GAME=$game_copy
E2E_GAME_OUT=$E2E_TMP/game2.out
if drv_start_game && VT_TRAINER=$trainer_copy drv_start_trainer; then
  check_game_named "the settings file of a renamed copy" "我的游戏.exe"
else
  check_fail "the settings file: setup: no game or no trainer: $(e2e_game_errors)"
fi
drv_stop_trainer

# A bad line: a box naming the file and the line, nothing registered, exit 2 once dismissed.
printf 'game = 我的游戏.exe\r\nspeed = 3\r\n' >"$dir/修改器.ini"
e2e_spawn /dev/null "$trainer_copy"
TRAINER_PID=$SPAWNED_PID
if vt_wait 30 e2e_notice_shown; then
  text=$(e2e_notice_field text)
  icon=$(e2e_notice_field icon)
  if [[ $text == *"修改器.ini"* && $text == *"line 2"* && $icon == error ]]; then
    check_pass "a bad settings line: an error box: $text"
  else
    check_fail "a bad settings line: icon $icon, text '$text'"
  fi
  [ -z "$(e2e_probe window)" ] || check_fail "a bad settings line: a trainer window exists"
  e2e_probe dismiss
  if drv_wait_trainer_exit 15 && [ "$EXIT_CODE" = 2 ]; then
    check_pass "a bad settings line: dismissed, the process ends with 2"
  else
    check_fail "a bad settings line: exit code $EXIT_CODE, want 2"
    drv_stop_trainer
  fi
else
  check_fail "a bad settings line: no message box"
  drv_stop_trainer
fi

check_finish

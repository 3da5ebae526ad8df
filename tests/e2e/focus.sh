#!/usr/bin/env bash
# A named game: with a text box and the game side by side, the digits type codes only while the
# game has the focus. In the text box a digit arrives as the digit and a held one repeats; in the
# game the code arrives; back in the text box, digits again, also for a press made the moment the
# focus came back. The caption says the trainer waits for the game while another program is in
# front. The same through a settings file beside the executable, with names outside ASCII; a
# bad line in it is reported in a message box naming the file and the line, exit 2.
set -u
source "$(dirname "$0")/e2e_lib.sh"

WAITING=" — 等待 "
caption_is() { CAPTION=$(e2e_probe caption) && [ "$CAPTION" = "$1" ]; }
caption_waits_for() { caption_is "$E2E_CAPTION$WAITING$1"; }
caption_plain() { caption_is "$E2E_CAPTION"; }

# The letters and digits the game's window messages saw go down since the mark.
game_msg_seen() {
  tail -n "+$((GAME_MARK + 1))" "$E2E_GAME_OUT" | tr -d '\r' |
    awk '$1 == "msg" && $2 ~ /^[A-Z0-9]$/ { s = s $2 } END { print s }'
}
game_msg_is() { SEEN=$(game_msg_seen) && [ "$SEEN" = "$1" ]; }

# NAME GAME_NAME: the trainer, started with its game named GAME_NAME, is checked in the text box,
# in the game and back in the text box. The game and the target run already.
check_named_game() {
  local name=$1 game=$2
  if ! vt_wait 10 caption_waits_for "$game"; then
    check_fail "$name: the caption does not say it waits for $game: '${CAPTION:-}'"
  else
    check_pass "$name: with the trainer in front the caption says it waits for $game"
  fi

  # The text box: the digit itself, and held, the digit repeated by the system.
  if ! e2e_focus_target || ! vt_wait 10 caption_waits_for "$game"; then
    check_fail "$name: setup: the text box is not in front, or the caption does not wait"
    return
  fi
  e2e_clear_target
  xdotool key 3
  if e2e_wait_text 3; then
    check_pass "$name: in the text box key 3 types '3'"
  else
    check_fail "$name: in the text box key 3 typed '$TEXT', want '3'"
  fi
  e2e_clear_target
  xset r on
  xdotool keydown 5 sleep 1.5 keyup 5
  if vt_wait 10 e2e_text_settled && [[ $TEXT =~ ^5{3,}$ ]]; then
    check_pass "$name: held in the text box, key 5 repeats itself (${#TEXT} times)"
  else
    check_fail "$name: held in the text box, key 5 typed '$TEXT', want '5' repeated"
  fi

  # The game: the code, and no digit.
  if ! e2e_focus_game || ! vt_wait 10 caption_plain; then
    check_fail "$name: setup: the game is not in front, or the caption still waits: '${CAPTION:-}'"
    return
  fi
  e2e_game_mark
  xdotool key 3
  if vt_wait 10 game_msg_is QUILTBOX && vt_wait 5 e2e_game_quiet && game_msg_is QUILTBOX; then
    check_pass "$name: in the game key 3 types QUILTBOX"
  else
    check_fail "$name: in the game key 3 gave '$SEEN', want QUILTBOX"
  fi

  # Back in the text box, pressed at once: the press is the text box's although the trainer may
  # not have looked at the focus since it moved.
  if ! e2e_focus_target; then
    check_fail "$name: setup: the text box is not in front again"
    return
  fi
  e2e_clear_target
  xdotool key 6
  if e2e_wait_text 6; then
    check_pass "$name: back in the text box, a press at once types '6'"
  else
    check_fail "$name: back in the text box, key 6 typed '$TEXT', want '6'"
  fi
  if vt_wait 10 caption_waits_for "$game"; then
    check_pass "$name: back in the text box the caption waits for $game again"
  else
    check_fail "$name: back in the text box the caption is '${CAPTION:-}'"
  fi
}

if ! e2e_start_target || ! e2e_start_game; then
  check_fail "setup: no target or no game: $(e2e_game_errors)"
  check_finish
fi
GAME_PID=$SPAWNED_PID

# The game is named by its file name in other letters' case, without .exe.
game_exe=$(basename "$VT_GAME")
game_upper=${game_exe%.exe}
game_upper=${game_upper^^}
if e2e_start_trainer "--game=$game_upper"; then
  check_named_game "--game=$game_upper" "$game_upper"
else
  check_fail "--game: setup: no trainer window"
fi
e2e_stop_trainer

# No game named: as ever, the code wherever the focus is.
if e2e_start_trainer && e2e_focus_target && caption_plain; then
  e2e_clear_target
  xdotool key 3
  if e2e_wait_text quiltbox; then
    check_pass "no game named: in the text box key 3 types 'quiltbox', the caption plain"
  else
    check_fail "no game named: key 3 typed '$TEXT', want 'quiltbox'"
  fi
else
  check_fail "no game named: setup: no trainer, the text box not in front, or caption '${CAPTION:-}'"
fi
e2e_stop_trainer

# A renamed copy of the trainer reads the settings file named after it; both names, and the
# game's, are Chinese.
dir=$E2E_TMP/游戏工具
mkdir -p "$dir"
trainer_copy=$dir/修改器.exe
game_copy=$dir/我的游戏.exe
cp "$VT_TRAINER" "$trainer_copy"
cp "$VT_GAME" "$game_copy"
printf '\xef\xbb\xbf; 我的设置\r\npace = 0\r\ngame = 我的游戏.exe\r\n' >"$dir/修改器.ini"
kill "$GAME_PID" 2>/dev/null
wait "$GAME_PID" 2>/dev/null
e2e_forget "$GAME_PID"
export LC_ALL=C.UTF-8
VT_GAME=$game_copy
E2E_GAME_OUT=$E2E_TMP/game2.out
if e2e_start_game && VT_TRAINER=$trainer_copy e2e_start_trainer; then
  check_named_game "the settings file" "我的游戏.exe"
else
  check_fail "the settings file: setup: no game or no trainer: $(e2e_game_errors)"
fi
e2e_stop_trainer

# A bad line: a box naming the file and the line, nothing registered, exit 2 once dismissed.
printf 'game = 我的游戏.exe\r\nspeed = 3\r\n' >"$dir/修改器.ini"
e2e_notice_shown() { NOTICE=$(e2e_probe notice) && [ -n "$NOTICE" ]; }
e2e_spawn /dev/null "$trainer_copy"
TRAINER_PID=$SPAWNED_PID
if vt_wait 30 e2e_notice_shown; then
  text=$(sed -n 's/^text //p' <<<"$NOTICE")
  icon=$(sed -n 's/^icon //p' <<<"$NOTICE")
  if [[ $text == *"修改器.ini"* && $text == *"line 2"* && $icon == error ]]; then
    check_pass "a bad settings line: an error box: $text"
  else
    check_fail "a bad settings line: icon $icon, text '$text'"
  fi
  [ -z "$(e2e_probe window)" ] || check_fail "a bad settings line: a trainer window exists"
  e2e_probe dismiss
  if e2e_wait_trainer_exit 15 && [ "$EXIT_CODE" = 2 ]; then
    check_pass "a bad settings line: dismissed, the process ends with 2"
  else
    check_fail "a bad settings line: exit code $EXIT_CODE, want 2"
    e2e_stop_trainer
  fi
else
  check_fail "a bad settings line: no message box"
  e2e_stop_trainer
fi

check_finish

#!/usr/bin/env bash
# The player's settings seen from outside, the same on every system: a hotkey of the player's
# own types its code and leaves the digits alone, with Ctrl let go of at once, soon or after
# the trainer's wait (the left or the right one, or Alt, held past it), and no key left down nor
# the window in its menu bar after; a key another program holds is named in the
# caption, in the window's language, while the others work and nothing is reported on the
# trainer's streams; a show-hide key shows the window a double-click hid and hides it again,
# the key reaching no one; a repeat types its code into the named game again and again and
# never into another program; a set of keys for each of two games follows the focus between
# them; the English window's caption; a hidden start works unseen until a second start hands
# over to it, showing its window; codes of the player's own come out as written.
# Usage: settings.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"
source "$(dirname "$0")/typed_checks.sh"
source "$(dirname "$0")/instance_checks.sh"

if ! drv_start_target; then
  check_fail "setup: the target did not show its window"
  check_finish
fi
target_got_some() { [ -n "$(drv_target_text)" ]; }

# ---- Hotkeys of the player's own, on one trainer; Num Lock on for the keypad's digits, and
# from then on ----
if ! drv_start_trainer --hotkey="F3 QUILTBOX" --hotkey="Ctrl+Numpad3 QUILTBOX" \
  --hotkey="Alt+F6 QUILTBOX"; then
  check_fail "own hotkeys: setup: the trainer did not show its window"
else
  # how | Num Lock | the press, as xdotool's keyboard commands
  while IFS='|' read -r how numlock press; do
    if [ "$numlock" = on ] && ! drv_numlock_on; then
      check_fail "$how: setup: Num Lock would not go on"
      continue
    fi
    drv_clear_target
    if ! drv_focus_target; then
      check_fail "$how: setup: the target is not in front"
      continue
    fi
    drv_keys $press
    drv_wait_typed quiltbox && check_pass "$how types 'quiltbox'" ||
      check_fail "$how: got '$TYPED', want 'quiltbox'"
    check_no_key_down "$how"
    # A 3 and a plain letter after it: the digit is not the trainer's, and no Ctrl comes with
    # the letter.
    drv_clear_target
    drv_focus_target && drv_press 3 a && drv_wait_typed 3a &&
      check_pass "$how: keys 3 and a then type '3a'" ||
      check_fail "$how: keys 3 and a then typed '$TYPED', want '3a'"
  done <<'EOF_CASES'
F3|off|key F3
F3, Num Lock on|on|key F3
Ctrl+Numpad3, Ctrl let go at once|on|keydown Control_L key KP_3 keyup Control_L
Ctrl+Numpad3, Ctrl let go 0.2 s after|on|keydown Control_L key KP_3 sleep 0.2 keyup Control_L
Ctrl+Numpad3, Ctrl held 1.5 s after|on|keydown Control_L key KP_3 sleep 1.5 keyup Control_L
Ctrl+Numpad3, right Ctrl held 1.5 s after|on|keydown Control_R key KP_3 sleep 1.5 keyup Control_R
Alt+F6, Alt held 1.5 s after|on|keydown Alt_L key F6 sleep 1.5 keyup Alt_L
EOF_CASES
fi
drv_stop_trainer

# ---- Codes of the player's own: typed as written, capitals and punctuation with the Shift the
# layout wants, a named key and a wait, braces and quotes inside the text ----
if ! drv_start_trainer --hotkey='F7 "Go{Space}{Wait 300}Up!"' --hotkey='F8 "{{}a"b{}}"' \
  --hotkey='F10 "{Enter}{Wait 1500}hi{Enter}"'; then
  check_fail "own codes: setup: the trainer did not show its window"
else
  # A chat box's code: Enter opens it, the wait lets it open, and the text and Enter follow.
  what="own code on F10, '{Enter}{Wait 1500}hi{Enter}'"
  drv_clear_target
  if ! drv_focus_target; then
    check_fail "$what: setup: the target is not in front"
  else
    drv_press F10
    # Half a second into the wait of one and a half, the text has not come.
    if vt_wait 10 drv_presses_are Return && sleep 0.5 && drv_presses_are Return; then
      check_pass "$what: Enter arrives, and nothing after it during the wait"
    else
      check_fail "$what: the target's presses were '$PRESSES' at the wait, want Enter alone"
    fi
    vt_wait 10 drv_presses_are Return h i Return &&
      check_pass "$what: then 'h', 'i' and Enter arrive" ||
      check_fail "$what: the target's presses were '$PRESSES', want Enter, h, i, Enter"
    check_no_key_down "$what"
  fi
  # KEY | what it types
  while IFS='|' read -r key want; do
    drv_clear_target
    if ! drv_focus_target; then
      check_fail "own code on $key: setup: the target is not in front"
      continue
    fi
    drv_press "$key"
    drv_wait_typed "$want" && check_pass "own code on $key types '$want'" ||
      check_fail "own code on $key: got '$TYPED', want '$want'"
    check_no_key_down "own code on $key"
  done <<'EOF_CASES'
F7|Go Up!
F8|{a"b}
EOF_CASES
fi
drv_stop_trainer

# ---- Codes of the player's own under other keyboard layouts: each character with the Shift
# or AltGr that layout types it with; the target and the trainer start with the layout ----
# LAYOUT|the code|the characters of it the layout types with AltGr
while IFS='|' read -r layout code altgr; do
  what="F9 \"$code\" under the $layout layout"
  # Wine makes characters of injected keys with the AltGr state of the last key the X server
  # sent it, not with the Ctrl and Alt injected: those characters cannot arrive there.
  want=$code
  drv_types_altgr || want=${code//[$altgr]/}
  drv_stop_target
  if ! setxkbmap "$layout" || ! drv_start_target; then
    check_fail "$what: setup: no $layout layout, or no target with it"
  elif ! drv_start_trainer --hotkey="F9 \"$code\""; then
    check_fail "$what: setup: the trainer did not show its window"
  else
    drv_clear_target
    if drv_focus_target; then
      drv_press F9
      drv_wait_typed "$want" && check_pass "$what types '$want'" ||
        check_fail "$what: got '$TYPED', want '$want'"
      check_no_key_down "$what"
    else
      check_fail "$what: setup: the target is not in front"
    fi
  fi
  drv_stop_trainer
done <<'EOF_CASES'
de|Az9!.,-#@|@
fr|Az9!.,-#@|#@
EOF_CASES
drv_stop_target
if ! setxkbmap us || ! drv_start_target; then
  check_fail "setup: no target with the US layout again"
  check_finish
fi

# ---- A key another program holds ----
if ! drv_hold_elsewhere 5; then
  check_fail "key 5 held elsewhere: setup: another program could not take key 5"
else
  # OPTION | the form's caption | what the trainer adds to it
  while IFS='|' read -r option caption note; do
    want="$(check_form_text "$caption")$note"
    what="key 5 held elsewhere${option:+, $option}"
    if ! drv_start_trainer --hotkey="5 GOBLET" --hotkey="6 TORNADO" $option; then
      check_fail "$what: setup: the trainer did not show its window"
      continue
    fi
    vt_wait 10 drv_caption_is "$want" && check_pass "$what: the caption reads '$CAPTION'" ||
      check_fail "$what: the caption reads '${CAPTION:-}', want '$want'"
    drv_clear_target
    if ! drv_focus_target; then
      check_fail "$what: setup: the target is not in front"
    else
      drv_press 6
      drv_wait_typed tornado && check_pass "$what: key 6 types 'tornado'" ||
        check_fail "$what: key 6 typed '$TYPED', want 'tornado'"
    fi
    # Ended as the session ends it: whatever it reported meanwhile and at its end is out.
    drv_stop_trainer
    [ -z "$(drv_trainer_output)" ] && check_pass "$what: nothing on its streams, to its end" ||
      check_fail "$what: its streams had '$(drv_trainer_output)'"
  done <<'EOF_CASES'
|caption| — 按键已被其他程序占用: 5
--language=en|caption.en| — keys held by another program: 5
EOF_CASES
  drv_release_elsewhere
fi

# ---- A show-hide key ----
what="Ctrl+0 show-hide"
if ! drv_start_trainer --hotkey="Ctrl+0 show-hide"; then
  check_fail "$what: setup: the trainer did not show its window"
else
  drv_double_click 60 76
  if ! vt_wait 10 drv_trainer_hidden; then
    check_fail "$what: setup: a double-click did not hide the window"
  else
    drv_clear_target
    # STATE | what the press does
    while IFS='|' read -r state how; do
      # The window shown may have taken the focus: the key is the trainer's anywhere, but the
      # check of what reached the target needs it in front.
      if ! drv_focus_target; then
        check_fail "$what: setup: the target is not in front"
        continue
      fi
      drv_press ctrl+0
      vt_wait 10 "drv_trainer_$state" && check_pass "$what: $how" ||
        check_fail "$what: not $how"
    done <<'EOF_CASES'
shown|the first press shows the hidden window
hidden|the next press hides it again
EOF_CASES
    # The window hidden under the keys can take the focus with it, and the system miss the
    # Ctrl going up: a Ctrl pressed where the target gets it lets go of it there.
    if drv_focus_target && drv_press ctrl && drv_wait_typed ""; then
      check_pass "$what: nothing of the presses reached the target"
    else
      check_fail "$what: the target got '$TYPED', want nothing"
    fi
  fi
fi
drv_stop_trainer

# ---- A repeat: into the named game, again and again; into another program, never ----
game_got_repeats() { GAMED=$(drv_game_text) && [[ $GAMED =~ ^(goblet){2,}$ ]]; }
if ! drv_start_game; then
  check_fail "repeat: setup: the game did not show its window"
else
  game=$(drv_game_name)
  what="--game=$game --repeat=\"GOBLET 1\""
  if ! drv_start_trainer --game="$game" --repeat="GOBLET 1"; then
    check_fail "$what: setup: the trainer did not show its window"
  else
    drv_clear_game
    if ! drv_focus_game; then
      check_fail "$what: setup: the game is not in front"
    else
      vt_wait 10 game_got_repeats &&
        check_pass "$what: the game in front gets 'goblet' $((${#GAMED} / 6)) times" ||
        check_fail "$what: the game in front got '$(drv_game_text)', want 'goblet' repeated"
    fi
    # A code already on its way as the focus moves may still land in the target: what counts
    # is what comes once a period typed there has arrived.
    drv_clear_target
    if drv_focus_target && drv_press period && drv_wait_typed .; then
      drv_clear_target
      # Watching for a while is the point: more than three repeat periods.
      if vt_wait 4 target_got_some; then
        check_fail "$what: the target got '$(drv_target_text)' while it was in front"
      else
        drv_wait_typed "" && check_pass "$what: another window in front gets nothing for 4 s" ||
          check_fail "$what: the target got '$TYPED' while it was in front, want nothing"
      fi
    else
      check_fail "$what: setup: the target is not in front, or got '$TYPED'"
    fi
  fi
  drv_stop_trainer

  # ---- A set of keys for each game: the game's and the target's, each taken while its program
  # is in front, both ways round; a key only the other's set binds stays the program's own ----
  target=$(drv_target_name)
  drv_write_settings "pace = 0"$'\n'"[$game]"$'\n''hotkey = 3 "iddqd"'$'\n'"[$target]"$'\n'"hotkey = 4 GOBLET"
  usual=$(check_form_text caption.en)
  what="sections [$game] and [$target]"
  if ! drv_start_trainer --language=en; then
    check_fail "$what: setup: the trainer did not show its window"
  else
    for round in first second; do
      drv_clear_game
      if ! drv_focus_game; then
        check_fail "$what, $round time: setup: the game is not in front"
      else
        vt_wait 10 drv_caption_is "$usual — keys for $game" &&
          check_pass "$what, $round time in the game: the caption reads '$CAPTION'" ||
          check_fail "$what, $round time in the game: the caption reads '${CAPTION:-}'"
        drv_press 3
        drv_wait_game_typed iddqd && check_pass "$what, $round time: key 3 types 'iddqd' in the game" ||
          check_fail "$what, $round time: key 3 in the game typed '$(drv_game_text)', want 'iddqd'"
        drv_clear_game
        drv_press 4
        drv_wait_game_typed 4 && check_pass "$what, $round time: key 4 stays the game's own" ||
          check_fail "$what, $round time: key 4 in the game typed '$(drv_game_text)', want '4'"
      fi
      drv_clear_target
      if ! drv_focus_target; then
        check_fail "$what, $round time: setup: the target is not in front"
      else
        vt_wait 10 drv_caption_is "$usual — keys for $target" &&
          check_pass "$what, $round time in the target: the caption reads '$CAPTION'" ||
          check_fail "$what, $round time in the target: the caption reads '${CAPTION:-}'"
        drv_press 4
        drv_wait_typed goblet && check_pass "$what, $round time: key 4 types 'goblet' in the target" ||
          check_fail "$what, $round time: key 4 in the target typed '$TYPED', want 'goblet'"
        drv_clear_target
        drv_press 3
        drv_wait_typed 3 && check_pass "$what, $round time: key 3 stays the target's own" ||
          check_fail "$what, $round time: key 3 in the target typed '$TYPED', want '3'"
      fi
    done
  fi
  drv_stop_trainer
  drv_remove_settings
fi

# ---- The English window ----
want=$(check_form_text caption.en)
if drv_start_trainer --language=en; then
  vt_wait 10 drv_caption_is "$want" && check_pass "--language=en: the caption reads '$CAPTION'" ||
    check_fail "--language=en: the caption reads '${CAPTION:-}', want '$want'"
else
  check_fail "--language=en: the trainer did not show its window"
fi
drv_stop_trainer

# ---- A hidden start: its keys work with no window shown, and a second start hands over ----
# The keys are taken a moment after the window is made: a press before that reaches the target
# as F3, which types nothing there, and is made again.
f3_types() {
  drv_clear_target
  drv_focus_target && drv_press F3 && vt_wait 2 eval '[ "$(drv_target_text)" = quiltbox ]'
}
what='--hidden --hotkey="F3 QUILTBOX"'
if ! drv_start_trainer_unseen --hidden --hotkey="F3 QUILTBOX"; then
  check_fail "$what: setup: the trainer made no window"
else
  vt_wait 20 f3_types && drv_wait_typed quiltbox && check_pass "$what: F3 types 'quiltbox'" ||
    check_fail "$what: F3 typed '$(drv_target_text)', want 'quiltbox'"
  # Its keys answering shows its start is over: a window it meant to show would be shown.
  drv_trainer_hidden && check_pass "$what: running, with its window not shown" ||
    check_fail "$what: its window shows, or it ended"
  check_handover "$what, then a second start" F3 quiltbox
fi
drv_stop_trainer

check_finish

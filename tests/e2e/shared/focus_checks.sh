# The digits with and without a game named, checked through the driver: for the shared focus
# suite and for a build's own suite that loaded its driver (other desktops, other ways to name
# the game). Source it after driver.sh; each check expects the target, the game and the trainer
# on the screen.

# What the caption adds while the trainer waits for its game, in front of the game's name.
CHECK_WAITING=" — 等待 "
# What the target and the game got, for a failure's message.
check_focus_got() { echo "the target got '$(drv_target_text)', the game '$(drv_game_text)'"; }

# check_no_game_named WHAT: the digits type their codes wherever the focus is, and the caption
# is the form's, with no note.
check_no_game_named() {
  local what=$1 usual
  usual=$(check_form_text caption) || return
  drv_clear_target
  drv_clear_game
  if ! drv_focus_target; then
    check_fail "$what: setup: the target is not in front"
    return
  fi
  drv_press 3
  if drv_wait_typed quiltbox && [ -z "$(drv_game_text)" ]; then
    check_pass "$what: key 3 in the target types 'quiltbox'"
  else
    check_fail "$what: key 3 in the target: $(check_focus_got), want 'quiltbox' and ''"
  fi
  vt_wait 10 drv_caption_is "$usual" && check_pass "$what: the caption '$CAPTION' has no note" ||
    check_fail "$what: the caption reads '${CAPTION:-}', want '$usual'"
}

# check_game_named WHAT NAME: the trainer told its game is NAME. Outside the game the caption
# says the trainer waits for it and a digit is the focused program's own, held it repeats
# there; in the game the caption drops its note and key 3 types its code; back outside, keys
# pressed the moment the focus returns reach that program whole and in order.
check_game_named() {
  local what=$1 name=$2 usual waiting
  usual=$(check_form_text caption) || return
  waiting="$usual$CHECK_WAITING$name"

  # As it starts the game is not in front, whichever window is.
  vt_wait 10 drv_caption_is "$waiting" && check_pass "$what: as it starts, the caption reads '$CAPTION'" ||
    check_fail "$what: as it starts, the caption reads '${CAPTION:-}', want '$waiting'"

  # In the target: the caption waits, a digit is a digit.
  drv_clear_target
  drv_clear_game
  if ! drv_focus_target; then
    check_fail "$what: setup: the target is not in front"
    return
  fi
  vt_wait 10 drv_caption_is "$waiting" && check_pass "$what: in the target, the caption reads '$CAPTION'" ||
    check_fail "$what: in the target, the caption reads '${CAPTION:-}', want '$waiting'"
  drv_press 3
  drv_wait_typed 3 && [ -z "$(drv_game_text)" ] && check_pass "$what: key 3 in the target types '3'" ||
    check_fail "$what: key 3 in the target: $(check_focus_got), want '3' and ''"

  # Held, the digit repeats in the target, as the keyboard repeats any key.
  drv_clear_target
  drv_clear_game
  drv_hold 3 1500
  TYPED=
  if vt_wait 10 drv_typed_settled && [[ $TYPED =~ ^3{3,}$ ]] && [ -z "$(drv_game_text)" ]; then
    check_pass "$what: key 3 held in the target types '3' ${#TYPED} times"
  else
    check_fail "$what: key 3 held in the target: $(check_focus_got), want '3' repeated and no code"
  fi

  # In the game: the caption drops its note, and then the key is the trainer's.
  drv_clear_target
  drv_clear_game
  if ! drv_focus_game; then
    check_fail "$what: setup: the game is not in front"
    return
  fi
  if vt_wait 10 drv_caption_is "$usual"; then
    check_pass "$what: in the game, the caption reads '$CAPTION'"
  else
    check_fail "$what: in the game, the caption reads '${CAPTION:-}', want '$usual'"
    return
  fi
  drv_press 3
  drv_wait_game_typed quiltbox && [ -z "$(drv_target_text)" ] &&
    check_pass "$what: key 3 in the game types 'quiltbox'" ||
    check_fail "$what: key 3 in the game: $(check_focus_got), want '' and 'quiltbox'"

  # Back in the target with the keys pressed at once: the trainer learns of the move no sooner
  # than the press itself, and the press with the key behind it goes on to the target in order.
  drv_clear_target
  drv_clear_game
  if ! drv_focus_target_and_press 3 a; then
    check_fail "$what: setup: the target is not in front again"
    return
  fi
  drv_wait_typed 3a && [ -z "$(drv_game_text)" ] &&
    check_pass "$what: keys 3 and a pressed as the target gets the focus back type '3a'" ||
    check_fail "$what: keys 3 and a as the target gets the focus back: $(check_focus_got), want '3a', ''"
  vt_wait 10 drv_caption_is "$waiting" && check_pass "$what: back in the target, the caption waits again" ||
    check_fail "$what: back in the target, the caption reads '${CAPTION:-}', want '$waiting'"
}

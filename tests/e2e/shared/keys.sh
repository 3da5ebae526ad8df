#!/usr/bin/env bash
# The trainer's hotkeys seen from the focused window, the same on every system: each digit
# hotkey types its code in lower case, as the letters' plain key presses and nothing else, with
# Num Lock off or on; the digits it does not take and other keys pass through as themselves; a
# held hotkey types its code once per auto-repeat, each copy whole.
# Usage: keys.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"
source "$(dirname "$0")/typed_checks.sh"

# Keys that are not hotkeys reach the target as themselves. The keypad keys are pressed by their
# keycodes' base names with Num Lock on, so xdotool does not toggle Num Lock around them.
check_passing_keys() {
  local name keys text presses
  while read -r name keys text presses; do
    check_typed "$name" "$keys" "$text" "$presses"
  done <<'EOF_KEYS'
key-7     7         7  7
key-0     0         0  0
shift+3   shift+3   #  Shift_L numbersign
shift+8   shift+8   *  Shift_L asterisk
keypad-1  KP_End    1  KP_1
keypad-3  KP_Next   3  KP_3
keypad-9  KP_Prior  9  KP_9
EOF_KEYS
}

# A held hotkey repeats with the keyboard: k >= 2 whole copies of the code, one after another.
check_held_hotkey() {
  drv_clear_target
  if ! drv_focus_target; then
    check_fail "held 3: setup: the target is not in front"
    return
  fi
  drv_hold 3 1500
  TYPED=
  vt_wait 20 drv_typed_settled
  local copies=$((${#TYPED} / 8)) want="" presses=() i
  for ((i = 0; i < copies; i++)); do
    want+=quiltbox
    presses+=("$(check_code_presses QUILTBOX)")
  done
  drv_presses_are ${presses[*]}
  local pressed=$?
  if [ "$copies" -ge 2 ] && [ "$TYPED" = "$want" ] && [ $pressed = 0 ]; then
    check_pass "holding 3 types 'quiltbox' $copies times, each copy whole"
  else
    check_fail "holding 3: got '$TYPED' (presses '$PRESSES'), want 'quiltbox' repeated at least twice"
  fi
}

if ! drv_start_target || ! drv_start_trainer; then
  check_fail "setup: the target or the trainer did not show its window"
  check_finish
fi
if vt_wait 10 drv_caption_is "$(check_form_text caption)"; then
  check_pass "the trainer's window shows the form's caption"
else
  check_fail "the trainer's caption is '${CAPTION:-}', want '$(check_form_text caption)'"
fi

check_hotkeys "" < <(grep -v '^#' "$(dirname "$0")/../hotkeys.txt")
check_held_hotkey
if ! drv_numlock_on; then
  check_fail "setup: Num Lock on: keypad 1 typed '${TYPED:-}' into the target, want '1'"
fi
check_passing_keys
check_hotkeys " with Num Lock on" < <(grep -v '^#' "$(dirname "$0")/../hotkeys.txt")

check_finish

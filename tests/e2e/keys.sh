#!/usr/bin/env bash
# The Windows build's own hotkey cases, seen from the focused window: feedback messages from other
# programs type only for identifiers the trainer gave out, and a digit another program holds is
# left to that program while the rest keep working; a modifier the player holds past the
# trainer's wait reaches the system as the key it is (a low-level keyboard hook of the tests'
# own records what it received). What the hotkeys type, the keys that pass
# through and a held hotkey are the shared suite's (shared/keys.sh), for both builds.
set -u
# The shared suites' Wine driver (which loads e2e_lib.sh), for their checks of what is typed.
source "$(dirname "$0")/shared/driver.sh" wine
source "$(dirname "$0")/shared/typed_checks.sh"

HOTKEYS=$(grep -v '^#' "$(dirname "$0")/hotkeys.txt")

# The feedback message from another program (ID WANT lines on stdin): only an identifier the
# trainer was issued for a key types that key's code. Key 7, typed after the synchronous send,
# marks the end: anything the trainer injected is queued before it.
check_feedback() {
  local id want
  while read -r id want; do
    [ "$want" = - ] && want=""
    drv_clear_target
    if ! drv_focus_target; then
      check_fail "feedback $id: setup: the target is not the foreground window"
      continue
    fi
    e2e_probe feedback "$id" >/dev/null
    xdotool key 7
    # The marker is the test's, not the trainer's: once in a clean run Wine lost it although it
    # reported the target in front. Lost with nothing else typed, it is given again, with a note.
    if ! drv_wait_typed "${want}7" && [ "$TYPED" = "$want" ] && drv_focus_target; then
      echo "note: feedback $id: the marker key 7 did not arrive; pressed again"
      xdotool key 7
    fi
    if drv_wait_typed "${want}7" && drv_trainer_shown; then
      check_pass "feedback $id types '$want' and leaves the window shown"
    else
      check_fail "feedback $id: got '$TYPED', want '${want}7'; $(e2e_probe window | grep visible)"
    fi
  done
}

if ! e2e_start_target || ! drv_start_trainer; then
  check_fail "setup: the target or the trainer did not show its window"
  check_finish
fi
check_feedback <<'EOF'
0 -
33000 -
33009 -
33100 -
-1 -
33003 quiltbox
33008 pumpkinlanternsglowdim
EOF

# A digit another program registered first. The holder says when it has the key and when a
# press reached it; key 4, pressed after that without clearing, shows whether anything else
# arrived for key 3.
drv_stop_trainer
if ! drv_hold_elsewhere 3 || ! drv_start_trainer; then
  check_fail "setup: the holder did not take key 3 ($(cat "$DRV_HOLDER_OUT")) or no trainer window"
  check_finish
fi
drv_clear_target
if ! drv_focus_target; then
  check_fail "key 3 held elsewhere: setup: the target is not the foreground window"
else
  xdotool key 3
  if ! vt_wait 10 grep -q '^hotkey' "$DRV_HOLDER_OUT"; then
    check_fail "key 3 held elsewhere: the holder never received the press"
  else
    xdotool key 4
    drv_wait_typed crispwaffles
    log=$(e2e_probe keys)
    if [ "$TYPED" = crispwaffles ] && [ "$log" = "$(e2e_code_keys CRISPWAFFLES)" ]; then
      check_pass "key 3 held elsewhere types nothing; hotkey 4 still works"
    else
      check_fail "key 3 held elsewhere, then 4: got text '$TYPED' keys '$log', want 'crispwaffles'"
    fi
  fi
fi
check_hotkeys "" <<<"$(grep -v '^[34] ' <<<"$HOTKEYS")"
drv_stop_trainer
drv_release_elsewhere

# ---- A modifier held past the trainer's wait, as the system receives the keys ----
# Let go of and pressed again around the code, each as the key it is: the right Ctrl with its
# extended scan code, or a game reading scan codes takes its release for the left Ctrl's and
# the right one stays down there. After an Alt pressed again, a key that does nothing goes down
# and up, so the player's own release of Alt is not Alt pressed alone, which would put the
# window into its menu bar; never after a Ctrl.
hook_out=$E2E_TMP/hook.out
e2e_spawn "$hook_out" "$VT_PROBE" hook
hook_pid=$SPAWNED_PID
if ! vt_wait 15 grep -q '^hooked' "$hook_out" ||
  ! drv_start_trainer --hotkey="Ctrl+3 QUILTBOX" --hotkey="Alt+4 GOBLET"; then
  check_fail "held modifiers: setup: no keyboard hook ($(cat "$hook_out")) or no trainer window"
else
  # how | the press | the code | what the injected events must hold, and must not, as grep -E
  while IFS='|' read -r how press code must mustnot; do
    drv_clear_target
    if ! drv_focus_target; then
      check_fail "$how: setup: the target is not the foreground window"
      continue
    fi
    seen=$(wc -l <"$hook_out")
    xdotool $press
    drv_wait_typed "$code" && check_pass "$how types '$code'" ||
      check_fail "$how: got '$TYPED', want '$code'"
    injected=$(tail -n +$((seen + 1)) "$hook_out" | tr -d '\r' | grep ' injected$' | tr '\n' ',')
    if grep -qE "$must" <<<"$injected" && ! grep -qE "$mustnot" <<<"$injected"; then
      check_pass "$how: the injected events match /$must/ and not /$mustnot/"
    else
      check_fail "$how: the injected events were '$injected'; want /$must/, not /$mustnot/"
    fi
  done <<'EOF_CASES'
right Ctrl held|keydown Control_R key 3 sleep 1.5 keyup Control_R|quiltbox|up A3 E01D injected,.*down A3 E01D injected,|A3 1D |E8
Alt held|keydown Alt_L key 4 sleep 1.5 keyup Alt_L|goblet|down A4 38 injected,down E8 0 injected,up E8 0 injected,$|A4 E0
EOF_CASES
fi
vt_stop "$hook_pid"
# The refused key has no identifier; a 0 sent from outside must not be taken for it.
check_feedback <<<"0 -"
windows=$(e2e_probe toplevel | sort | tr '\n' ' ')
if [ "$windows" = "VantropeForm VtTarget " ]; then
  check_pass "a refused hotkey shows no message box or other window"
else
  check_fail "visible top-level windows: $windows"
fi

check_finish

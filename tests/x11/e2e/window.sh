#!/usr/bin/env bash
# The trainer's window and its life: a double-click on the key list hides it while the hotkeys
# go on working, Esc and a close request end the process with 0, and without a display it fails
# at once with -1.
source "$(dirname "$0")/lib.sh"

# Double-click on the key list's uncovered strip.
if x_start_trainer && x_start_target; then
  xdotool mousemove --window "$TRAINER_XID" 10 50 click --repeat 2 --delay 50 1
  if vt_wait 10 x_trainer_unmapped && x_trainer_alive; then
    check_pass "a double-click on the key list hides the window"
  else
    check_fail "double-click: the window is '$(x_map_state "$TRAINER_XID")'"
  fi
  if x_focus_target && xdotool key 6 && x_wait_typed tornado; then
    check_pass "a hidden trainer still types its codes"
  else
    check_fail "hidden trainer: got '$TYPED', want 'tornado'"
  fi
  x_stop_trainer
else
  check_fail "double-click: setup: the windows did not show"
fi

# Esc in the window, and a window manager's close request.
for how in Esc close; do
  if ! x_start_trainer; then
    check_fail "$how: setup: the trainer's window did not show"
    continue
  fi
  if [ "$how" = Esc ]; then
    x_focus "$TRAINER_XID" && xdotool key Escape
  else
    "$VT_HELPER" close "$TRAINER_XID"
  fi
  if x_wait_trainer_exit 10 && [ "$EXIT_CODE" = 0 ] && [ ! -s "$X_TMP/trainer.err" ]; then
    check_pass "$how ends the trainer with exit code 0"
  else
    check_fail "$how: exit code '${EXIT_CODE:-still running}', stderr '$(cat "$X_TMP/trainer.err")'"
    x_stop_trainer
  fi
done

# No display to open: one line on stderr that says why, nothing else, status 255 (-1). A
# display that is named but not there, and none named at all.
n=149
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
while IFS='|' read -r case env reason; do
  env $env "$VT_TRAINER" </dev/null >"$X_TMP/nodisplay.out" 2>"$X_TMP/nodisplay.err"
  status=$?
  if [ "$status" = 255 ] && [ "$(wc -l <"$X_TMP/nodisplay.err")" = 1 ] &&
    [ ! -s "$X_TMP/nodisplay.out" ] && grep -qF -- "$reason" "$X_TMP/nodisplay.err"; then
    check_pass "$case: '$(cat "$X_TMP/nodisplay.err")', status 255"
  else
    check_fail "$case: status $status, stderr '$(cat "$X_TMP/nodisplay.err")', not saying '$reason'"
  fi
done <<EOF
DISPLAY names no server|DISPLAY=:$n|cannot open the X display ":$n" that DISPLAY names
DISPLAY unset|-u DISPLAY|DISPLAY is not set
DISPLAY empty|DISPLAY=|DISPLAY is not set
EOF

check_finish

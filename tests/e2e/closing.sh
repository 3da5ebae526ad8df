#!/usr/bin/env bash
# Ending the trainer: Esc and Alt+F4 in its window and WM_CLOSE from another program each end
# the process with exit code 0; Esc with a modifier held does not.
set -u
source "$(dirname "$0")/e2e_lib.sh"

# A fresh trainer for each way of closing it.
while read -r how; do
  if ! e2e_start_trainer; then
    check_fail "$how: setup: no trainer window"
    e2e_stop_trainer
    continue
  fi
  case $how in
    WM_CLOSE) e2e_probe close ;;
    *)
      if ! e2e_focus_trainer; then
        check_fail "$how: setup: the trainer is not the foreground window ($(e2e_probe foreground))"
        e2e_stop_trainer
        continue
      fi
      xdotool key "$how"
      ;;
  esac
  if e2e_wait_trainer_exit 15 && [ "$EXIT_CODE" = 0 ]; then
    check_pass "$how ends the process with exit code 0"
  else
    check_fail "$how: exit code $EXIT_CODE (124: still running)"
    e2e_stop_trainer
  fi
done <<'EOF'
Escape
alt+F4
WM_CLOSE
EOF

# Esc with a modifier, on one trainer: after each, a barrier shows the keys reached it, then
# it must keep running with its window shown. A plain Esc last must still close it, so the
# keys were reaching it all along.
running_and_shown() { e2e_trainer_alive && e2e_trainer_visible; }
# A trainer in the foreground: the one running, or a fresh one if a key closed it.
trainer_in_front() { { e2e_trainer_alive || e2e_start_trainer; } && e2e_focus_trainer; }
for keys in ctrl+Escape shift+Escape alt+Escape ctrl+shift+Escape; do
  if ! trainer_in_front; then
    check_fail "$keys: setup: no trainer window in the foreground"
    continue
  fi
  xdotool key "$keys"
  e2e_trainer_barrier
  barrier=$?
  if ! e2e_trainer_alive; then
    e2e_wait_trainer_exit 1
    check_fail "$keys closed the trainer (exit code $EXIT_CODE)"
  elif [ $barrier != 0 ]; then
    check_fail "$keys: setup: the trainer did not receive the keys"
  elif e2e_holds 1 running_and_shown; then
    check_pass "$keys leaves the trainer running and shown"
  else
    check_fail "$keys: the trainer closed or hid"
  fi
done
trainer_in_front || check_fail "Escape: setup: no trainer window in the foreground"
xdotool key Escape
e2e_wait_trainer_exit 15 && [ "$EXIT_CODE" = 0 ] && check_pass "then Escape ends it with 0" ||
  check_fail "then Escape: exit code $EXIT_CODE (124: still running)"

check_finish

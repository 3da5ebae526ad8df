#!/usr/bin/env bash
# A second start while the trainer runs hands over to it and ends with 0, with no window of its
# own at any moment, also when the system refuses it the session's mutex: the running trainer's window shows again, also after a double-click hid it,
# comes to the front, and its hotkeys go on typing.
set -u
source "$(dirname "$0")/e2e_lib.sh"

# Starts the trainer again with ARGS while the probe counts trainer windows; sets SECOND_CODE
# (124: still running after 20 s) and MOST, the most trainer windows seen at one time.
second_start() {
  local watch=$E2E_TMP/watch.out second watcher
  : >"$watch"
  e2e_spawn "$watch" "$VT_PROBE" trainers 60
  watcher=$SPAWNED_PID
  if ! vt_wait 30 test -s "$watch"; then
    MOST="no count"
    SECOND_CODE=124
    return 1
  fi
  e2e_spawn /dev/null "$VT_TRAINER" "$@"
  second=$SPAWNED_PID
  SECOND_CODE=124
  if vt_wait 20 eval "! kill -0 $second 2>/dev/null"; then
    SECOND_CODE=0
    wait "$second" || SECOND_CODE=$?
  else
    kill "$second" 2>/dev/null
    wait "$second" 2>/dev/null
  fi
  e2e_forget "$second"
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  e2e_forget "$watcher"
  MOST=$(tr -d '\r' <"$watch" | tail -1)
}

# The trainer hidden (by a double-click on the key list) or in the background behind the
# target, then started again with ARGS.
check_second_start() {
  local before=$1 what
  shift
  what="second start ${*:-without options}, trainer $before"
  if [ "$before" = hidden ]; then
    e2e_double_click 60 76
    vt_wait 5 e2e_trainer_hidden || {
      check_fail "$what: setup: the double-click did not hide the trainer"
      return
    }
  elif ! e2e_focus_target; then
    check_fail "$what: setup: the target is not the foreground window"
    return
  fi
  second_start "$@"
  [ "$SECOND_CODE" = 0 ] && check_pass "$what: ends with 0" ||
    check_fail "$what: exit code $SECOND_CODE, want 0"
  [ "$MOST" = 1 ] && check_pass "$what: no second trainer window at any time" ||
    check_fail "$what: trainer windows at one time: $MOST, want 1"
  vt_wait 10 e2e_trainer_visible && check_pass "$what: the window is shown" ||
    check_fail "$what: the window is not shown"
  vt_wait 10 e2e_foreground_is "$E2E_CAPTION" &&
    check_pass "$what: the window is in the front" ||
    check_fail "$what: the foreground window is '$(e2e_probe foreground)'"
  e2e_trainer_alive || check_fail "$what: the running trainer ended"

  e2e_clear_target
  if ! e2e_focus_target; then
    check_fail "$what: setup: the target is not the foreground window"
  else
    xdotool key 6
    e2e_wait_text tornado && check_pass "$what: hotkey 6 still types" ||
      check_fail "$what: hotkey 6 then typed '$TEXT', want 'tornado'"
  fi
}

if ! e2e_start_target; then
  check_fail "setup: no target window"
  check_finish
fi
if ! e2e_start_trainer; then
  check_fail "setup: no trainer window"
  check_finish
fi
while read -r before args; do check_second_start "$before" $args; done <<'EOF2'
hidden
hidden --pace=30
behind
EOF2
e2e_stop_trainer

# An elevated trainer's mutex is closed to a start that is not elevated; a mutex whose security
# grants no one anything stands for it. That start hands over as any second start does: it ends
# with 0 and has no window at any moment.
lockout=$E2E_TMP/lockout.out
e2e_spawn "$lockout" "$VT_PROBE" lockout
locker=$SPAWNED_PID
if ! vt_wait 30 grep -q held "$lockout"; then
  check_fail "setup: the probe could not hold the session's mutex ($(tr -d '\r' <"$lockout"))"
else
  second_start
  [ "$SECOND_CODE" = 0 ] && check_pass "a start refused the mutex ends with 0" ||
    check_fail "a start refused the mutex: exit code $SECOND_CODE, want 0"
  [ "$MOST" = 0 ] && check_pass "a start refused the mutex opens no window" ||
    check_fail "a start refused the mutex: trainer windows at one time: $MOST, want 0"
fi
vt_stop "$locker"

# Across elevation. Wine runs every program elevated; the probe starts one with the limited token
# that Windows gives a program started without "Run as administrator". An elevated start takes
# over from a trainer that is not elevated, which ends as Esc ends it (with 0), and runs in its
# place; a start that is not elevated hands over to an elevated trainer and ends with 0.
limited=$E2E_TMP/limited.out
watch=$E2E_TMP/elevation-watch.out
e2e_spawn "$limited" "$VT_PROBE" limited "$VT_TRAINER"
limited_pid=$SPAWNED_PID
if ! vt_wait 30 e2e_has_trainer_window || ! grep -q "elevated 0" "$limited"; then
  check_fail "setup: no trainer without elevation ($(tr -d '\r' <"$limited"))"
else
  : >"$watch"
  e2e_spawn "$watch" "$VT_PROBE" trainers 60
  watcher=$SPAWNED_PID
  vt_wait 30 test -s "$watch"
  e2e_spawn /dev/null "$VT_TRAINER"
  TRAINER_PID=$SPAWNED_PID
  vt_wait_exit "$limited_pid" 20
  [ "$EXIT_CODE" = 0 ] && check_pass "elevated start: the trainer that is not elevated ends with 0" ||
    check_fail "elevated start: the trainer that is not elevated ended with $EXIT_CODE, want 0"
  e2e_forget "$limited_pid"
  vt_wait 30 e2e_has_trainer_window && kill -0 "$TRAINER_PID" 2>/dev/null &&
    check_pass "elevated start: runs in its place" ||
    check_fail "elevated start: no trainer runs after the replacement"
  vt_stop "$watcher"
  most=$(tr -d '\r' <"$watch" | tail -1)
  [ "$most" = 1 ] && check_pass "elevated start: one trainer window at a time" ||
    check_fail "elevated start: trainer windows at one time: $most, want 1"
  e2e_clear_target
  if ! e2e_focus_target; then
    check_fail "elevated start: setup: the target is not the foreground window"
  else
    xdotool key 6
    e2e_wait_text tornado && check_pass "elevated start: hotkey 6 types" ||
      check_fail "elevated start: hotkey 6 typed '$TEXT', want 'tornado'"
  fi

  e2e_spawn "$limited" "$VT_PROBE" limited "$VT_TRAINER"
  limited_pid=$SPAWNED_PID
  vt_wait_exit "$limited_pid" 30
  e2e_forget "$limited_pid"
  grep -q "elevated 0" "$limited" && [ "$EXIT_CODE" = 0 ] &&
    check_pass "a start that is not elevated hands over to an elevated trainer with 0" ||
    check_fail "a start that is not elevated: exit code $EXIT_CODE ($(tr -d '\r' <"$limited"))"
  kill -0 "$TRAINER_PID" 2>/dev/null && check_pass "the elevated trainer keeps running" ||
    check_fail "the elevated trainer ended"
  e2e_stop_trainer
fi
check_finish

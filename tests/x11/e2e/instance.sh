#!/usr/bin/env bash
# A second start while the trainer runs: it hands over and ends with 0, with no window of its
# own, and the running trainer's window shows again after a double-click hid it, its hotkeys
# still typing; a second start for the version or with a bad option hands nothing over.
source "$(dirname "$0")/lib.sh"

x_trainer_windows() { xdotool search --class '^VantropeForm$' 2>/dev/null | wc -l; }
x_trainer_viewable() { [ "$(x_map_state "$TRAINER_XID")" = IsViewable ]; }

# Starts the trainer again with ARGS, counting trainer windows while it runs; sets SECOND_CODE
# (124: still running after 10 s) and MOST, the most trainer windows seen at one time.
second_start() {
  "$VT_TRAINER" "$@" </dev/null >"$X_TMP/second.out" 2>"$X_TMP/second.err" &
  local second=$! deadline=$((SECONDS + 10)) count
  vt_track "$second"
  MOST=$(x_trainer_windows)
  while kill -0 "$second" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    count=$(x_trainer_windows)
    [ "$count" -le "$MOST" ] || MOST=$count
  done
  SECOND_CODE=124
  if kill -0 "$second" 2>/dev/null; then
    kill "$second"
    wait "$second" 2>/dev/null
  else
    SECOND_CODE=0
    wait "$second" || SECOND_CODE=$?
  fi
  x_forget "$second"
  count=$(x_trainer_windows)
  [ "$count" -le "$MOST" ] || MOST=$count
}

# ARGS | exit code | the window afterwards | what the second start prints (on stdout or stderr)
CASES="                 | 0 | shown  |
--pace=30         | 0 | shown  |
--version         | 0 | hidden | vantrope-trainer 1.0
--pace            | 2 | hidden | '--pace': needs a value"

if ! x_start_trainer || ! x_start_target; then
  check_fail "setup: the windows did not show"
  check_finish
fi
while IFS='|' read -r args code window says; do
  args=$(echo $args) code=$(echo $code) window=$(echo $window) says=$(echo $says)
  what="second start ${args:-without options}"
  xdotool mousemove --window "$TRAINER_XID" 10 50 click --repeat 2 --delay 50 1
  if ! vt_wait 10 x_trainer_unmapped; then
    check_fail "$what: setup: a double-click did not hide the trainer"
    continue
  fi
  second_start $args
  [ "$SECOND_CODE" = "$code" ] && check_pass "$what: ends with $code" ||
    check_fail "$what: exit code $SECOND_CODE, want $code"
  [ "$MOST" = 1 ] && check_pass "$what: no second window at any time" ||
    check_fail "$what: trainer windows at one time: $MOST, want 1"
  if [ -n "$says" ]; then
    grep -qF -- "$says" "$X_TMP/second.out" "$X_TMP/second.err" &&
      check_pass "$what: says '$says'" ||
      check_fail "$what: said '$(cat "$X_TMP/second.out" "$X_TMP/second.err")', want '$says'"
  fi
  if [ "$window" = shown ]; then
    vt_wait 10 x_trainer_viewable && check_pass "$what: the hidden window is shown again" ||
      check_fail "$what: the window is '$(x_map_state "$TRAINER_XID")'"
  else
    sleep 1
    x_trainer_unmapped && check_pass "$what: the window stays hidden" ||
      check_fail "$what: the window is '$(x_map_state "$TRAINER_XID")', want it hidden"
  fi
  x_trainer_alive || check_fail "$what: the running trainer ended"
  if x_focus_target && xdotool key 6 && x_wait_typed tornado; then
    check_pass "$what: the running trainer's hotkey 6 still types"
  else
    check_fail "$what: hotkey 6 typed '$TYPED', want 'tornado'"
  fi
done <<<"$CASES"
x_stop_trainer
check_finish

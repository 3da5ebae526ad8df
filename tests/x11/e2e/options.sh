#!/usr/bin/env bash
# The command line: a bad argument ends the trainer at once with status 2 and one line on stderr
# that names it and the accepted form, with nothing on stdout, no window made and no key taken;
# --help prints the usage on stdout and ends with status 0, also without a window.
source "$(dirname "$0")/lib.sh"

# The target's own window shows the watcher sees windows being made.
if ! x_start_window_watcher || ! x_start_target || ! x_mark ||
  ! grep -qx "created $TARGET_XID" "$X_WINDOWS"; then
  check_fail "setup: the window watcher or the target did not start"
  check_finish
fi

# ARGS | the argument the message must name, in quotes
while IFS='|' read -r args named; do
  read -ra argv <<<"$args"
  x_run_trainer "${argv[@]}"
  name="'$args'"
  if [ "$STATUS" = 2 ] && [ "$(wc -l <"$X_TMP/run.err")" = 1 ] && [[ $ERR == *"'$named'"* ]] &&
    [[ $ERR == *--pace=MS* ]] && [ -z "$OUT" ] && [ -z "$MADE" ]; then
    check_pass "$name: status 2, no window, stderr: $ERR"
  else
    check_fail "$name: status $STATUS, windows '$MADE', stdout '$OUT', stderr '$ERR'"
  fi
  # Nothing is left holding the digits: a 3 types itself.
  if x_focus_target && xdotool key 3 && x_wait_typed 3; then
    check_pass "$name: key 3 afterwards types '3'"
  else
    check_fail "$name: key 3 afterwards typed '$TYPED', want '3'"
  fi
done <<'EOF_CASES'
--pace=abc|--pace=abc
--pace=1001|--pace=1001
--pace=|--pace=
--pace|--pace
--pace abc|abc
--bogus|--bogus
extra|extra
EOF_CASES

x_run_trainer --help
if [ "$STATUS" = 0 ] && [[ $OUT == "Usage: vantrope-trainer"* ]] && [[ $OUT == *--pace=MS* ]] &&
  [ -z "$ERR" ] && [ -z "$MADE" ]; then
  check_pass "--help: the usage on stdout, status 0, no window"
else
  check_fail "--help: status $STATUS, windows '$MADE', stdout '$OUT', stderr '$ERR'"
fi

check_finish

#!/usr/bin/env bash
# The native build's own command-line cases: --help and a bad argument make no window, and
# after a bad argument no key is left taken. What the trainer says and the status it ends with
# are the shared suite's (tests/e2e/shared/options.sh), for both builds.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11

# The target's own window shows the watcher sees windows being made.
if ! x_start_window_watcher || ! drv_start_target || ! x_mark ||
  ! grep -qx "created $TARGET_XID" "$X_WINDOWS"; then
  check_fail "setup: the window watcher or the target did not start"
  check_finish
fi

# Every bad command line of the table both builds refuse.
check_table BAD_ARGUMENTS "$CHECK_BAD_ARGUMENTS"
for row in "${BAD_ARGUMENTS[@]}"; do
  IFS=';' read -ra argv <<<"${row%%|*}"
  x_run_trainer "${argv[@]}"
  name="${argv[*]@Q}"
  if [ -z "$MADE" ]; then
    check_pass "$name: no window (status $STATUS)"
  else
    check_fail "$name: windows '$MADE', status $STATUS, stdout '$OUT', stderr '$ERR'"
  fi
  # Nothing is left holding the digits: a 3 types itself.
  if drv_clear_target && drv_focus_target && drv_press 3 && drv_wait_typed 3; then
    check_pass "$name: key 3 afterwards types '3'"
  else
    check_fail "$name: key 3 afterwards typed '$TYPED', want '3'"
  fi
done

x_run_trainer --help
if [ -z "$MADE" ]; then
  check_pass "--help: no window"
else
  check_fail "--help: windows '$MADE', status $STATUS, stdout '$OUT', stderr '$ERR'"
fi

# --settings where no folder can be made for the file: an error naming the path and why, status
# 1, and no window.
blocker=$X_TMP/not-a-folder
: >"$blocker"
XDG_CONFIG_HOME=$blocker/config x_run_trainer --settings
want="$blocker/config/vantrope-trainer/vantrope-trainer.ini"
if [ "$STATUS" = 1 ] && [ -z "$MADE" ] && [ -z "$OUT" ] &&
  [[ $ERR == *"$want: cannot make the settings file (Not a directory)"* ]]; then
  check_pass "--settings with no folder to be had: status 1, error: $ERR"
else
  check_fail "--settings with no folder to be had: windows '$MADE', status $STATUS, stdout '$OUT', stderr '$ERR'"
fi

check_finish

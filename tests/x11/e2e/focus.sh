#!/usr/bin/env bash
# A named game under a window manager, which names the active window: openbox, on a display of
# the script's own. The digits, the caption and the game named on the command line or in the
# settings file are checked as the shared suite checks them without a window manager
# (tests/e2e/shared/focus.sh, the same checks); here besides, a bad settings line names the
# file by its full path on stderr, and no window comes.
# The shared suites' X11 driver (which loads lib.sh), for their checks of the focus.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11
source "$(dirname "$0")/../../e2e/shared/focus_checks.sh"

SETTINGS=$DRV_SETTINGS

trap 'x_desktop_down; x_cleanup' EXIT

if ! mkdir -p "$(dirname "$SETTINGS")"; then
  check_fail "setup: cannot make $XDG_CONFIG_HOME"
  check_finish
fi
x_openbox_desktop
xset r on
if ! drv_start_target; then
  check_fail "setup: the target did not start: $(cat "$X_TMP/target.out")"
  check_finish
fi
if ! drv_start_game; then
  check_fail "setup: the game did not start: $(cat "$DRV_GAME_OUT")"
  check_finish
fi
if ! x_start_window_watcher || ! x_mark; then
  check_fail "setup: the window watcher did not start: $(cat "$X_TMP/windows.out")"
  check_finish
fi

# HOW | the settings file's lines (\n between them) | the game's name, or none
while IFS='|' read -r how settings name; do
  rm -f "$SETTINGS"
  args=()
  case $how in
    settings) printf "$settings" >"$SETTINGS" ;;
    --game=*) args=("$how") ;;
  esac
  if ! drv_start_trainer "${args[@]}"; then
    check_fail "openbox, $how: setup: the trainer's window did not show"
  elif [ -z "$name" ]; then
    check_no_game_named "openbox, $how"
  else
    check_game_named "openbox, $how" "$name"
  fi
  drv_stop_trainer
done <<'EOF_CASES'
no game named||
--game=vt-game||vt-game
settings|# the game\npace = 0\ngame = Vt-GAME.exe\n|Vt-GAME.exe
EOF_CASES

# A bad line names the file by its full path, and no window comes.
printf 'game = vt-game\n\nspeed = 30\n' >"$SETTINGS"
x_run_trainer
if [ "$STATUS" = 2 ] && [[ $ERR == *"$SETTINGS"* ]] && [ -z "$MADE" ]; then
  check_pass "openbox, a bad settings line: status 2, no window, stderr: $ERR"
else
  check_fail "openbox, a bad settings line: status $STATUS, windows '$MADE', stderr '$ERR'"
fi
rm -f "$SETTINGS"
x_desktop_down

check_finish

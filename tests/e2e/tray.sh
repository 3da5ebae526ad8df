#!/usr/bin/env bash
# The notification icon under Wine, docked in an XEmbed tray of the suite's own on the display:
# there from the start unless turned off; a click shows and hides the window; its menu shows,
# hides, opens the settings file (made first when missing) and quits; the icon is put up again
# when the area is new; no icon is left once the trainer ends, by Esc, Quit or the session's end;
# beside a program it launches, the hidden trainer's icon shows its window.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

# The tray: Wine docks each icon as a window of its explorer's inside the tray's window.
trayer --edge bottom --align right --widthtype pixel --width 200 --height 24 \
  </dev/null >/dev/null 2>&1 &
vt_track $!
tray_up() { xwininfo -name panel >/dev/null 2>&1; }
if ! vt_wait 20 tray_up; then
  check_fail "setup: no tray on the display"
  check_finish
fi
# The X ids of the icons docked now, one a line.
tray_icons() {
  xwininfo -name panel -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*("explorer.exe" .*/\1/p'
}
tray_docked() { ICON=$(tray_icons | head -1) && [ -n "$ICON" ]; }
tray_empty() { [ -z "$(tray_icons)" ]; }

# The trainer with its icon docked; sets ICON.
start_with_icon() { drv_start_trainer "$@" && vt_wait 20 tray_docked; }

# Opens the icon's menu with a right click and picks entry NUMBER of COUNT (evenly tall) with a
# click, as a user would.
pick_from_menu() {
  local number=$1 count=$2 menu
  xdotool mousemove --window "$ICON" 8 8 click 3
  vt_wait 10 eval 'menu=($(e2e_probe menu))' || return 1
  xdotool mousemove $((menu[0] + menu[2] / 2)) $((menu[1] + menu[3] * (2 * number - 1) / (2 * count))) \
    click 1
}

# ---- The icon, and what a click and the menu do with the window ----
drv_remove_settings
if ! start_with_icon; then
  check_fail "icon: setup: the trainer's icon was not docked ($(tray_icons | wc -l) icons)"
else
  check_pass "the trainer's icon is docked in the tray"
  # HOW | what it does | the window's state after
  while IFS='|' read -r how what state; do
    case $how in
      click) xdotool mousemove --window "$ICON" 8 8 click 1 ;;
      menu) pick_from_menu 1 3 ;;
      keys)
        xdotool mousemove --window "$ICON" 8 8 click 3 &&
          vt_wait 10 eval 'e2e_probe menu >/dev/null' && xdotool key Down Return
        ;;
    esac
    vt_wait 10 "drv_trainer_$state" && check_pass "$what" || check_fail "$what: not $state"
  done <<'EOF_CASES'
click|a click on the icon hides the window|hidden
click|a click again shows it|shown
menu|the menu's first entry, picked with a click, hides the shown window|hidden
menu|the menu's first entry shows the hidden window|shown
keys|the menu's first entry, picked with the keyboard, hides the window|hidden
EOF_CASES

  what="the menu's 'Open settings file'"
  pick_from_menu 2 3
  if vt_wait 20 eval '[[ "$(drv_settings_text 2>/dev/null)" == *"# pace = 30"* ]]'; then
    check_pass "$what makes the commented settings file"
  else
    check_fail "$what: the settings file holds '$(drv_settings_text 2>&1)'"
  fi
  # The editor Wine opens it with, if any, is not the suite's to keep.
  vt_wait 10 eval '[ "$(e2e_probe closetitled "$(drv_settings_file)")" != 0 ]'

  what="the icon put up again"
  if [ "$(e2e_probe iconlost)" = removed ] && vt_wait 10 tray_empty; then
    e2e_probe areanew
    vt_wait 20 tray_docked && check_pass "$what when the notification area is new" ||
      check_fail "$what: none docked after the area was made new"
  else
    check_fail "$what: setup: the icon could not be taken out ($(tray_icons | wc -l) docked)"
  fi

  pick_from_menu 3 3
  if drv_wait_trainer_exit 15 && [ "$EXIT_CODE" = 0 ]; then
    check_pass "the menu's 'Quit' ends the trainer with exit code 0"
  else
    check_fail "the menu's 'Quit': exit code $EXIT_CODE (124: still running)"
  fi
  vt_wait 10 tray_empty && check_pass "after Quit, no icon is left" ||
    check_fail "after Quit, $(tray_icons | wc -l) icons are left"
fi
drv_stop_trainer
drv_remove_settings

# ---- No icon left however the trainer ends ----
if ! start_with_icon || ! e2e_focus_trainer; then
  check_fail "Esc: setup: no trainer with its icon in the foreground"
else
  xdotool key Escape
  drv_wait_trainer_exit 15 && vt_wait 10 tray_empty && check_pass "after Esc, no icon is left" ||
    check_fail "after Esc: exit code $EXIT_CODE, $(tray_icons | wc -l) icons left"
fi
drv_stop_trainer

# The process lives on a while after its answer, until Windows ends it: the icon is gone by then.
if ! start_with_icon; then
  check_fail "session's end: setup: no trainer with its icon"
elif [ "$(e2e_probe endsession)" != answered ]; then
  check_fail "session's end: setup: the trainer was not told"
else
  vt_wait 10 tray_empty && drv_trainer_alive &&
    check_pass "at the session's end, the icon goes before the process" ||
    check_fail "at the session's end: $(tray_icons | wc -l) icons left, the trainer $(
      drv_trainer_alive && echo running || echo ended)"
fi
drv_stop_trainer

# ---- Beside a program it launches: hidden, the icon the way to its window ----
target=$("$E2E_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" winepath -w "$VT_TARGET" \
  2>/dev/null | tr -d '\r')
e2e_spawn "$DRV_TRAINER_OUT" "$VT_TRAINER" -- "$target"
TRAINER_PID=$SPAWNED_PID
what="launching a program"
if ! vt_wait 30 e2e_has_target_window; then
  check_fail "$what: setup: the program did not show: $(drv_trainer_output)"
elif ! vt_wait 20 tray_docked; then
  check_fail "$what: no icon docked"
else
  vt_wait 10 drv_trainer_hidden && check_pass "$what: the trainer is hidden, its icon docked" ||
    check_fail "$what: the trainer's window: $(e2e_probe window | head -3 | tr '\n' ' ')"
  xdotool mousemove --window "$ICON" 8 8 click 1
  vt_wait 10 drv_trainer_shown && check_pass "$what: a click on the icon shows the window" ||
    check_fail "$what: a click on the icon did not show the window"
  # Wine gives the shown window the X focus a moment later; Alt+F4 must reach the program.
  TRAINER_XID=$(e2e_trainer_xid)
  vt_wait 10 e2e_trainer_has_x_focus
  # The program closed, the trainer ends with it, and its icon goes.
  TARGET_XID=$(e2e_target_xid)
  drv_focus_target && xdotool key alt+F4
  drv_wait_trainer_exit 15 && vt_wait 10 tray_empty && ! e2e_has_target_window &&
    check_pass "$what: closed, it ends the trainer, and no icon is left" ||
    check_fail "$what: after it closed: exit code $EXIT_CODE, $(tray_icons | wc -l) icons left, $(
      e2e_has_target_window && echo "the program still shown" || echo "the program gone")"
fi
drv_stop_trainer

# ---- Turned off ----
# ARGUMENT | SETTINGS FILE
while IFS='|' read -r argument file; do
  what="${argument:-$file}"
  drv_write_settings "$file"
  if ! drv_start_trainer $argument; then
    check_fail "$what: setup: no trainer window"
  else
    # The icon comes within a moment of the window: a while without one is none.
    e2e_holds 3 tray_empty && check_pass "$what: no icon is docked" ||
      check_fail "$what: an icon is docked"
  fi
  drv_stop_trainer
done <<'EOF_CASES'
--no-tray|
|tray = no
EOF_CASES

check_finish

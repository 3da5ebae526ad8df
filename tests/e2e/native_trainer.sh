#!/usr/bin/env bash
# A Linux player's way: the native trainer beside a Windows game running under Wine, on the same
# X display. Named by its executable's name (Wine gives its windows that WM_CLASS), the game gets
# the code while it is in front, read the ways a burst reaches (window messages, raw input by key
# and by scan code, DirectInput's buffer) and, paced, every way; a Wine window that is not the
# game keeps its digit. Needs VT_NATIVE_TRAINER, the native program; skipped without it.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

if [ ! -x "${VT_NATIVE_TRAINER:-}" ]; then
  echo "SKIP: VT_NATIVE_TRAINER does not name the native program"
  exit 77
fi
export LSAN_OPTIONS="suppressions=$E2E_ROOT/tests/x11/lsan.supp:print_suppressions=0"

CODE=QUILTBOX
GAME_NAME=$(basename "$VT_GAME")

# Starts the native trainer with ARGS and waits for its window; sets NATIVE_PID.
native_xid() { xdotool search --onlyvisible --pid "$NATIVE_PID" 2>/dev/null | head -1; }
# Its window, shown or not, and that window's caption (in a UTF-8 locale, or xprop would write
# the caption's other characters as octal escapes).
native_form() { xdotool search --pid "$NATIVE_PID" --class '^VantropeForm$' 2>/dev/null | head -1; }
native_caption() {
  LC_ALL=C.UTF-8 xprop -notype -id "$(native_form)" _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}
start_native() {
  "$VT_NATIVE_TRAINER" "$@" </dev/null >"$E2E_TMP/native.out" 2>"$E2E_TMP/native.err" &
  NATIVE_PID=$!
  vt_track "$NATIVE_PID"
  vt_wait 30 eval '[ -n "$(native_xid)" ]'
}
stop_native() { vt_stop "$NATIVE_PID"; }
# The native trainer says it waits for the game (WAITED, by default the game's name) while
# another program is in front.
native_waiting() { xdotool getwindowname "$(native_form)" 2>/dev/null | grep -q "${WAITED:-$GAME_NAME}"; }

# check_ways_see_native_code WHAT TRIES WAYS...: presses 3 with the game in front; every way in
# WAYS must see the code the native trainer types, once the game settled.
# Polled ways may miss a key a late frame did not catch, so they get up to TRIES presses.
check_ways_see_native_code() {
  local what=$1 tries=$2 way try missing
  shift 2
  for ((try = 1; try <= tries; try++)); do
    # Without a window manager to announce the window in front, the trainer looks every 200 ms,
    # and takes its keys back once it has seen the game there: it must have seen another window
    # first (its caption waits for the game) and then the game.
    if ! { drv_focus_target && vt_wait 5 native_waiting; }; then
      check_fail "$what: setup: the trainer did not see another window in front"
      return
    fi
    if ! drv_focus_game; then
      check_fail "$what: setup: the game is not the foreground window ($(e2e_probe foreground))"
      return
    fi
    if ! vt_wait 5 eval '! native_waiting'; then
      check_fail "$what: setup: the trainer did not see the game in front"
      return
    fi
    drv_clear_game
    xdotool key 3
    vt_wait 10 eval '[ "$(e2e_game_seen msg)" = "$CODE" ]'
    vt_wait 5 e2e_game_quiet
    missing=()
    for way in "$@"; do [ "$(e2e_game_seen "$way")" = "$CODE" ] || missing+=("$way=$(e2e_game_seen "$way")"); done
    [ ${#missing[@]} -gt 0 ] || break
  done
  [ ${#missing[@]} = 0 ] && check_pass "$what: $* each saw $CODE" ||
    check_fail "$what: after $tries tries: ${missing[*]}"
}

if ! drv_start_game; then
  check_fail "setup: the game did not get ready: $(e2e_game_errors)"
  check_finish
fi
GAME_SPAWNED=$SPAWNED_PID
if ! e2e_start_target; then
  check_fail "setup: no target window"
  check_finish
fi

while IFS='|' read -r pace tries ways; do
  what="native trainer --game=$GAME_NAME${pace:+ $pace}"
  if ! start_native --game="$GAME_NAME" $pace; then
    check_fail "$what: setup: the native trainer's window did not show"
    continue
  fi
  check_ways_see_native_code "$what" "$tries" $ways
  # Another Wine window in front: the digit is its own, and the trainer's caption says so.
  drv_clear_target
  if ! drv_focus_target; then
    check_fail "$what: setup: the target is not the foreground window"
  else
    xdotool key 3
    drv_wait_typed 3 && check_pass "$what: another window keeps its 3" ||
      check_fail "$what: another window got '$TYPED', want '3'"
    vt_wait 5 native_waiting && check_pass "$what: the caption waits for the game" ||
      check_fail "$what: the caption is '$(xdotool getwindowname "$(native_xid)")'"
  fi
  stop_native
done <<'EOF2'
|1|msg rawvk rawsc dibuf
--pace=30|5|msg rawvk rawsc dibuf distate async
EOF2

# Launched by the native trainer through Wine, as Steam's launch options start a game under
# Proton: no game named, the game is tied to the trainer by the process tree, since Wine names
# each window's process. The trainer stays hidden, types into the game and not into another
# Wine window, and ends with the game.
vt_stop "$GAME_SPAWNED"
vt_wait 10 eval '[ -z "$(e2e_game_xid)" ]'
: >"$E2E_GAME_OUT"
"$VT_NATIVE_TRAINER" -- "$E2E_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$VT_GAME" \
  </dev/null >"$E2E_GAME_OUT" 2>"$E2E_TMP/native.err" &
NATIVE_PID=$!
vt_track "$NATIVE_PID"
what="native trainer -- wine $GAME_NAME"
if ! vt_wait 30 e2e_game_ready || ! GAME_XID=$(e2e_game_xid); then
  check_fail "$what: setup: the game did not get ready: $(e2e_game_errors) $(cat "$E2E_TMP/native.err")"
else
  [ -z "$(native_xid)" ] && check_pass "$what: the trainer stays hidden" ||
    check_fail "$what: the trainer's window $(native_xid) is shown"
  WAITED=wine-run.sh check_ways_see_native_code "$what" 1 msg rawvk
  # Tied to the launched tree, not taken on a guess: the caption has no note with the game in
  # front, where a window it could not place would read "could not be identified".
  usual=$(check_form_text caption)
  drv_focus_game && vt_wait 5 eval '[ "$(native_caption)" = "$usual" ]' &&
    check_pass "$what: with the game in front, the caption has no note" ||
    check_fail "$what: with the game in front, the caption reads '$(native_caption)'"
  drv_clear_target
  if drv_focus_target && xdotool key 3 && drv_wait_typed 3; then
    check_pass "$what: another Wine window keeps its 3"
  else
    check_fail "$what: another Wine window got '$TYPED', want '3'"
  fi
  kill "$(xprop -id "$GAME_XID" _NET_WM_PID | sed -n 's/.* = //p')"
  vt_wait_exit "$NATIVE_PID" 15
  [ "$EXIT_CODE" = 143 ] && check_pass "$what: the game's end ends the trainer, with its status 143" ||
    check_fail "$what: after the game ended, the trainer's status $EXIT_CODE (124: still running)"
fi
check_finish

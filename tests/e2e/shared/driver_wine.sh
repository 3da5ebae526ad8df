# The shared suites' driver for the Windows build under Wine: the test's target window and the
# probe tell what arrived; keys go in through the X server Wine draws on. Source driver.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_lib.sh"

# Wine catches up with the X lock state at the next key it sees, by injecting a NumLock press of
# its own, which the target would log among the first case's keys: a key that is no hotkey,
# typed once the target is up, brings Wine's copy in step whatever an earlier script left.
drv_start_target() {
  e2e_start_target && DRV_TARGET_PID=$SPAWNED_PID && drv_clear_target && drv_focus_target &&
    xdotool key 7 && drv_wait_typed 7 && drv_clear_target
}
drv_stop_target() {
  vt_stop "$DRV_TARGET_PID"
  vt_wait 10 eval '[ -z "$(e2e_target_xid)" ]'
}

# A Windows program's streams, with what Wine itself reports about it (a crash, say).
DRV_TRAINER_OUT=$E2E_TMP/trainer.out
# The trainer with ARGS (and the caller's environment, e.g. LC_ALL=...), once its window shows;
# sets TRAINER_PID, TRAINER_XID, and OUTER and CLIENT (its rectangles on the screen).
# Wine gives the new window the X focus a moment after the X server shows it, and on a busy
# machine that can come after a test has moved the focus on: the start is over once it has it.
# (Wine's own foreground can stay empty, with a tray on the display.)
drv_start_trainer() {
  e2e_spawn "$DRV_TRAINER_OUT" "$VT_TRAINER" "$@"
  TRAINER_PID=$SPAWNED_PID
  vt_wait 30 e2e_has_trainer_window && TRAINER_XID=$(e2e_trainer_xid) && e2e_trainer_geometry &&
    vt_wait 10 e2e_trainer_has_x_focus
}
drv_trainer_output() { cat "$DRV_TRAINER_OUT"; }
drv_caption() { e2e_probe caption; }
drv_clear_target() { e2e_probe clear; }
# Its edit control fills the middle: a click there only puts the caret at the end of the text.
drv_focus_target() { e2e_focus_as "$TARGET_XID" "VT Target" "150 100"; }
drv_hold() {
  xset q | grep -q 'auto repeat: *on' || xset r on
  xdotool keydown "$1"
  sleep "$(awk -v ms="$2" 'BEGIN { print ms / 1000 }')" # how long the key is held
  xdotool keyup "$1"
}

# The target's text stays as it is for half a second once it is complete; the pace a code is
# typed at changes nothing there.
drv_typed_is() { TYPED=$(e2e_probe text) && [ "$TYPED" = "$1" ]; }
drv_wait_typed() {
  vt_wait 10 drv_typed_is "$1" || return 1
  sleep 0.5
  drv_typed_is "$1"
}
drv_typed_settled() {
  vt_settled e2e_probe text
  local settled=$?
  TYPED=$SETTLED
  return $settled
}

# The target logs the virtual key of each key-down: a keysym name's key, as Windows knows it.
drv_vk() {
  case $1 in
    [a-z0-9]) printf '%02X' "'${1^^}" ;;
    Shift_L) echo 10 ;;
    Return) echo 0D ;;
    numbersign) echo 33 ;;
    asterisk) echo 38 ;;
    KP_[0-9]) echo "6${1#KP_}" ;;
    *) echo "?$1" ;;
  esac
}
drv_presses_are() {
  local name want=()
  for name; do want+=("$(drv_vk "$name")"); done
  PRESSES=$(e2e_probe keys)
  [ "$PRESSES" = "${want[*]}" ]
}

# A keypad key brings Wine's copy of the new lock state in step, as at the start.
drv_numlock_on() {
  e2e_numlock_on && drv_clear_target && drv_focus_target && xdotool key KP_End &&
    drv_wait_typed 1
}

# The GUI build has no console to write to: its message is a box, read through the probe (which
# escapes \r, \n and \\) and dismissed with its OK button; the box's icon is its kind.
drv_run_options() {
  STATUS=124 KIND=none MESSAGE= LINES=0
  e2e_spawn /dev/null "$VT_TRAINER" "$@"
  TRAINER_PID=$SPAWNED_PID
  if vt_wait 30 e2e_notice_shown; then
    KIND=$(e2e_notice_field icon)
    local text
    text=$(printf '%b' "$(e2e_notice_field text)" | tr -d '\r'; echo .)
    text=${text%.}
    MESSAGE=${text%$'\n'}
    LINES=$(($(printf '%s' "$text" | wc -l) + 1))
    e2e_probe dismiss
  fi
  if drv_wait_trainer_exit 15; then
    STATUS=$EXIT_CODE
  else
    drv_stop_trainer
  fi
}

drv_target_text() { e2e_probe text; }
drv_focus_target_and_press() { drv_focus_target && xdotool key --delay 0 "$@"; }

# The game reports the keys each of its ways of reading saw; what it was typed is what its
# window messages saw, the way a text box reads the keyboard.
drv_start_game() {
  e2e_spawn "$E2E_GAME_OUT" "$VT_GAME"
  vt_wait 30 e2e_game_ready && GAME_XID=$(e2e_game_xid)
}
drv_game_name() { basename "$VT_GAME" .exe; }
drv_target_name() { basename "$VT_TARGET" .exe; }
drv_types_altgr() { false; }
drv_focus_game() { e2e_focus_as "$GAME_XID" "VT Game"; }
drv_clear_game() { GAME_MARK=$(wc -l <"$E2E_GAME_OUT"); }
drv_game_text() {
  tail -n "+$((GAME_MARK + 1))" "$E2E_GAME_OUT" | tr -d '\r' |
    awk '$1 == "msg" && $2 ~ /^[A-Z0-9]$/ { s = s tolower($2) } END { print s }'
}
drv_game_text_is() { GAMED=$(drv_game_text) && [ "$GAMED" = "$1" ]; }
drv_wait_game_typed() {
  vt_wait 10 drv_game_text_is "$1" && vt_wait 5 e2e_game_quiet && drv_game_text_is "$1"
}

# Windows keeps the settings beside the program, named after it: the trainer runs from a copy in
# a folder of the script's own, so the build's folder gets none. Lines end as Notepad ends them.
DRV_SETTINGS_DIR=$E2E_TMP/settings
drv_run_own_copy() {
  [ "$VT_TRAINER" != "$DRV_SETTINGS_DIR/$(basename "$VT_TRAINER")" ] || return 0
  mkdir -p "$DRV_SETTINGS_DIR" && cp "$VT_TRAINER" "$DRV_SETTINGS_DIR/" || return 1
  VT_TRAINER=$DRV_SETTINGS_DIR/$(basename "$VT_TRAINER")
}
drv_write_settings() {
  drv_run_own_copy || return 1
  printf '%s\n' "$1" | sed 's/$/\r/' >"${VT_TRAINER%.exe}.ini"
}
drv_settings_file() { basename "${VT_TRAINER%.exe}.ini"; }
drv_remove_settings() { drv_run_own_copy && rm -f "${VT_TRAINER%.exe}.ini"; }
drv_settings_text() { tr -d '\r' <"${VT_TRAINER%.exe}.ini"; }

# DirectInput's buffer gets every key whichever window has the focus; the window messages lose
# those typed while a click has given the trainer the focus for a moment.
drv_game_seen() { e2e_game_seen dibuf | tr 'A-Z' 'a-z'; }
drv_game_seen_is() { GAMED=$(drv_game_seen) && [ "$GAMED" = "$1" ]; }
drv_game_seen_settled() {
  vt_settled drv_game_seen
  local settled=$?
  GAMED=$SETTLED
  return $settled
}
drv_wait_game_seen() {
  vt_wait 15 drv_game_seen_is "$1" && vt_wait 5 e2e_game_quiet && e2e_holds 1 drv_game_seen_is "$1"
}

# The letters and digits the window system holds down: a key the trainer pressed and never let
# go of stays down there.
drv_keys_down() {
  local names=({0..9} {a..z} shift ctrl alt) vks=() states down=() i
  for i in {0..9} {a..z}; do vks+=("$(printf '%d' "'${i^^}")"); done
  vks+=(16 17 18)
  read -ra states <<<"$(e2e_probe pressed "${vks[@]}")"
  for i in "${!names[@]}"; do [ "${states[i]:-}" != 1 ] || down+=("${names[i]}"); done
  echo "${down[*]}"
}

drv_double_click() {
  xdotool mousemove --window "$TRAINER_XID" $(e2e_trainer_point "$1" "$2") \
    click --repeat 2 --delay 50 1
}
drv_trainer_hidden() { e2e_probe window | grep -qx 'visible 0'; }
drv_trainer_shown() { e2e_probe window | grep -qx 'visible 1'; }
# Wine's foreground and the X focus both: a window just shown takes the X focus a moment after
# Wine makes it the foreground, and keys pressed before then go to the window that had it.
drv_trainer_in_front() {
  e2e_foreground_is "$E2E_CAPTION" &&
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(e2e_trainer_xid)" ]
}
DRV_FRONT_ON_SHOW=1

# The probe posts the close request the moment the key goes down. For Esc the trainer is made
# the foreground window while the code's first letters are typed, before the key goes down:
# Wine can take seconds to move the focus on a busy machine, longer than a letter is held, and
# the game's DirectInput buffer sees the letters wherever the focus is.
drv_close_when_down() {
  local vk
  vk=$(printf '%d' "'${1^^}")
  case $2 in
    close) [ "$(e2e_probe await "$vk" close)" = down ] ;;
    escape) e2e_focus_trainer && [ "$(e2e_probe await "$vk")" = down ] && xdotool key Escape ;;
    *) return 1 ;;
  esac
}
drv_close_trainer() {
  case $1 in
    escape) e2e_focus_trainer && xdotool key Escape ;;
    close) e2e_probe close ;;
    *) return 1 ;;
  esac
}

# Window messages, raw input by virtual key and by scan code, and DirectInput's buffer queue
# every key; DirectInput's state and GetAsyncKeyState look once a frame.
DRV_EVENT_WAYS=(msg rawvk rawsc dibuf)
DRV_LOOK_WAYS=(distate async)
drv_game_ways() {
  local way
  for way in "${DRV_EVENT_WAYS[@]}"; do echo "events $way $(e2e_game_seen "$way" | tr 'A-Z' 'a-z')"; done
  for way in "${DRV_LOOK_WAYS[@]}"; do echo "looks $way $(e2e_game_seen "$way" | tr 'A-Z' 'a-z')"; done
}
drv_events_saw() {
  local way
  for way in "${DRV_EVENT_WAYS[@]}"; do
    [ "$(e2e_game_seen "$way" | tr 'A-Z' 'a-z')" = "$1" ] || return 1
  done
}
drv_wait_game_events() {
  vt_wait 10 drv_events_saw "$1"
  local saw=$?
  vt_wait 5 e2e_game_quiet
  return $saw
}
# The game's frames come late now and then on a busy machine, unmeasured, and Wine's
# GetAsyncKeyState answers "up" from a cache up to 50 ms old: a look may always miss a key.
drv_game_looks_excused() { true; }

# The probe counts the trainer's top-level windows, hidden ones too, every few milliseconds.
drv_second_start() {
  local watch=$E2E_TMP/watch.out second watcher
  : >"$watch"
  e2e_spawn "$watch" "$VT_PROBE" trainers 60
  watcher=$SPAWNED_PID
  if ! vt_wait 30 test -s "$watch"; then
    MOST="no count"
    SECOND_CODE=124
    vt_stop "$watcher"
    return 1
  fi
  e2e_spawn /dev/null "$VT_TRAINER" "$@"
  second=$SPAWNED_PID
  vt_wait_exit "$second" 20 || vt_stop "$second"
  SECOND_CODE=$EXIT_CODE
  vt_stop "$watcher"
  MOST=$(tr -d '\r' <"$watch" | tail -1)
}

drv_window_made() { [ -n "$(e2e_probe window)" ]; }
drv_start_trainer_unseen() {
  e2e_spawn "$DRV_TRAINER_OUT" "$VT_TRAINER" "$@"
  TRAINER_PID=$SPAWNED_PID
  vt_wait 30 drv_window_made
}

# The probe registers the digit as a hotkey of its own, and reports to DRV_HOLDER_OUT when it
# holds it ("held KEY") and each press that reaches it ("hotkey ...").
DRV_HOLDER_OUT=$E2E_TMP/holder.out
drv_hold_elsewhere() {
  e2e_spawn "$DRV_HOLDER_OUT" "$VT_PROBE" hold "$1"
  DRV_HOLDER=$SPAWNED_PID
  vt_wait 15 grep -q "^held $1" "$DRV_HOLDER_OUT"
}
drv_release_elsewhere() { vt_stop "$DRV_HOLDER"; }

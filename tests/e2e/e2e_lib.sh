# What the Wine driver (shared/driver_wine.sh) is built on, and the Windows build's own suites use
# besides it: Windows programs started under Wine and tracked, the probe that asks the window
# system, the windows' X ids, the focus as Wine sees it, the game's report. Loaded by the
# driver; a suite sources shared/driver.sh wine.
# Expects VT_TRAINER, VT_TARGET, VT_PROBE, VT_WINE_BITS, WINEPREFIX and DISPLAY (and VT_GAME
# for the scripts that type into the game).

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_TMP=$(mktemp -d)

e2e_wine() { "$E2E_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$@"; }

# e2e_probe COMMAND [ARGS]: the probe's answer, and its status. A Windows process started per
# question costs a tenth of a second under Wine, more on a busy machine, and a suite asks
# hundreds: one probe started with the suite answers them through two pipes. The questions
# that wait, or run until killed, start a probe of their own, as does every question once the
# resident one has stopped answering.
E2E_PROBE_DOWN=$E2E_TMP/probe.down E2E_PROBE_PREFIX=
e2e_probe() {
  case $1 in
    idle | hold | hook | trainers | lockout | limited | ping | await) ;;
    *)
      # It sees the windows of the Wine prefix it was started in, not another a suite moved to.
      if [ ! -e "$E2E_PROBE_DOWN" ] && [ "$WINEPREFIX" = "$E2E_PROBE_PREFIX" ]; then
        e2e_ask_resident_probe "$@"
        return
      fi
      ;;
  esac
  local status
  e2e_wine "$VT_PROBE" "$@" </dev/null 2>/dev/null | tr -d '\r'
  status=${PIPESTATUS[0]}
  return "$status"
}
# The answer ends in the byte 0x1F, "end STATUS" and a line end; text the answer had before it
# without a line end of its own is printed as it was. The whole answer is read before any of
# it is printed: a reader such as `grep -q` may go at its first line, and an answer left half
# read would be taken for the next question's.
e2e_ask_resident_probe() {
  local line answer=
  printf '%s\n' "$*" >&"$E2E_PROBE_IN"
  # Long enough for the slowest answer: a window that does not answer is given 2 s.
  while IFS= read -r -t 30 -u "$E2E_PROBE_OUT" line; do
    line=${line//$'\r'/}
    if [[ $line == *$'\x1f'end\ * ]]; then
      printf '%s' "$answer${line%%$'\x1f'*}"
      return "${line##*end }"
    fi
    answer+=$line$'\n'
  done
  # Out of step from here on: the answer may still come, after the next question.
  : >"$E2E_PROBE_DOWN"
  echo "note: the resident probe stopped answering at '$*'" >&2
  return 1
}
e2e_start_resident_probe() {
  local requests=$E2E_TMP/probe.in answers=$E2E_TMP/probe.out
  : >"$E2E_PROBE_DOWN"
  mkfifo "$requests" "$answers" || return 1
  E2E_PROBE_PREFIX=$WINEPREFIX
  (exec "$E2E_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$VT_PROBE" serve) \
    <"$requests" >"$answers" 2>/dev/null &
  vt_track $!
  # The questions' pipe is opened for reading too, so a question asked of a probe that has
  # ended waits for its answer in vain rather than ending the suite with SIGPIPE; the answers'
  # pipe then gives an end of file at once.
  exec {E2E_PROBE_IN}<>"$requests" {E2E_PROBE_OUT}<"$answers"
  rm -f "$E2E_PROBE_DOWN"
  e2e_probe btnface >/dev/null
}

e2e_cleanup() {
  vt_end_all
  [ -z "${E2E_NUMLOCK_WAS_OFF:-}" ] || xdotool key Num_Lock
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
e2e_start_resident_probe || echo "note: no resident probe: each question starts one"

# The trainer's X window (its name is the caption) and the target's.
e2e_trainer_xid() { xdotool search --onlyvisible --name '^Vantrope' 2>/dev/null | head -1; }
e2e_target_xid() { xdotool search --onlyvisible --name '^VT Target$' 2>/dev/null | head -1; }

# Starts a Windows program in the background, stdout to OUT; sets SPAWNED_PID. The subshell
# execs the Wine loader, so the id is the Windows process itself: killing it ends the program,
# and `wait` returns the program's exit code.
e2e_spawn() {
  local out=$1
  shift
  (
    # Not the resident probe's pipes: a program kept running would keep them open.
    [ -z "${E2E_PROBE_IN:-}" ] || exec {E2E_PROBE_IN}>&- {E2E_PROBE_OUT}<&-
    exec "$E2E_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$@"
  ) </dev/null >"$out" 2>&1 &
  SPAWNED_PID=$!
  vt_track "$SPAWNED_PID"
}

# The trainer's outer rectangle and client area on screen, as the window system reports them:
# sets OUTER and CLIENT to (x y width height).
e2e_trainer_geometry() {
  local report
  report=$(e2e_probe window) || return 1
  OUTER=($(sed -n 's/^outer //p' <<<"$report"))
  CLIENT=($(sed -n 's/^client //p' <<<"$report"))
  [ ${#OUTER[@]} = 4 ] && [ ${#CLIENT[@]} = 4 ]
}
e2e_has_trainer_window() { [ -n "$(e2e_trainer_xid)" ]; }

# Starts the target window and waits for it; sets TARGET_XID.
e2e_start_target() {
  e2e_spawn /dev/null "$VT_TARGET"
  vt_wait 30 e2e_has_target_window && TARGET_XID=$(e2e_target_xid)
}
e2e_has_target_window() { [ -n "$(e2e_target_xid)" ]; }

e2e_focus() { xdotool windowfocus --sync "$1" 2>/dev/null; }

# Gives X focus to a window and waits until Wine reports TITLE as the foreground window, so a
# focus problem fails as a setup problem rather than as wrong typing. The focus is given again
# when Wine has not taken it up: a window that Wine itself has just activated (the trainer
# brought to the front) can win the focus back once from a request made right after, and a
# window just shown may not take it yet. Last, when a point CLICK ("x y" in the window) is
# given, the window is clicked there, as a user would.
# A focus that never arrives prints what the X server and Wine see, for the failure's report.
e2e_focus_as() {
  local xid=$1 title=$2 click=${3:-} try
  for try in 1 2 3; do
    if [ "$try" = 3 ] && [ -n "$click" ]; then
      xdotool mousemove --window "$xid" $click click 1
    elif [ "$try" = 1 ]; then
      e2e_focus "$xid"
    else
      # Wine refuses a focus that comes while it cannot yet activate the window, and the X
      # server reports no new focus on a window that has it already: away, then back.
      e2e_focus "$(e2e_root_xid)"
      e2e_focus "$xid"
    fi
    if vt_wait 3 e2e_foreground_is "$title"; then
      [ "$try" = 1 ] || echo "note: Wine took the focus for '$title' at attempt $try"
      return 0
    fi
  done
  echo "note: no focus for '$title' (X window $xid): the X focus is on $(xdotool getwindowfocus \
    2>&1), Wine's foreground is '$(e2e_probe foreground)', its windows: $(e2e_probe toplevel |
    tr '\n' ' ')"
  return 1
}
e2e_root_xid() { xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p'; }
e2e_foreground_is() { [ "$(e2e_probe foreground)" = "$1" ]; }
e2e_trainer_has_x_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$TRAINER_XID" ]; }
# A click, the last resort, goes to the corner of its note, where a left click does nothing.
e2e_focus_trainer() { e2e_focus_as "$TRAINER_XID" "$E2E_CAPTION" "$(e2e_trainer_point 370 156)"; }

E2E_CAPTION=$(check_form_text caption)

# The key log the target should show for a code: its letters' virtual keys, e.g. "51 55".
e2e_code_keys() {
  local code=${1^^} i out=()
  for ((i = 0; i < ${#code}; i++)); do out+=("$(printf '%02X' "'${code:i:1}")"); done
  echo "${out[*]}"
}

# The decimal virtual keys of a code's letters, e.g. "81 85" for QU: for `e2e_probe pressed`.
e2e_code_vks() {
  local code=${1^^} i out=()
  for ((i = 0; i < ${#code}; i++)); do out+=("$(printf '%d' "'${code:i:1}")"); done
  echo "${out[*]}"
}

# True once a trainer that had something to say shows its message box; sets NOTICE to the
# probe's report of it: its title, icon and text, one a line, each after its name.
e2e_notice_shown() { NOTICE=$(e2e_probe notice) && [ -n "$NOTICE" ]; }
# e2e_notice_field NAME: that box's title, icon or text.
e2e_notice_field() { sed -n "s/^$1 //p" <<<"$NOTICE"; }

# Succeeds if COMMAND keeps succeeding for SECONDS: the check that something does not happen,
# made after a barrier has shown the input reached the trainer.
e2e_holds() {
  local seconds=$1
  shift
  # Microseconds: $SECONDS ticks whole seconds, so "1 s" could end at once.
  local deadline=$((${EPOCHREALTIME//[.,]/} + seconds * 1000000))
  while [ "${EPOCHREALTIME//[.,]/}" -lt $deadline ]; do
    "$@" || return 1
    sleep 0.2
  done
  "$@"
}

# Client point (X, Y) of the trainer in its X window's coordinates. Without a window manager
# Wine draws the frame itself, so the X window is the whole window, not the client area.
e2e_trainer_point() { echo $((CLIENT[0] - OUTER[0] + $1)) $((CLIENT[1] - OUTER[1] + $2)); }

# Waits until everything sent to the trainer's X window so far has reached its input queue:
# a middle-button press goes after it in the same X stream, and Wine records the press as
# soon as the trainer queues it. The trainer does nothing with the middle button.
e2e_trainer_barrier() {
  xdotool mousemove --window "$TRAINER_XID" $(e2e_trainer_point 370 156) mousedown 2
  vt_wait 5 e2e_vk_pressed 4
  local ok=$?
  xdotool mouseup 2
  vt_wait 5 e2e_vk_released 4
  return $ok
}
e2e_vk_pressed() { [ "$(e2e_probe pressed "$1")" = 1 ]; }
e2e_vk_released() { [ "$(e2e_probe pressed "$1")" = 0 ]; }

# The game (game.cpp) reports on its stdout every letter and top-row digit each way of reading
# the keyboard saw go down. drv_clear_game marks where a case starts; what came after is read.
E2E_GAME_OUT=$E2E_TMP/game.out
e2e_game_xid() { xdotool search --onlyvisible --name '^VT Game$' 2>/dev/null | head -1; }
e2e_game_ready() { grep -q '^ready' "$E2E_GAME_OUT" && [ -n "$(e2e_game_xid)" ]; }

# What went wrong in the game's set-up, for a setup failure's message.
e2e_game_errors() { grep '^error' "$E2E_GAME_OUT" | tr -d '\r' | tr '\n' ';'; }

# The letters WAY has seen go down since the mark, in order, e.g. QUILTBOX.
e2e_game_seen() {
  tail -n "+$((GAME_MARK + 1))" "$E2E_GAME_OUT" | tr -d '\r' |
    awk -v way="$1" '$1 == way && $2 ~ /^[A-Z]$/ { s = s $2 } END { print s }'
}
# True once WAY has seen KEY (a letter or a top-row digit) go down since the mark.
e2e_game_saw_key() {
  tail -n "+$((GAME_MARK + 1))" "$E2E_GAME_OUT" | tr -d '\r' | grep -qx "$1 $2"
}
e2e_game_seen_some() { [ -n "$(e2e_game_seen "$1")" ]; }
# True once the game's report has not grown for half a second.
e2e_game_quiet() {
  local before
  before=$(wc -l <"$E2E_GAME_OUT")
  sleep 0.5
  [ "$(wc -l <"$E2E_GAME_OUT")" = "$before" ]
}

# NumLock on, so keypad keys are digits; put back as it was at exit.
e2e_numlock_on() {
  xset q | grep -q 'Num Lock: *on' && return 0
  xdotool key Num_Lock
  E2E_NUMLOCK_WAS_OFF=1
  xset q | grep -q 'Num Lock: *on'
}


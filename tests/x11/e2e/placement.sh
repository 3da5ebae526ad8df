#!/usr/bin/env bash
# Where the window shows under real window managers, each on a display of its own: the window
# with its frame centred within 1 px on the monitor new windows go on (the primary one; with
# none marked, the one under the pointer), back in the same place when a second start shows it
# after a double-click hid it, active then and when shown behind another window, its hotkeys
# still typing, and a frame that offers neither resizing nor maximising.
# Openbox must be installed; xfwm4 and metacity are tried too where they are.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11

# The monitors given as NAME:WxH+X+Y:OUTPUT, a leading * marking the primary one, and the pointer
# at POINTER (x,y), on the display just started.
p_monitors() {
  local monitors=$1 pointer=$2 monitor name geometry output
  for monitor in $monitors; do
    IFS=: read -r name geometry output <<<"$monitor"
    # xrandr takes sizes in pixels/millimetres; the millimetres do not matter here.
    geometry=$(sed -E 's|^([0-9]+)x([0-9]+)|\1/300x\2/200|' <<<"$geometry")
    xrandr --setmonitor "$name" "$geometry" "$output" >/dev/null || return 1
  done
  xdotool mousemove "${pointer%,*}" "${pointer#*,}"
}

# A display of SIZE with those monitors and the pointer, and window manager WM running; sets
# DISPLAY.
p_desktop_up() {
  local size=$1 monitors=$2 pointer=$3 wm=$4
  x_desktop_up "$size" "$wm" p_monitors "$monitors" "$pointer"
}
trap 'x_desktop_down; x_cleanup' EXIT

# The trainer's window itself: "x y width height" on the screen.
p_client() {
  xwininfo -id "$TRAINER_XID" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { if (w) print x, y, w, h }'
}
# Its frame, from the window's place and the frame extents its window manager reports; sets
# FRAME to "x y width height". Fails while the window manager has not framed it (no title bar).
p_frame() {
  local l r t b x y w h
  read -r l r t b < <(xprop -id "$TRAINER_XID" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/.*= //p' | tr -d ,)
  read -r x y w h < <(p_client)
  [ -n "${b:-}" ] && [ -n "${h:-}" ] && [ "$t" -gt 0 ] || return 1
  FRAME="$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
# True once the frame is centred on the monitor "x y width height" within 1 px; sets FRAME.
p_frame_centred_on() {
  local mx my mw mh fx fy fw fh dx dy
  read -r mx my mw mh <<<"$1"
  p_frame || return 1
  read -r fx fy fw fh <<<"$FRAME"
  dx=$((fx - (mx + (mw - fw) / 2)))
  dy=$((fy - (my + (mh - fh) / 2)))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ]
}
p_viewable() { [ "$(x_map_state "$TRAINER_XID")" = IsViewable ]; }

p_target_in_corner() {
  [ "$(xwininfo -id "$TARGET_XID" 2>/dev/null | awk '/Absolute upper-left X/ { print ($4 < 100) }')" = 1 ]
}
p_target_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$TARGET_XID" ]; }
p_trainer_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$TRAINER_XID" ]; }

# Hidden by a double-click, then shown by a second start while another window is open: where it
# was before, to the pixel, and the active window.
check_shown_again_in_place() {
  local what=$1 before after
  if ! drv_start_target; then
    check_fail "$what: setup: the target window did not show"
    return
  fi
  # Out of the trainer's way, where a click reaches it: some managers open it in the middle too.
  xdotool windowmove "$TARGET_XID" 0 0
  if ! vt_wait 5 p_target_in_corner; then
    check_fail "$what: setup: the target did not move to the top-left corner"
    return
  fi
  before=$(p_client)
  xdotool mousemove --window "$TRAINER_XID" 10 50 click --repeat 2 --delay 50 1
  if ! vt_wait 10 x_trainer_unmapped; then
    check_fail "$what: setup: a double-click did not hide the window"
    return
  fi
  "$VT_TRAINER" </dev/null >/dev/null 2>&1
  vt_wait 10 p_viewable && sleep 0.5
  after=$(p_client)
  [ -n "$after" ] && [ "$after" = "$before" ] &&
    check_pass "$what: shown again by a second start, in the same place" ||
    check_fail "$what: at '$before' before it was hidden, at '$after' when shown again"
  vt_wait 5 p_trainer_active && check_pass "$what: and it is the active window" ||
    check_fail "$what: the active window is $(xdotool getactivewindow 2>/dev/null), not the trainer"

  # Shown but behind the target, clicked as a user would: a second start brings it to the front.
  xdotool mousemove --window "$TARGET_XID" 5 5 click 1
  if ! vt_wait 5 eval '! p_trainer_active'; then
    check_fail "$what: setup: the target did not become the active window"
    return
  fi
  "$VT_TRAINER" </dev/null >/dev/null 2>&1
  vt_wait 5 p_trainer_active &&
    check_pass "$what: behind another window, a second start makes it the active window" ||
    check_fail "$what: behind another window, a second start left $(xdotool getactivewindow) active"

  # The running trainer's hotkeys still type, into the target clicked active again.
  xdotool mousemove --window "$TARGET_XID" 5 5 click 1
  drv_clear_target
  if vt_wait 5 p_target_active && xdotool key 6 && drv_wait_typed tornado; then
    check_pass "$what: after the second starts, hotkey 6 types into the active window"
  else
    check_fail "$what: after the second starts, hotkey 6 typed '${TYPED:-}', want 'tornado'"
  fi
}

# Resizing and maximising are refused; openbox keeps its minimise button whatever a window asks.
check_frame_functions() {
  local what=$1 wm=$2 actions refused=(RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT) action bad=()
  actions=$(xprop -id "$TRAINER_XID" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
  [ "$wm" = openbox ] || refused+=(MINIMIZE)
  for action in "${refused[@]}"; do
    grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" && bad+=("$action")
  done
  grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || bad+=("no CLOSE")
  [ ${#bad[@]} = 0 ] && check_pass "$what: the frame offers closing, not ${refused[*],,}" ||
    check_fail "$what: frame actions wrong (${bad[*]}): $actions"
}

# SCREEN | MONITORS | POINTER | CENTRED ON (x y width height) | WINDOW MANAGERS | WHAT
# Xvfb has one output; the second monitor is marked out within the screen with none. xfwm4
# knows only monitors that have an output, so it takes no part where the window belongs on one.
CASES="1024x768 | -                                     | 10,10    | 0 0 1024 768  | all | one monitor
1600x768 | L:800x768+0+0:none *R:800x768+800+0:screen   | 300,300  | 800 0 800 768 | all | two monitors, the right one primary, the pointer on the left one
1600x768 | L:800x768+0+0:none R:800x768+800+0:screen    | 1200,300 | 800 0 800 768 | all | two monitors, none primary, the pointer on the right one
1600x768 | L:800x768+0+0:none R:800x768+800+0:screen    | 300,300  | 0 0 800 768   | openbox metacity | two monitors, none primary, the pointer on the left one"

if ! command -v openbox >/dev/null; then
  check_fail "setup: openbox is not installed"
  check_finish
fi
for wm in openbox xfwm4 metacity; do
  if ! command -v "$wm" >/dev/null; then
    echo "note: $wm is not installed here: not tried"
    continue
  fi
  while IFS='|' read -r size monitors pointer centre wms what; do
    size=$(echo $size) monitors=$(echo $monitors) pointer=$(echo $pointer)
    centre=$(echo $centre) wms=" $(echo $wms) " what="$wm, $(echo $what)"
    [ "$wms" = " all " ] || [[ "$wms" == *" $wm "* ]] || continue
    [ "$monitors" = - ] && monitors=
    if ! p_desktop_up "$size" "$monitors" "$pointer" "$wm"; then
      check_fail "$what: setup: the display or the window manager did not start"
      x_desktop_down
      continue
    fi
    if ! drv_start_trainer; then
      check_fail "$what: setup: the trainer's window did not show"
      x_desktop_down
      continue
    fi
    FRAME=
    if vt_wait 10 p_frame_centred_on "$centre"; then
      check_pass "$what: the frame ($FRAME) is centred on $centre"
    else
      check_fail "$what: the frame is at '${FRAME:-none}', want it centred on $centre"
    fi
    if [ -z "$monitors" ]; then
      check_frame_functions "$what" "$wm"
      check_shown_again_in_place "$what"
    fi
    x_desktop_down
  done <<<"$CASES"
done
check_finish

#!/usr/bin/env bash
# Builds the trainer and runs it: run.sh [--wine] [TRAINER OPTIONS...], e.g. run.sh --pace=40
# With DISPLAY set it runs on that display until it is closed: the native Linux build, or with
# --wine the Windows build under Wine; the other arguments go to the trainer. Without a display
# it shows what the Windows build does: on a private virtual display with a window manager it
# presses every hotkey into Wine's notepad, prints what arrived, saves a screenshot, closes the
# trainer with Esc and prints its exit code. It needs nothing but the trainer, Wine and the
# packages lib.sh installs.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$VT_ROOT"

wine=
if [ "${1:-}" = --wine ]; then
  wine=1
  shift
fi

if [ -n "${DISPLAY:-}" ] && [ -z "$wine" ]; then
  # A desktop needs only the native build's packages: no Windows tool chain, no Wine.
  vt_install_deps native
  # An optimised, stripped build without the tests: the program as a user runs it.
  vt_build native-release >/dev/null
  exec "$VT_ROOT/build/native-release/vantrope-trainer" "$@"
fi

vt_install_deps wine
VT_WINE_BITS=$(vt_wine_bits)
preset=win$VT_WINE_BITS
vt_build win32 >/dev/null
[ "$preset" = win32 ] || vt_build "$preset" >/dev/null
build=$VT_ROOT/build/$preset
trainer=$build/vantrope-trainer.exe
[ "$preset" = win32 ] || vt_log "this kernel runs only 64-bit code: running the 64-bit build of the same sources"

if [ -n "${DISPLAY:-}" ]; then
  # A prefix of its own, left as Wine sets it up, so a desktop's window manager frames the window.
  export WINEPREFIX=$build/user-prefix
  LC_ALL=${LC_ALL:-zh_CN.UTF-8} vt_wine "$trainer" "$@"
  exit $?
fi

# ---- The demo: a private display and a prefix of its own; its clean-up ends what it started ----

# Starts a Windows program in the background; sets SPAWNED_PID. The subshell execs the Wine
# loader, so the id is the Windows process itself: killing it ends the program, and `wait`
# gives the program's exit code.
spawn() {
  (exec "$VT_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$@") \
    </dev/null >/dev/null 2>&1 &
  SPAWNED_PID=$!
  vt_track "$SPAWNED_PID"
}

demo_reg() { vt_wine reg "$@" /f </dev/null >/dev/null 2>&1 || true; }

# The prefix as on a desktop: vt_wine_up's settings for the tests' displays without a window
# manager, and the virtual desktop of an older demo, are taken out again, so the manager frames
# and activates the windows.
demo_prefix_settings() {
  local x11='HKCU\Software\Wine\X11 Driver'
  local fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  demo_reg delete "$x11" /v Managed
  demo_reg delete "$x11" /v UseTakeFocus
  demo_reg delete 'HKCU\Software\Wine\Explorer' /v Desktop
  # A caret that stays on: notepad's window then looks the same until something is typed.
  demo_reg add 'HKCU\Control Panel\Desktop' /v CursorBlinkRate /d -1
  # A Ming-style CJK font with SimSun's one-em line height stands in for the key list's face.
  demo_reg add "$fonts" /v '宋体' /d 'AR PL UMing CN'
  demo_reg add "$fonts" /v SimSun /d 'AR PL UMing CN'
}

# The shown X window of a program: Wine names its windows' class after the program's file.
window_of() { xdotool search --onlyvisible --class "^$1\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_of "$1")" ]; }

# The left, right, top and bottom widths of the frame the manager put around window XID.
frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,
}
framed() { [ -n "$(frame_extents "$1")" ]; }

# The window XID with its frame and MARGIN pixels around, as a crop geometry (WxH+X+Y).
frame_crop() {
  local xid=$1 margin=$2 x y w h left right top bottom
  read -r x y w h < <(xwininfo -id "$xid" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  read -r left right top bottom < <(frame_extents "$xid") || true
  printf '%dx%d%+d%+d\n' $((w + ${left:-0} + ${right:-0} + 2 * margin)) \
    $((h + ${top:-0} + ${bottom:-0} + 2 * margin)) $((x - ${left:-0} - margin)) \
    $((y - ${top:-0} - margin))
}

# xdotool's --sync waits for the window manager, which must not hang the demo.
xdo_sync() { timeout 5 xdotool "$@" >/dev/null 2>&1; }

# Top left, and small enough to leave the trainer's window in the middle of the screen in view.
place_notepad() {
  local left right top bottom
  vt_wait 10 framed "$NOTEPAD" || true
  read -r left right top bottom < <(frame_extents "$NOTEPAD") || true
  xdo_sync windowsize --sync "$NOTEPAD" 460 200 || true
  xdo_sync windowmove --sync "$NOTEPAD" "${left:-0}" "${top:-0}" || true
}

# Notepad's window as a checksum of its pixels: it changes only when the text or the caret's
# place does, the caret not blinking in this prefix.
notepad_look() {
  local sum
  sum=$(import -silent -window "$NOTEPAD" rgb:- 2>/dev/null | md5sum) && echo "$sum"
}
# True once notepad looks different from LOOK, and the same again half a second later.
looks_new() { vt_settled notepad_look && [ "$SETTLED" != "$1" ]; }

# Presses KEY and waits until what it typed is in notepad's window. Only then is the next key
# sent: a Ctrl held down while the trainer still types would turn its letters into shortcuts.
press() {
  local before
  before=$(notepad_look)
  xdotool key "$1"
  vt_wait 10 looks_new "$before"
}

# The file as notepad saved it, without the byte-order mark and the CRs it may write.
saved_text() { sed '1s/^\xEF\xBB\xBF//' "$DEMO_FILE" | tr -d '\r'; }
saved_anew() { vt_settled saved_text && [ "$SETTLED" != "$1" ]; }

# Prints KEY and what notepad's last save added to the text saved before it; sets SAVED.
print_added() {
  local key=$1 previous=$SAVED added
  vt_wait 10 saved_anew "$previous" && SAVED=$SETTLED
  added=${SAVED#"$previous"}
  # Without the Returns pressed since: one each, or more after a key that typed nothing.
  while [[ $added == $'\n'* ]]; do added=${added#$'\n'}; done
  printf '%-4s %s\n' "$key" "$added"
}

# Esc in the trainer's window closes it; a press that went elsewhere while the manager was
# still moving the focus is harmless (notepad ignores Esc), so it is pressed again.
close_trainer() {
  local try
  for try in 1 2 3; do
    xdo_sync windowactivate --sync "$TRAINER" || true
    xdotool key Escape
    vt_wait_exit "$TRAINER_PID" 5 && return 0
  done
  return 1
}

trap 'vt_end_all; vt_wine_down; vt_stop_xvfb' EXIT
vt_start_xvfb
# A window manager frames the windows for the screenshot and activates the one asked for.
wm_started=0
vt_start_wm openbox || wm_started=1
vt_track "$VT_WM_PID"
[ "$wm_started" = 0 ] || { vt_log "the window manager did not start"; exit 1; }
vt_wine_up "$build/demo-prefix"
demo_prefix_settings
export LC_ALL=zh_CN.UTF-8  # Wine then finds a CJK font for the other labels' texts

spawn "$trainer" "$@"
TRAINER_PID=$SPAWNED_PID
vt_wait 30 has_window vantrope-trainer.exe ||
  { vt_log "the trainer did not show its window"; exit 1; }
TRAINER=$(window_of vantrope-trainer.exe)

# Notepad saves an existing file without asking where: the text typed into it can be read back.
DEMO_FILE=$WINEPREFIX/drive_c/demo.txt
: >"$DEMO_FILE"
spawn notepad 'C:\demo.txt'
vt_wait 30 has_window notepad.exe || { vt_log "notepad did not show its window"; exit 1; }
NOTEPAD=$(window_of notepad.exe)
place_notepad
xdo_sync windowactivate --sync "$NOTEPAD" || true
xdotool mousemove --window "$NOTEPAD" 200 100 click 1  # into its edit area, as a user would

printf '\nkey  typed into the focused window (Wine notepad)\n'
SAVED=
for key in 1 2 3 4 5 6 7 8 9; do
  press "$key" || true
  # Saved as it is, then a new line for the next code: notepad saves before it takes the Return.
  xdotool key ctrl+s Return
  print_added "$key"
done

mkdir -p "$VT_ROOT/build/demo"
shot=$VT_ROOT/build/demo/screenshot.png
import -display "$DISPLAY" -window root "$shot"
convert "$shot" -crop "$(frame_crop "$TRAINER" 20)" +repage "$VT_ROOT/build/demo/trainer.png"
printf '\nscreenshot: %s\n' "$VT_ROOT/build/demo/trainer.png"

if close_trainer; then
  printf 'trainer closed with Esc; exit code %s\n' "$EXIT_CODE"
else
  printf 'the trainer did not close on Esc\n'
  exit 1
fi

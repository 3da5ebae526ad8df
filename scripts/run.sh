#!/usr/bin/env bash
# Builds the trainer and runs it: run.sh [--wine] [TRAINER OPTIONS...], e.g. run.sh --pace=40
# With DISPLAY set it runs on that display until it is closed: the native Linux build, or with
# --wine the Windows build under Wine; the other arguments go to the trainer. Without a display it shows what the Windows build does:
# on a private virtual display it presses every hotkey into a target window, prints what
# arrived, saves a screenshot, closes the trainer with Esc and prints its exit code.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$VT_ROOT"
vt_install_deps

wine=
if [ "${1:-}" = --wine ]; then
  wine=1
  shift
fi

if [ -n "${DISPLAY:-}" ] && [ -z "$wine" ]; then
  # An optimised, stripped build without the tests: the program as a user runs it.
  cmake --preset native-release >/dev/null && cmake --build --preset native-release >/dev/null
  exec "$VT_ROOT/build/native-release/vantrope-trainer" "$@"
fi

VT_WINE_BITS=$(vt_wine_bits)
preset=win$VT_WINE_BITS
cmake --preset win32 >/dev/null && cmake --build --preset win32 >/dev/null
[ "$preset" = win32 ] || { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" >/dev/null; }
build=$VT_ROOT/build/$preset
trainer=$build/vantrope-trainer.exe
[ "$preset" = win32 ] || vt_log "this kernel runs only 64-bit code: running the 64-bit build of the same sources"

if [ -n "${DISPLAY:-}" ]; then
  # A prefix of its own, left as Wine sets it up, so a desktop's window manager frames the window.
  export WINEPREFIX=$build/user-prefix
  LC_ALL=${LC_ALL:-zh_CN.UTF-8} vt_wine "$trainer" "$@"
  exit $?
fi

trap vt_wine_down EXIT
vt_start_xvfb
vt_wine_up "$build/demo-prefix"
# A Wine virtual desktop: Wine draws the caption and frame itself, as a desktop would.
vt_wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
vt_wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f </dev/null >/dev/null 2>&1
# A Ming-style CJK font with SimSun's one-em line height stands in for the key list's face.
vt_wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v '宋体' /d 'AR PL UMing CN' /f </dev/null >/dev/null 2>&1
vt_wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v SimSun /d 'AR PL UMing CN' /f </dev/null >/dev/null 2>&1
export LC_ALL=zh_CN.UTF-8  # Wine then finds a CJK font for the other labels' texts
probe() { vt_wine "$build/tests/e2e_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
wait_for() {
  local i
  for i in $(seq 150); do "$@" && return 0; sleep 0.2; done
  return 1
}
has_trainer() { probe window | grep -q '^visible 1'; }
has_target() { probe text >/dev/null; }

vt_wine "$trainer" "$@" </dev/null >/dev/null 2>&1 &
trainer_pid=$!
wait_for has_trainer || { vt_log "the trainer did not show its window"; exit 1; }
vt_wine "$build/tests/e2e_target.exe" </dev/null >/dev/null 2>&1 &
wait_for has_target || { vt_log "the target window did not appear"; exit 1; }
sleep 1
xdotool mousemove 150 120 click 1  # into the target's edit control (top-left of the desktop)

typed_settles() {
  local a b
  a=$(probe text)
  sleep 0.4
  b=$(probe text)
  [ -n "$b" ] && [ "$a" = "$b" ]
}
printf '\nkey  typed into the focused window\n'
for key in 1 2 3 4 5 6 7 8 9; do
  probe clear
  xdotool key "$key"
  wait_for typed_settles || true
  printf '%-4s %s\n' "$key" "$(probe text)"
done

mkdir -p "$VT_ROOT/build/demo"
shot=$VT_ROOT/build/demo/screenshot.png
import -display "$DISPLAY" -window root "$shot"
# The trainer's window with a margin; its outer rectangle sits centred on the 1024x768 screen.
convert "$shot" -crop 420x224+302+272 +repage "$VT_ROOT/build/demo/trainer.png"
printf '\nscreenshot: %s\n' "$VT_ROOT/build/demo/trainer.png"

# Esc in the trainer's window closes it.
xdotool mousemove 500 460 click 1
xdotool key Escape
for i in $(seq 100); do kill -0 "$trainer_pid" 2>/dev/null || break; sleep 0.1; done
code=0
wait "$trainer_pid" || code=$?
printf 'trainer closed with Esc; exit code %s\n' "$code"

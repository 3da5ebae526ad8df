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
# The end-to-end tests' own ways of starting programs, probing and waiting, with the demo's
# programs; its clean-up ends what it started before the display and Wine go down.
export VT_TRAINER=$trainer VT_TARGET=$build/tests/e2e_target.exe VT_PROBE=$build/tests/e2e_probe.exe
export VT_WINE_BITS
source "$VT_ROOT/tests/e2e/e2e_lib.sh"
trap 'e2e_cleanup; vt_wine_down' EXIT
# Inside Wine's virtual desktop the windows are not X windows of their own: ask Wine instead.
has_target() { e2e_probe text >/dev/null; }

e2e_spawn /dev/null "$VT_TRAINER" "$@"
TRAINER_PID=$SPAWNED_PID
vt_wait 30 e2e_trainer_visible || { vt_log "the trainer did not show its window"; exit 1; }
e2e_spawn /dev/null "$VT_TARGET"
vt_wait 30 has_target || { vt_log "the target window did not appear"; exit 1; }
sleep 1
xdotool mousemove 150 120 click 1  # into the target's edit control (top-left of the desktop)

printf '\nkey  typed into the focused window\n'
for key in 1 2 3 4 5 6 7 8 9; do
  e2e_clear_target
  xdotool key "$key"
  vt_wait 30 e2e_text_settled || true
  printf '%-4s %s\n' "$key" "$(e2e_probe text)"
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
e2e_wait_trainer_exit 10 || true
printf 'trainer closed with Esc; exit code %s\n' "$EXIT_CODE"

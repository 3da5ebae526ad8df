#!/usr/bin/env bash
# The native program without a display: it fails at once with -1 and one line on stderr that
# says why. Hiding the window with a double-click, Esc and a close request are the shared
# suite's (tests/e2e/shared/window.sh), for both builds.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11

# No display to open: one line on stderr that says why, nothing else, status 255 (-1). A
# display that is named but not there, and none named at all.
n=149
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
while IFS='|' read -r case env reason; do
  env $env "$VT_TRAINER" </dev/null >"$X_TMP/nodisplay.out" 2>"$X_TMP/nodisplay.err"
  status=$?
  if [ "$status" = 255 ] && [ "$(wc -l <"$X_TMP/nodisplay.err")" = 1 ] &&
    [ ! -s "$X_TMP/nodisplay.out" ] && grep -qF -- "$reason" "$X_TMP/nodisplay.err"; then
    check_pass "$case: '$(cat "$X_TMP/nodisplay.err")', status 255"
  else
    check_fail "$case: status $status, stderr '$(cat "$X_TMP/nodisplay.err")', not saying '$reason'"
  fi
done <<EOF
DISPLAY names no server|DISPLAY=:$n|cannot open the X display ":$n" that DISPLAY names
DISPLAY unset|-u DISPLAY|DISPLAY is not set
DISPLAY empty|DISPLAY=|DISPLAY is not set
EOF

check_finish

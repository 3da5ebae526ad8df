#!/usr/bin/env bash
# Runs one Windows executable under Wine: wine-run.sh BITS PREFIX EXE [ARGS...]
# Used as CMake's cross-compiling emulator, so CTest runs the test executables through it.
set -eu
bits=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run: DISPLAY is not set; run the tests through scripts/test.sh, which starts Xvfb" >&2
  exit 2
fi
if [ "$bits" = 32 ]; then
  export WINEARCH=win32
  exec /usr/lib/wine/wine "$@"
fi
# Call the 64-bit loader directly: the wine launcher prefers the 32-bit one whenever it is installed.
export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64
exec /usr/lib/wine/wine64 "$@"

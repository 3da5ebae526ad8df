#!/usr/bin/env bash
# Runs every test: the portable code natively (plain, then with the X11 backend and program
# under AddressSanitizer and UBSan), and beside those the Windows build's runtime and
# end-to-end tests under Wine, each set in a private Xvfb of its own.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
cd "$VT_ROOT"
vt_install_deps || exit 1

failed=()
# Each step says how long it took, so the slow ones are plain in any run's log.
step() {
  local name=$1 start=$SECONDS
  shift
  "$@" || failed+=("$name")
  vt_log "$name: $((SECONDS - start)) s"
}

# A step that runs beside the others, at the lowest priority: it takes the processor only while
# the tests in front wait on windows and keys, which is most of their time. Its output is kept
# and shown when it is waited for. background NAME COMMAND...; sets BACKGROUND_PID. alongside
# is the same at the usual priority, for tests of their own that must not be starved.
background() { beside 19 "$@"; }
alongside() { beside 0 "$@"; }
beside() {
  local niceness=$1 name=$2 log=$VT_TEST_LOGS/$2.log
  shift 2
  (
    [ "$niceness" = 0 ] || renice -n "$niceness" -p "$BASHPID" >/dev/null
    start=$SECONDS
    "$@"
    status=$?
    vt_log "$name (beside the other tests): $((SECONDS - start)) s"
    exit $status
  ) >"$log" 2>&1 &
  BACKGROUND_PID=$!
}
# finish NAME PID: waits for a background step and shows its output.
finish() {
  wait "$2" || failed+=("$1")
  cat "$VT_TEST_LOGS/$1.log"
}
VT_TEST_LOGS=$(mktemp -d)
trap 'vt_wine_down; vt_stop_xvfb; rm -rf "$VT_TEST_LOGS"' EXIT
# A private display for the Wine suites; the native suites and the release check start their
# own.
vt_start_xvfb || failed+=("virtual display")

# The product is the 32-bit build. Where this kernel runs only 64-bit code, the same sources
# built for 64-bit Windows are what runs under Wine. Both build while the native tests run.
VT_WINE_BITS=$(vt_wine_bits)
export VT_WINE_BITS
wine_preset=win$VT_WINE_BITS
# The release check, started first, compares with them once this file says they are built.
VT_BUILDS_READY=$VT_TEST_LOGS/windows-builds
windows_builds() {
  local built=ok
  vt_build win32 && { [ "$wine_preset" = win32 ] || vt_build "$wine_preset"; } || built=failed
  echo "$built" >"$VT_BUILDS_READY"
  [ "$built" = ok ]
}

# The release packages: two clean builds compared, then inspected, installed and run, on a
# display and in a Wine prefix of the check's own, beside everything else from the start: it is
# the longest step.
background release env -u DISPLAY -u WINEPREFIX VT_BUILDS_READY="$VT_BUILDS_READY" \
  bash tests/release/check.sh
release_pid=$BACKGROUND_PID

# The native program, then the Windows builds and their suites under Wine in front. Beside
# them, on a display of their own: the portable logic plain and its readers under the fuzzer;
# then everything native under the sanitizers, built at the lowest priority: the unit tests
# again, the X11 backend and the native program end to end (a run there also finds memory
# errors a plain run would not). Both sets of end-to-end suites spend most of their time
# waiting on windows and keys.
step "native build" vt_build native --target unit_tests vantrope-trainer
native_suites() {
  local status=0 start=$SECONDS
  ctest --preset native -L "unit|fuzz" || status=1
  vt_log "native tests: $((SECONDS - start)) s"
  start=$SECONDS
  (renice -n 19 -p "$BASHPID" >/dev/null && vt_build native-asan) || return 1
  vt_log "native-asan build: $((SECONDS - start)) s"
  start=$SECONDS
  vt_start_xvfb || return 1
  ctest --preset native-asan || status=1
  vt_stop_xvfb
  vt_log "native-asan tests: $((SECONDS - start)) s"
  return $status
}
alongside "native suites" native_suites
native_suites_pid=$BACKGROUND_PID
step "windows builds" windows_builds

if [ -n "${DISPLAY:-}" ] && vt_wine_up "$VT_ROOT/build/$wine_preset/wineprefix"; then
  # A resident Wine program keeps Wine's desktop process from starting and stopping per test.
  vt_wine "build/$wine_preset/tests/e2e_probe.exe" idle </dev/null >/dev/null 2>&1 &
  [ "$wine_preset" = win32 ] || step "win32 product" ctest --preset win32 -L product
  # The native program beside the Windows test game, as a Linux player runs them.
  export VT_NATIVE_TRAINER=$VT_ROOT/build/native/vantrope-trainer
  step "$wine_preset tests" ctest --preset "$wine_preset"
else
  failed+=("virtual display or Wine prefix")
fi
finish "native suites" "$native_suites_pid"
finish release "$release_pid"

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all test suites passed"

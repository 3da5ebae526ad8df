#!/usr/bin/env bash
# Runs every test: the portable code natively (plain, then with the X11 backend and program
# under AddressSanitizer and UBSan), then the Windows build's runtime and end-to-end tests under
# Wine in a private Xvfb.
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
build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" "$@"
}

trap vt_wine_down EXIT
# One private display for everything: the native X11 build's tests use it too.
vt_start_xvfb || failed+=("virtual display")

# The portable logic plain, and its readers under the fuzzer; then everything native under the
# sanitizers: the unit tests again, the X11 backend and the native program end to end (a run
# there also finds memory errors a plain run would not).
step "native build" build native --target unit_tests && step "native tests" ctest --preset native -L "unit|fuzz"
step "native-asan build" build native-asan && step "native-asan tests" ctest --preset native-asan

# The product is the 32-bit build. Where this kernel runs only 64-bit code, the same sources
# built for 64-bit Windows are what runs under Wine.
VT_WINE_BITS=$(vt_wine_bits)
export VT_WINE_BITS
step "win32 build" build win32
wine_preset=win$VT_WINE_BITS
[ "$wine_preset" = win32 ] || step "$wine_preset build" build "$wine_preset"

if [ -n "${DISPLAY:-}" ] && vt_wine_up "$VT_ROOT/build/$wine_preset/wineprefix"; then
  # A resident Wine program keeps Wine's desktop process from starting and stopping per test.
  vt_wine "build/$wine_preset/tests/e2e_probe.exe" idle </dev/null >/dev/null 2>&1 &
  [ "$wine_preset" = win32 ] || step "win32 product" ctest --preset win32 -L product
  step "$wine_preset tests" ctest --preset "$wine_preset"
else
  failed+=("virtual display or Wine prefix")
fi

# The release packages: two clean builds compared, then inspected, installed and run.
step "release" bash tests/release/check.sh

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all test suites passed"

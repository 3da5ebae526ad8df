# Helpers for the end-to-end scripts: start the trainer and the target under Wine, wait for
# conditions with deadlines, and clean up whatever was started. Source it.
# Expects VT_TRAINER, VT_TARGET, VT_PROBE, VT_WINE_BITS, WINEPREFIX and DISPLAY.

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_PIDS=()
E2E_FAILS=0

e2e_wine() { "$E2E_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$@"; }
e2e_probe() { e2e_wine "$VT_PROBE" "$@" 2>/dev/null | tr -d '\r'; }

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap e2e_cleanup EXIT

# Polls COMMAND until it succeeds or SECONDS pass.
e2e_wait() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

e2e_fail() {
  echo "FAIL: $*"
  E2E_FAILS=$((E2E_FAILS + 1))
}

e2e_pass() { echo "ok: $*"; }

# The X window of the trainer's client area (its name is the caption).
e2e_trainer_xid() { xdotool search --onlyvisible --name '^Vantrope' 2>/dev/null | head -1; }
e2e_target_xid() { xdotool search --onlyvisible --name '^VT Target$' 2>/dev/null | head -1; }

# Starts the trainer and waits for its window; sets TRAINER_PID.
e2e_start_trainer() {
  e2e_wine "$VT_TRAINER" </dev/null >/dev/null 2>&1 &
  TRAINER_PID=$!
  E2E_PIDS+=("$TRAINER_PID")
  e2e_wait 30 e2e_has_trainer_window
}
e2e_has_trainer_window() { [ -n "$(e2e_trainer_xid)" ]; }

# Waits up to SECONDS for the trainer process to end; sets EXIT_CODE (124: still running).
e2e_wait_trainer_exit() {
  local deadline=$((SECONDS + ${1:-15}))
  EXIT_CODE=124
  while kill -0 "$TRAINER_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
  EXIT_CODE=0
  wait "$TRAINER_PID" || EXIT_CODE=$?
}

e2e_focus() { xdotool windowfocus --sync "$1" 2>/dev/null; }

e2e_finish() {
  if [ "$E2E_FAILS" -gt 0 ]; then
    echo "$E2E_FAILS check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

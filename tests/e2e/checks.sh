# What every end-to-end script needs, for both builds: waiting on a condition with a deadline,
# counting checks that pass or fail, and the processes a script started, ended whatever
# happens. Source it.

CHECK_FAILS=0

# Polls COMMAND until it succeeds or SECONDS pass.
check_wait() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

check_fail() {
  echo "FAIL: $*"
  CHECK_FAILS=$((CHECK_FAILS + 1))
}

check_pass() { echo "ok: $*"; }

# Ends the script: exit 1 if any check failed.
check_finish() {
  if [ "$CHECK_FAILS" -gt 0 ]; then
    echo "$CHECK_FAILS check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# ---- The processes a script starts: tracked, so that its clean-up ends every one ----
CHECK_PIDS=()
check_track() { CHECK_PIDS+=("$@"); }

# Drops a process that has been waited for: its id may be reused.
check_forget() {
  local pid kept=()
  for pid in "${CHECK_PIDS[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  CHECK_PIDS=("${kept[@]}")
}

# Ends every tracked process and waits for it.
check_end_all() {
  local pid
  for pid in "${CHECK_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${CHECK_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  CHECK_PIDS=()
}

# Ends PID if it still runs and waits until it is gone.
check_stop() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  check_forget "$1"
}

# Waits up to SECONDS for PID (a child of this shell) to end; sets EXIT_CODE, 124 while it
# still runs.
check_wait_exit() {
  local pid=$1 deadline=$((SECONDS + $2))
  EXIT_CODE=124
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
  EXIT_CODE=0
  wait "$pid" || EXIT_CODE=$?
  check_forget "$pid"
}

# True once COMMAND prints something, and the same again half a second later: what a window
# shows has stopped changing. Sets SETTLED to it.
check_settled() {
  local before
  before=$("$@")
  sleep 0.5
  SETTLED=$("$@")
  [ -n "$SETTLED" ] && [ "$SETTLED" = "$before" ]
}

# What every end-to-end script needs, for both builds: waiting on a condition with a deadline,
# and counting checks that pass or fail. Source it.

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

#!/usr/bin/env bash
# Hotkeys pressed in quick succession, as macro keys and scripts press them: 0 to 2 ms apart,
# each tapped or held across the next. At the default pace every press types its whole code, in
# the order of the presses; at --pace=20 the first press's code comes whole and the presses
# made while it is typed are dropped. Either way no code is cut up, no digit gets through to the
# focused window, and no key is left down.
source "$(dirname "$0")/../../e2e/shared/driver.sh" x11
source "$(dirname "$0")/../../e2e/shared/typed_checks.sh"

drv_start_target || { check_fail "setup: the target window did not show"; check_finish; }

HOTKEYS=$(dirname "$0")/../../e2e/hotkeys.txt
code_of() { awk -v key="$1" '$1 == key { print tolower($2) }' "$HOTKEYS"; }

# LABEL WHOSE GAP_MS HOLD_MS KEY...: presses the keys GAP_MS apart, each held HOLD_MS, and checks
# that the codes of WHOSE presses ("every" key's, or the "first" key's only) arrive and nothing
# else does, and that no key is left down. PACE is the pace the trainer was started with.
PACE=0
check_burst() {
  local label=$1 whose=$2 gap=$3 hold=$4 want="" key
  shift 4
  if [ "$whose" = first ]; then
    want=$(code_of "$1")
  else
    for key in "$@"; do want+=$(code_of "$key"); done
  fi
  local name="$label: keys $* ${gap} ms apart, held ${hold} ms"
  if ! drv_clear_target || ! drv_focus_target; then
    check_fail "$name: setup: could not focus the target"
    return
  fi
  "$VT_HELPER" burst "$gap" "$hold" "$@"
  if drv_wait_typed "$want" "$PACE"; then
    check_pass "$name: '$want'"
  else
    check_fail "$name: got '$TYPED', want '$want'"
  fi
  check_no_key_down "$name"
}

if drv_start_trainer; then
  # GAP_MS HOLD_MS KEY..., each burst twice: what goes wrong goes wrong with some of the timings
  # the server happens on.
  for _ in 1 2; do
    while read -ra burst; do
      check_burst "default pace" every "${burst[@]}"
    done <<'EOF_BURSTS'
0 0 2 3
1 1 2 3
2 1 3 4 5
1 5 9 1
2 30 2 3 4
0 30 8 6
2 2 5 5
1 1 6 2 9
EOF_BURSTS
  done
  drv_stop_trainer
else
  check_fail "default pace: setup: the trainer's window did not show"
fi

PACE=20
if drv_start_trainer --pace=$PACE; then
  while read -ra burst; do
    check_burst "--pace=20" first "${burst[@]}"
  done <<'EOF_BURSTS'
0 0 2 3
1 1 2 3
2 1 3 4 5
2 30 5 6
EOF_BURSTS
  drv_stop_trainer
else
  check_fail "--pace=20: setup: the trainer's window did not show"
fi

check_finish

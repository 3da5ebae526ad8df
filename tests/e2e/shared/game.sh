#!/usr/bin/env bash
# What a game sees of a code, the same on every system: key 3 (quiltbox) pressed with the game
# in front. Every way the game reads key presses as events sees exactly the code, at the
# default pace and at --pace=20. The ways that look at the keyboard's state once a frame can
# only see a key that is down when a frame looks: at the default pace what they catch of the
# burst is only noted; at --pace=20 each sees the whole code, never a key that was not typed
# nor out of order, a part of it only where the system explains the miss (a frame that came
# late, a cached key state), and then once more. No key is left down afterwards.
# Usage: game.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"
source "$(dirname "$0")/game_checks.sh"
source "$(dirname "$0")/typed_checks.sh"

if ! drv_start_game; then
  check_fail "setup: the game did not show its window"
  check_finish
fi

# NAME | the trainer's options | its pace | tries
while IFS='|' read -r name args pace tries; do
  if ! drv_start_trainer $args; then
    check_fail "$name: setup: the trainer did not show its window"
    continue
  fi
  check_game_sees "$name" quiltbox "$pace" "$tries" drv_press 3
  check_no_key_down "$name, after the code"
  drv_stop_trainer
done <<'EOF_CASES'
key 3, default pace||0|1
key 3, --pace=20|--pace=20|20|8
EOF_CASES

check_finish

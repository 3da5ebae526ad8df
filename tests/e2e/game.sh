#!/usr/bin/env bash
# What a game sees of a code. The game reads the keyboard each of the six ways games do, and key
# 3 (QUILTBOX) is pressed with the game focused: once with the keys sent all at once, once paced.
# The ways that queue every key (window messages, raw input by virtual key and by scan code,
# DirectInput's buffer) must see the whole code, exactly, either way. The ways that sample the
# keyboard once a frame (DirectInput's state, GetAsyncKeyState) can only see a key that is down
# when a frame looks: all at once they are merely recorded; paced they must see the whole code.
set -u
source "$(dirname "$0")/e2e_lib.sh"

CODE=QUILTBOX
QUEUED=(msg rawvk rawsc dibuf)
POLLED=(distate async)
declare -A SEEN MEASURED

# True if SUB is FULL with some letters left out, in FULL's order.
subsequence_of() {
  local sub=$1 full=$2 i=0 j
  for ((j = 0; j < ${#full} && i < ${#sub}; j++)); do
    [ "${sub:i:1}" = "${full:j:1}" ] && i=$((i + 1))
  done
  [ "$i" = "${#sub}" ]
}

queued_ways_done() {
  local way
  for way in "${QUEUED[@]}"; do [ "$(e2e_game_seen "$way")" = "$CODE" ] || return 1; done
}

# Runs the xdotool command ARGS with the game in front, waits until the queued ways have the
# code (or time runs out) and the game's report has settled; sets SEEN[WAY] for every way.
type_once() {
  if ! e2e_focus_game; then
    check_fail "setup: the game is not the foreground window ($(e2e_probe foreground))"
    return 1
  fi
  e2e_game_mark
  xdotool "$@"
  vt_wait 10 queued_ways_done
  vt_wait 5 e2e_game_quiet
  local way
  for way in "${QUEUED[@]}" "${POLLED[@]}"; do SEEN[$way]=$(e2e_game_seen "$way"); done
}

# NAME TRIES POLLED ARGS...: types the code with the xdotool command ARGS up to TRIES times.
# Every time, every queued way must see exactly the code. With POLLED=assert, each polled way
# must see the code or part of it in order (a key that no frame caught, never a key that was
# not typed), and the whole code at least once. A 20 ms key can fall between two frames when
# a frame comes late, as the game's do now and then on a busy machine, and Wine's
# GetAsyncKeyState answers "up" from a cache up to 50 ms old: a polled way loses a key now and
# then, but a code that is paced reaches it whole on most tries, one sent at once never. The
# tries stop once every polled way has seen it whole. With POLLED=record there is one try and
# the polled ways are only reported. The first try's results go to MEASURED[NAME/WAY].
check_ways() {
  local name=$1 tries=$2 polled=$3 try ran way ok=1
  shift 3
  declare -A whole=()
  for ((try = 1; try <= tries; try++)); do
    type_once "$@" || return
    ran=$try
    for way in "${QUEUED[@]}" "${POLLED[@]}"; do
      [ "$try" -gt 1 ] || MEASURED[$name/$way]=${SEEN[$way]}
    done
    for way in "${QUEUED[@]}"; do
      if [ "${SEEN[$way]}" != "$CODE" ]; then
        check_fail "$name, try $try: $way saw '${SEEN[$way]}', want '$CODE'"
        ok=0
      fi
    done
    [ "$polled" = assert ] && [ "$ok" = 1 ] || break
    for way in "${POLLED[@]}"; do
      if ! subsequence_of "${SEEN[$way]}" "$CODE"; then
        check_fail "$name, try $try: $way saw '${SEEN[$way]}', not part of '$CODE' in order"
        ok=0
      fi
      [ "${SEEN[$way]}" != "$CODE" ] || [ -n "${whole[$way]:-}" ] || whole[$way]=$try
    done
    [ "${#whole[@]}" -lt "${#POLLED[@]}" ] || break
  done
  [ "$ok" = 1 ] && check_pass "$name: ${QUEUED[*]} each saw exactly '$CODE', $ran time(s)"
  [ "$polled" = assert ] && [ "$ok" = 1 ] || return
  for way in "${POLLED[@]}"; do
    if [ -n "${whole[$way]:-}" ]; then
      check_pass "$name: $way saw the whole code (at try ${whole[$way]})"
    else
      check_fail "$name: $way never saw the whole code in $tries tries (last '${SEEN[$way]}')"
    fi
  done
}

if ! e2e_start_game; then
  check_fail "setup: the game did not get ready: $(e2e_game_errors)"
  check_finish
fi

# The game itself, with keys held a tenth of a second each, as a person would type: every way
# must see them, or a failure below would say nothing about the trainer.
held_keys=()
for ((i = 0; i < ${#CODE}; i++)); do
  held_keys+=(keydown "${CODE:i:1}" sleep 0.1 keyup "${CODE:i:1}" sleep 0.1)
done
check_ways "the game, typed at a person's pace" 3 assert "${held_keys[@],,}"

if e2e_start_trainer && e2e_focus_game; then
  check_ways "key 3, all at once" 1 record key 3
else
  check_fail "all at once: setup: no trainer window, or the game not in front"
fi
e2e_stop_trainer

if e2e_start_trainer --pace=20 && e2e_focus_game; then
  check_ways "key 3, --pace=20" 8 assert key 3
else
  check_fail "--pace=20: setup: no trainer window, or the game not in front"
fi
e2e_stop_trainer

echo "measured (first try of each):"
for way in "${QUEUED[@]}" "${POLLED[@]}"; do
  printf '  %-8s all at once: %-10s --pace=20: %s\n' "$way" \
    "'${MEASURED[key 3, all at once/$way]:-}'" "'${MEASURED[key 3, --pace=20/$way]:-}'"
done

check_finish

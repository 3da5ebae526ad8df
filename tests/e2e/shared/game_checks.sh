# What each way the game reads the keyboard saw of a code, checked through the driver: for the
# shared game suite and for a build's own suite that loaded its driver. Source it after
# driver.sh.

# True if SUB is FULL with some letters left out, in FULL's order.
check_subsequence() {
  local sub=$1 full=$2 i=0 j
  for ((j = 0; j < ${#full} && i < ${#sub}; j++)); do
    [ "${sub:i:1}" = "${full:j:1}" ] && i=$((i + 1))
  done
  [ "$i" = "${#sub}" ]
}

# check_game_sees NAME CODE PACE TRIES COMMAND...: runs COMMAND, which types CODE with keys
# held PACE ms (0: all at once), with the game in front, up to TRIES times. Every time every
# events way must see exactly CODE. At PACE 0 there is one try and the looks are only noted.
# Paced, each looks way must see CODE or part of it in order (a key no frame caught, never a
# key that was not typed), a part only where the system lets a look miss a key, and the whole
# code at least once: the tries stop once every looks way has.
check_game_sees() {
  local name=$1 code=$2 pace=$3 tries=$4 try ran=0 kind way letters ok=1 looks=() late
  shift 4
  declare -A whole=()
  for ((try = 1; try <= tries; try++)); do
    if ! drv_focus_game; then
      check_fail "$name: setup: the game is not in front"
      return
    fi
    drv_clear_game
    "$@"
    drv_wait_game_events "$code" "$pace"
    ran=$try looks=() late=1
    drv_game_looks_excused "$pace" || late=0
    while read -r kind way letters; do
      if [ "$kind" = events ]; then
        [ "$letters" = "$code" ] && continue
        check_fail "$name, try $try: the events way $way saw '$letters', want '$code'"
        ok=0
        continue
      fi
      looks+=("$way")
      if [ "$pace" = 0 ]; then
        echo "note: $name: the looks way $way saw '$letters'"
      elif ! check_subsequence "$letters" "$code"; then
        check_fail "$name, try $try: the looks way $way saw '$letters', not part of '$code' in order"
        ok=0
      elif [ "$letters" = "$code" ]; then
        whole[$way]=${whole[$way]:-$try}
      elif [ "$late" = 0 ]; then
        check_fail "$name, try $try: the looks way $way saw '$letters' with the game on time"
        ok=0
      else
        echo "note: $name, try $try: the looks way $way saw '$letters', a miss the system allows"
      fi
    done < <(drv_game_ways)
    [ "$pace" != 0 ] && [ "$ok" = 1 ] && [ "${#whole[@]}" -lt "${#looks[@]}" ] || break
  done
  [ "$ok" = 1 ] && check_pass "$name: every events way saw exactly '$code', $ran time(s)"
  [ "$pace" != 0 ] && [ "$ok" = 1 ] || return
  for way in "${looks[@]}"; do
    if [ -n "${whole[$way]:-}" ]; then
      check_pass "$name: the looks way $way saw the whole code (try ${whole[$way]})"
    else
      check_fail "$name: the looks way $way never saw the whole code in $ran tries"
    fi
  done
}

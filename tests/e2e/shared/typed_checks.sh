# What key presses typed into the target, and left behind, checked through the driver: for the
# shared suites and for a build's own suite that loaded its driver. Source it after driver.sh.

# The keysym names of a code's letters, e.g. "q u i l t b o x".
check_code_presses() {
  local code=${1,,} i out=()
  for ((i = 0; i < ${#code}; i++)); do out+=("${code:i:1}"); done
  echo "${out[*]}"
}

# Presses KEYS in the cleared, focused target and checks the text and the presses that arrive.
check_typed() {
  local name=$1 keys=$2 want=$3 presses=$4
  drv_clear_target
  if ! drv_focus_target; then
    check_fail "$name: setup: the target is not in front"
    return
  fi
  drv_press $keys
  drv_wait_typed "$want"
  local typed=$?
  # The presses are read whatever the text: a failure reports both.
  drv_presses_are $presses
  local pressed=$?
  if [ $typed = 0 ] && [ $pressed = 0 ]; then
    check_pass "$name types '$want'"
  else
    check_fail "$name: got text '$TYPED' presses '$PRESSES', want '$want' presses '$presses'"
  fi
}

# check_hotkeys SUFFIX: each hotkey of the KEY CODE lines on stdin types its code in lower case,
# as the letters' plain presses; SUFFIX goes after each check's name.
check_hotkeys() {
  local key code
  while read -r key code; do
    check_typed "hotkey $key$1" "$key" "${code,,}" "$(check_code_presses "$code")"
  done
}

# check_no_key_down WHAT: no key is down on the system, none that the trainer pressed left there.
check_no_key_down() {
  local down
  down=$(drv_keys_down)
  [ -z "$down" ] && check_pass "$1: no key is left down" || check_fail "$1: keys left down: $down"
}

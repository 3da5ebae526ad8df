# The shared suites' driver for the native program on X11: the helper's target window records
# what arrived; keys go in through XTest, as the trainer's own do. Source driver.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../../x11/e2e/lib.sh"

drv_start_target() { x_start_target; }
drv_start_trainer() { x_start_trainer "$@"; }
drv_stop_trainer() { x_stop_trainer; }
# In a UTF-8 locale, or xprop would write the caption's other characters as octal escapes.
drv_caption() {
  LC_ALL=C.UTF-8 xprop -notype -id "$TRAINER_XID" _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}
drv_clear_target() { x_clear_target; }
drv_focus_target() { x_focus "$TARGET_XID"; }
drv_press() { xdotool key "$@"; }
drv_hold() {
  xset r on
  "$VT_HELPER" hold "$1" "$2"
}

# The end of the typing is shown by the marker key, which the target records as a press too;
# X_MARKED says whether the last wait pressed it.
X_MARKED=0
drv_wait_typed() {
  X_MARKED=1
  x_wait_typed "$1"
}
drv_typed_settled() {
  X_MARKED=0
  x_typed_settled
}
drv_presses_are() {
  PRESSES=$(cat "$X_PRESSES")
  [ "$X_MARKED" = 0 ] || PRESSES=${PRESSES%"$X_MARKER_KEY "}
  PRESSES=${PRESSES% }
  [ "$PRESSES" = "$*" ]
}

drv_numlock_on() {
  x_lock_on 'Num Lock' || xdotool key Num_Lock
  vt_wait 5 x_lock_on 'Num Lock'
}

# The native build writes its message to a stream: stdout is information, stderr an error.
drv_run_options() {
  timeout 10 "$VT_TRAINER" "$@" </dev/null >"$X_TMP/options.out" 2>"$X_TMP/options.err"
  STATUS=$?
  local out err
  out=$(cat "$X_TMP/options.out")
  err=$(cat "$X_TMP/options.err")
  if [ -n "$out" ] && [ -z "$err" ]; then
    KIND=information MESSAGE=$out LINES=$(wc -l <"$X_TMP/options.out")
  elif [ -z "$out" ] && [ -n "$err" ]; then
    KIND=error MESSAGE=$err LINES=$(wc -l <"$X_TMP/options.err")
  else
    KIND="stdout '$out' and stderr '$err'" MESSAGE= LINES=0
  fi
}

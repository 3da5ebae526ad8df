#!/usr/bin/env bash
# The trainer's window under Wine: centred, its texts exact whatever the locale, its labels
# painted with the gradient and the rest with the button face colour, and double-clicks off the
# key list's uncovered strip that change nothing. Double-clicks on the strip hiding it are the
# shared suite's (shared/window.sh), for both builds.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

EXPECTED_TEXTS="caption $(check_form_text caption)
VantropeLabel $(check_form_text note)
VantropeLabel $(check_form_text credit)
VantropeLabel $(check_form_text keylist)"

# Glyph-free client regions (x y width height) whose colours the layout fixes: the top rows
# (background left of the credit line, then each label's first rows), a column of each label
# near its right edge, away from its text, and the band below the labels.
REGIONS='0   0   374 3    top rows
117 1   1   40   key list, top
117 140 1   12   key list, bottom, down to its all-green last row
215 0   1   41   credit line, top
215 110 1   42   credit line, bottom
373 0   1   41   note, top
373 110 1   42   note, bottom
0   152 374 7    band below the labels'

# Prints the pixels of client region X Y W H in SHOT that differ from what the layout gives:
# the button face colour (R G B in BTNFACE) outside the labels; inside, the gradient over the
# label's own height, from the key list (y 1-151) left of x 120 and from the credit line and
# the note (y 0-151) from x 120 on.
region_mismatches() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5
  convert "$shot" -crop "${w}x${h}+$((CLIENT[0] + x))+$((CLIENT[1] + y))" +repage txt:- |
    awk -v x0="$x" -v y0="$y" -v face="$BTNFACE" -F'[ ,:()]+' '
      BEGIN { split("255 88 0", R, " "); split("80 48 255", G, " "); split("128 224 0", B, " ") }
      function stop(c, k, r, s) { return c[k + 1] + int(r * (c[k + 2] - c[k + 1]) / s) }
      NR > 1 {
        x = x0 + $1; y = y0 + $2
        if (y >= 152 || (x < 120 && y == 0)) want = face
        else {
          top = x < 120 ? 1 : 0; ly = y - top; s = int((152 - top) / 2); k = int(ly / s)
          r = ly % s
          want = k >= 2 ? "0 255 0" : stop(R, k, r, s) " " stop(G, k, r, s) " " stop(B, k, r, s)
        }
        got = $3 " " $4 " " $5
        if (got != want) printf "(%d,%d) is %s, want %s\n", x, y, got, want
      }'
}

# Takes a screenshot and checks every region; MISMATCHES keeps what differed.
painted_as_laid_out() {
  local shot=$E2E_TMP/shot.png x y w h what found
  import -display "$DISPLAY" -window root "$shot" || return 1
  MISMATCHES=""
  while read -r x y w h what; do
    found=$(region_mismatches "$shot" "$x" "$y" "$w" "$h" | head -3)
    [ -z "$found" ] || MISMATCHES+="  $what: ${found//$'\n'/$'\n'  $what: }"$'\n'
  done <<<"$REGIONS"
  [ -z "$MISMATCHES" ]
}

check_window_in_locale() {
  local locale=$1
  if ! LC_ALL=$locale drv_start_trainer; then
    check_fail "$locale: setup: no trainer window"
    return
  fi
  local screen=($(xdotool getdisplaygeometry))
  local want="$(((screen[0] - 380) / 2)) $(((screen[1] - 184) / 2)) 380 184"
  [ "${OUTER[*]}" = "$want" ] && check_pass "$locale: outer rectangle $want, centred" ||
    check_fail "$locale: outer rectangle ${OUTER[*]}, want $want"

  local texts
  texts=$(e2e_probe texts | head -4)
  [ "$texts" = "$EXPECTED_TEXTS" ] && check_pass "$locale: caption and label texts exact" ||
    check_fail "$locale: texts differ:"$'\n'"$(diff <(echo "$EXPECTED_TEXTS") <(echo "$texts"))"

  # Painting may lag the window's appearance: retried until it matches or time runs out.
  if vt_wait 10 painted_as_laid_out; then
    check_pass "$locale: gradient and background colours at every checked pixel"
  else
    check_fail "$locale: colours differ (client coordinates):"$'\n'"$MISMATCHES"
  fi
  drv_stop_trainer
}

# Double-clicks elsewhere change nothing. Each is followed by a barrier that shows the clicks
# reached the trainer, then the window must stay shown; last, a double-click on the strip
# must still hide it, so the clicks were aimed right. One trainer serves them all, unless a
# click hides it.
check_inert_double_clicks() {
  local x y what barrier
  while read -r x y what; do
    if ! { drv_trainer_alive || drv_start_trainer; }; then
      check_fail "double-click on $what: setup: no trainer window"
      continue
    fi
    drv_double_click "$x" "$y"
    e2e_trainer_barrier
    barrier=$?
    if drv_trainer_hidden; then
      check_fail "double-click on $what ($x,$y) hid the window"
      drv_stop_trainer
    elif [ $barrier != 0 ]; then
      check_fail "double-click on $what ($x,$y): setup: the trainer did not receive the clicks"
    elif e2e_holds 1 drv_trainer_shown; then
      check_pass "double-click on $what ($x,$y) leaves the window shown"
    else
      check_fail "double-click on $what ($x,$y) hid the window"
    fi
  done <<'EOF'
150 76  the credit line
120 100 the credit line's left edge
300 76  the note
373 151 the note's bottom-right corner
50  0   the top row above the key list
60  155 the band below the labels
EOF
  if drv_trainer_alive; then
    drv_double_click 60 76
    vt_wait 5 drv_trainer_hidden ||
      check_fail "after the inert double-clicks the strip no longer hides the window"
  fi
  drv_stop_trainer
}

if ! e2e_start_target; then
  check_fail "setup: no target window"
  check_finish
fi
BTNFACE=$(e2e_probe btnface)
check_window_in_locale zh_CN.UTF-8
check_window_in_locale C.UTF-8

check_inert_double_clicks

check_finish

#!/usr/bin/env bash
# The window at 100 %, 150 % and 200 % display scale (96, 144 and 192 DPI), each in a Wine prefix
# of its own that reports that scale: the client area and every label at the 96-DPI layout
# scaled (their edges rounded alike, so labels that meet still meet), the window centred, and
# the key list's nine lines all drawn inside the label, counted from the screen by the digits
# that start them.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

BASE_PREFIX=$WINEPREFIX
scaled() { echo $((($1 * $2 + 48) / 96)); }
# The client area and the labels (left top width height, client coordinates) at 96 DPI.
CLIENT96=(374 159)
LABELS96=("216 0 160 152" "120 0 128 152" "0 1 376 151")

# A prefix under the test prefix's folder that reports DPI; made once, kept with the build.
use_prefix() {
  local dpi=$1
  export WINEPREFIX=$BASE_PREFIX
  [ "$dpi" = 96 ] && return 0
  export WINEPREFIX=$BASE_PREFIX-dpi$dpi
  if [ ! -f "$WINEPREFIX/.vt-dpi-$dpi" ]; then
    mkdir -p "$WINEPREFIX"
    e2e_wine wineboot </dev/null >/dev/null 2>&1
    local x11='HKCU\Software\Wine\X11 Driver'
    e2e_wine reg add "$x11" /v UseTakeFocus /d N /f </dev/null >/dev/null 2>&1
    e2e_wine reg add "$x11" /v Managed /d N /f </dev/null >/dev/null 2>&1
    e2e_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      </dev/null >/dev/null 2>&1 || return 1
    # The scale is read when the server starts.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    touch "$WINEPREFIX/.vt-dpi-$dpi"
  fi
}
end_prefix() { [ "$WINEPREFIX" = "$BASE_PREFIX" ] || wineserver -k 2>/dev/null; }

# Rows of the key list's digit column (client X0..X1, rows Y0..Y1 of SHOT) that hold text, as
# runs "first-last", one a line: each run is one line of the list. A glyph's own gaps (between
# the strokes of a 4, say) are a row or two; the gap between lines is wider.
text_runs() {
  local shot=$1 x0=$2 x1=$3 y0=$4 y1=$5
  convert "$shot" -crop "$((x1 - x0))x$((y1 - y0))+$((CLIENT[0] + x0))+$((CLIENT[1] + y0))" \
    +repage txt:- | awk -F'[ ,:()]+' -v y0="$y0" -v rows="$((y1 - y0))" '
      NR > 1 && $4 < 96 && $5 < 96 && $6 < 96 { dark[$2] = 1 }
      END {
        for (y = 0; y < rows; y++) {
          if (!dark[y]) continue
          if (start == "" || y - last > 3) {
            if (start != "") print start + y0 "-" last + y0
            start = y
          }
          last = y
        }
        if (start != "") print start + y0 "-" (last == rows - 1 ? "end" : last + y0)
      }'
}

check_scale() {
  local dpi=$1 name="$1 DPI"
  if ! use_prefix "$dpi"; then
    check_fail "$name: setup: no prefix at that scale"
    return
  fi
  if ! LC_ALL=zh_CN.UTF-8 drv_start_trainer; then
    check_fail "$name: setup: no trainer window"
    end_prefix
    return
  fi
  local want_w want_h
  want_w=$(scaled "${CLIENT96[0]}" "$dpi")
  want_h=$(scaled "${CLIENT96[1]}" "$dpi")
  if [ "${CLIENT[2]} ${CLIENT[3]}" = "$want_w $want_h" ]; then
    check_pass "$name: client area ${want_w}x$want_h"
  else
    check_fail "$name: client area ${CLIENT[2]}x${CLIENT[3]}, want ${want_w}x$want_h"
  fi
  local screen=($(xdotool getdisplaygeometry))
  local want_at="$(((screen[0] - OUTER[2]) / 2)) $(((screen[1] - OUTER[3]) / 2))"
  [ "${OUTER[0]} ${OUTER[1]}" = "$want_at" ] && check_pass "$name: centred at $want_at" ||
    check_fail "$name: outer rectangle at ${OUTER[0]} ${OUTER[1]}, want $want_at"

  # The labels, as the probe lists them (left top width height), each edge scaled.
  local got want=() label l t w h
  for label in "${LABELS96[@]}"; do
    read -r l t w h <<<"$label"
    want+=("$(scaled "$l" "$dpi") $(scaled "$t" "$dpi") $(($(scaled $((l + w)) "$dpi") - $(scaled "$l" "$dpi"))) $(($(scaled $((t + h)) "$dpi") - $(scaled "$t" "$dpi")))")
  done
  got=$(e2e_probe window | awk '$1 == "child" && $6 == "visible" && $7 == 1 { print $2, $3, $4, $5 }')
  if [ "$got" = "$(printf '%s\n' "${want[@]}")" ]; then
    check_pass "$name: labels at $(echo $got | tr '\n' ';')"
  else
    check_fail "$name: labels at '$(echo $got)', want '${want[*]}'"
  fi

  # The key list's lines: nine, the last one ending inside the label.
  local shot=$E2E_TMP/scale$dpi.png runs top bottom
  read -r l t w h <<<"${want[2]}"
  top=$t bottom=$((t + h))
  if vt_wait 10 import -display "$DISPLAY" -window root "$shot"; then
    runs=$(text_runs "$shot" 0 "$(scaled 12 "$dpi")" "$top" "$bottom")
    if [ "$(grep -c . <<<"$runs")" = 9 ] && ! grep -q 'end$' <<<"$runs"; then
      check_pass "$name: the key list's nine lines inside the label (rows $(echo $runs))"
    else
      check_fail "$name: the key list shows lines at rows '$(echo $runs)' within $top-$bottom, want nine"
    fi
  else
    check_fail "$name: no screenshot"
  fi
  drv_stop_trainer
  end_prefix
}

for dpi in 96 144 192; do check_scale "$dpi"; done
export WINEPREFIX=$BASE_PREFIX
check_finish

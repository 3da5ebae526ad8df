#!/usr/bin/env bash
# The native trainer for a player on a Wayland desktop: sway, headless, with Xwayland, the keys
# pressed at the compositor as a keyboard presses them. With an X11 window in front, key 3 types
# the trainer's code into it; with a native Wayland window in front the digit is that window's
# and no code comes anywhere, and the next X11 window gets its code again; with a game named,
# another X11 window keeps its digit while the game still gets its code.
# The compositor and everything on it run as an unprivileged user: sway refuses to run as root,
# and Xwayland lets in only clients of the user that started it.
set -u
source "$(dirname "$0")/../e2e/checks.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}
for program in sway swaymsg Xwayland wev stdbuf xdotool python3 setpriv; do
  command -v "$program" >/dev/null || skip "$program is not installed"
done
[ -x "${VT_KEYBOARD:-}" ] ||
  skip "the tests' virtual keyboard was not built: CMake found no wayland-client, xkbcommon or wayland-scanner"
if [ ! -x "${VT_TRAINER:-}" ] || [ ! -x "${VT_HELPER:-}" ]; then
  echo "FAIL: setup: VT_TRAINER and VT_HELPER must name the native trainer and the X11 helper"
  exit 1
fi

# ---- The desktop's user: a system user of the tests' own when run as root ----
WL_USER=$(id -un)
AS_USER=()
if [ "$(id -u)" = 0 ]; then
  WL_USER=vt-wayland
  if ! id "$WL_USER" >/dev/null 2>&1 &&
    ! useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$WL_USER"; then
    echo "FAIL: setup: cannot create the user $WL_USER"
    exit 1
  fi
  AS_USER=(setpriv --reuid="$WL_USER" --regid="$WL_USER" --init-groups)
  # Xwayland puts its socket there; a directory it had to make would not be root's.
  [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
fi

# The runtime directory holds the compositor's sockets and everything else the suite writes.
WL_RUN=$(mktemp -d "${TMPDIR:-/tmp}/vt-wayland.XXXXXX")
SWAY_PID=
XWAYLAND_PID=
KEYS_FD=
FOCUSED=

wl_cleanup() {
  [ -z "$KEYS_FD" ] || exec {KEYS_FD}>&-
  local pid
  for pid in "${VT_PIDS[@]}"; do [ "$pid" = "$SWAY_PID" ] || vt_stop "$pid"; done
  [ -z "$SWAY_PID" ] || vt_stop "$SWAY_PID"
  # The compositor ends its Xwayland, which is not this script's child (wlroots starts it
  # through a second fork): wait until it is gone or a zombie, and end it if it stays.
  if [ -n "$XWAYLAND_PID" ] && ! vt_wait 10 wl_ended "$XWAYLAND_PID"; then
    kill "$XWAYLAND_PID" 2>/dev/null
  fi
  rm -rf "$WL_RUN"
}
trap wl_cleanup EXIT
trap 'exit 1' INT TERM HUP
wl_ended() { [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }

chmod 0700 "$WL_RUN"
[ -z "${AS_USER[*]}" ] || chown "$WL_USER:" "$WL_RUN"

# What the user runs and reads is copied into its runtime directory: the checkout and its build
# tree may sit where only root can enter (root's home, a private temporary folder). The copies
# keep their names; the leak suppressions the sanitizers read go along.
wl_copy_for_user() {
  local program copies=()
  mkdir "$WL_RUN/bin" || return 1
  for program in VT_TRAINER VT_HELPER VT_KEYBOARD; do
    cp "${!program}" "$WL_RUN/bin/" || return 1
    printf -v "$program" '%s' "$WL_RUN/bin/$(basename "${!program}")"
    copies+=("${!program}")
  done
  if [[ ${LSAN_OPTIONS:-} =~ (^|:)suppressions=([^:]*) ]]; then
    cp "${BASH_REMATCH[2]}" "$WL_RUN/lsan.supp" || return 1
    LSAN_OPTIONS=${LSAN_OPTIONS/"suppressions=${BASH_REMATCH[2]}"/"suppressions=$WL_RUN/lsan.supp"}
    export LSAN_OPTIONS
    copies+=("$WL_RUN/lsan.supp")
  fi
  [ -n "${AS_USER[*]}" ] || return 0
  chown "$WL_USER:" "$WL_RUN/bin" "${copies[@]}" || return 1
  # Asked as the user itself: a copy it cannot run would only show as a window that never comes.
  "${AS_USER[@]}" test -x "$VT_TRAINER" -a -x "$VT_HELPER" -a -x "$VT_KEYBOARD"
}
if ! wl_copy_for_user; then
  echo "FAIL: setup: the programs could not be copied where $WL_USER can run them ($WL_RUN)"
  exit 1
fi

# A file a process of the user opens itself, emptied.
wl_file() {
  : >"$1" && { [ -z "${AS_USER[*]}" ] || chown "$WL_USER:" "$1"; }
}

# No bar, no idle, no default configuration's programs: the windows are the tests' own. Xwayland
# starts with the compositor rather than with the first X client.
cat >"$WL_RUN/sway.config" <<'EOF'
xwayland force
focus_follows_mouse no
EOF
# An empty SWAYSOCK, WAYLAND_DISPLAY or DISPLAY makes sway exit at start: nothing of this
# shell's environment goes in.
"${AS_USER[@]}" env -i PATH="$PATH" HOME="$WL_RUN" XDG_RUNTIME_DIR="$WL_RUN" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$WL_RUN/sway.config" </dev/null >"$WL_RUN/sway.log" 2>&1 &
SWAY_PID=$!
vt_track "$SWAY_PID"
SWAYSOCK=$WL_RUN/sway-ipc.$(id -u "$WL_USER").$SWAY_PID.sock

setup_fail() {
  check_fail "setup: $*"
  echo "--- sway's log:"
  tail -20 "$WL_RUN/sway.log"
  check_finish
}

wl_sway() { swaymsg -s "$SWAYSOCK" "$@"; }
wl_sway_up() { [ -S "$SWAYSOCK" ] && wl_sway -t get_version >/dev/null 2>&1; }
vt_wait 20 wl_sway_up || setup_fail "sway did not start"
# Sets WL_SOCKET to the Wayland socket's name, relative to the runtime directory.
wl_find_socket() {
  local socket
  for socket in "$WL_RUN"/wayland-[0-9]*; do
    [ -S "$socket" ] && WL_SOCKET=${socket##*/} && return 0
  done
  return 1
}
vt_wait 10 wl_find_socket || setup_fail "sway made no Wayland socket"

# The X display is what sway gives the programs it starts.
DISPLAY_FILE=$WL_RUN/display
wl_file "$DISPLAY_FILE"
wl_ask_display() {
  wl_sway exec "echo \$DISPLAY > '$DISPLAY_FILE'" >/dev/null || return 1
  vt_wait 2 grep -q '^:[0-9]' "$DISPLAY_FILE"
}
vt_wait 20 wl_ask_display || setup_fail "sway did not say which display Xwayland has"
XW_DISPLAY=$(head -1 "$DISPLAY_FILE")
XWAYLAND_PID=$(tr -cd 0-9 <"/tmp/.X${XW_DISPLAY#:}-lock" 2>/dev/null)

# Programs as the user: X11 ones on Xwayland, Wayland ones on sway. The settings of the user
# running the suite stay out of the trainer's way. Commands rather than functions, so that a
# program started in the background is the process whose id $! gives.
mkdir -p "$WL_RUN/config"
WL_X=("${AS_USER[@]}" env -u XAUTHORITY -u WAYLAND_DISPLAY DISPLAY="$XW_DISPLAY" HOME="$WL_RUN"
  XDG_CONFIG_HOME="$WL_RUN/config")
WL_W=("${AS_USER[@]}" env -u DISPLAY HOME="$WL_RUN" XDG_RUNTIME_DIR="$WL_RUN"
  WAYLAND_DISPLAY="$WL_SOCKET")
wl_x() { "${WL_X[@]}" "$@"; }
vt_wait 20 wl_x xdpyinfo >/dev/null 2>&1 || setup_fail "Xwayland on $XW_DISPLAY takes no client"

# ---- The keyboard: one for the whole run, fed a command a line ----
KEYS_OUT=$WL_RUN/keys.out
KEYS_SENT=0
mkfifo "$WL_RUN/keys.in"
"${WL_W[@]}" "$VT_KEYBOARD" <"$WL_RUN/keys.in" >"$KEYS_OUT" 2>"$WL_RUN/keys.err" &
vt_track $!
exec {KEYS_FD}>"$WL_RUN/keys.in"
vt_wait 10 grep -qx ready "$KEYS_OUT" ||
  setup_fail "the virtual keyboard did not start: $(cat "$WL_RUN/keys.err")"

# wl_keys COMMAND...: sends each command and returns once the compositor has handled it.
wl_keys() {
  local command
  for command in "$@"; do
    KEYS_SENT=$((KEYS_SENT + 1))
    echo "$command" >&"$KEYS_FD"
    if ! vt_wait 10 wl_key_acked "$KEYS_SENT" "$command"; then
      echo "the keyboard did not do '$command': $(sed -n "$((KEYS_SENT + 1))p" "$KEYS_OUT")"
      return 1
    fi
  done
}
wl_key_acked() { [ "$(sed -n "$(($1 + 1))p" "$KEYS_OUT")" = "ok $2" ]; }

# ---- The windows, and which one has the focus ----

# The focused window as sway sees it: "app_id ID" for a Wayland one, "class CLASS" for an X11
# one.
wl_focused() {
  wl_sway -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("focused") and node.get("type") in ("con", "floating_con"):
        if node.get("app_id"):
            print("app_id", node["app_id"])
        else:
            print("class", (node.get("window_properties") or {}).get("class"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
wl_focused_is() { FOCUSED=$(wl_focused) && [ "$FOCUSED" = "$1" ]; }
wl_x_focus_is() { [ "$(wl_x xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# wl_focus_x CLASS XID: gives the X11 window the focus through sway, as a click would; true once
# sway and Xwayland both have it there.
wl_focus_x() {
  wl_sway "[class=\"$1\"] focus" >/dev/null &&
    vt_wait 5 wl_focused_is "class $1" && vt_wait 5 wl_x_focus_is "$2"
}

X_TYPED=$WL_RUN/target.typed
GAME_KEYS=$WL_RUN/game.typed
# A window of the tests' X11 helper (target or game), appending what it is typed to FILE; sets
# XID.
wl_start_x_window() {
  local kind=$1 file=$2 out=$WL_RUN/$1.out
  wl_file "$file"
  : >"$out"
  if [ "$kind" = game ]; then
    "${WL_X[@]}" "$VT_HELPER" game "$file" /dev/null </dev/null >"$out" 2>&1 &
  else
    "${WL_X[@]}" "$VT_HELPER" target "$file" </dev/null >"$out" 2>&1 &
  fi
  vt_track $!
  vt_wait 20 wl_x_window_shown "$out"
}
wl_x_window_shown() { XID=$(grep -m1 -x '[0-9][0-9]*' "$1") && [ -n "$XID" ]; }

wl_typed_is() { TYPED=$(cat "$1") && [ "$TYPED" = "$2" ]; }
# wl_wait_typed FILE WANT: waits until FILE holds WANT, then presses the marker, which arrives
# after anything the trainer typed before it; sets TYPED to what came in front of the marker.
wl_wait_typed() {
  vt_wait 10 wl_typed_is "$1" "$2" || return 1
  wl_keys "key period" >/dev/null || return 1
  vt_wait 10 wl_typed_is "$1" "$2."
  local marked=$?
  TYPED=${TYPED%.}
  return $marked
}

# The trainer on Xwayland with ARGS, once its window is on the screen; sets TRAINER_PID.
wl_trainer_shown() { [ -n "$(wl_x xdotool search --onlyvisible --pid "$TRAINER_PID" 2>/dev/null)" ]; }
wl_start_trainer() {
  "${WL_X[@]}" "$VT_TRAINER" "$@" </dev/null >"$WL_RUN/trainer.out" 2>"$WL_RUN/trainer.err" &
  TRAINER_PID=$!
  vt_track "$TRAINER_PID"
  vt_wait 20 wl_trainer_shown
}
wl_trainer_alive() { kill -0 "$TRAINER_PID" 2>/dev/null; }

# ---- The windows a player has open ----
wl_start_x_window target "$X_TYPED" || setup_fail "the X11 target did not show"
TARGET_XID=$XID
wl_start_x_window game "$GAME_KEYS" || setup_fail "the X11 game did not show"
GAME_XID=$XID
WEV_OUT=$WL_RUN/wev.out
# Line-buffered: what wev has received must be in the file as soon as it has.
"${WL_W[@]}" stdbuf -oL wev -f wl_keyboard:key </dev/null >"$WEV_OUT" 2>&1 &
vt_track $!
wl_wev_shown() { wl_sway -t get_tree | grep -q '"app_id": "wev"'; }
vt_wait 20 wl_wev_shown || setup_fail "wev's window did not show: $(cat "$WEV_OUT")"

# What wev's window has been typed: the text of each key press, in order.
wl_wev_typed() {
  awk '/state: 1 \(pressed\)/ { getline; sub(/.*utf8: \x27/, ""); sub(/\x27$/, ""); printf "%s", $0 }' \
    "$WEV_OUT"
}
wl_wev_typed_is() { WEV_TYPED=$(wl_wev_typed) && [ "$WEV_TYPED" = "$1" ]; }

# ---- No game named ----
wl_start_trainer || setup_fail "the trainer's window did not show: $(cat "$WL_RUN/trainer.err")"

# 1. An X11 window in front: key 3 at the compositor reaches the trainer's grab, and its code
# reaches the window.
: >"$X_TYPED"
if ! wl_focus_x VT-Target "$TARGET_XID"; then
  check_fail "X11 window in front: setup: could not focus the target (sway's focus: $FOCUSED)"
else
  wl_keys "key 3"
  if wl_wait_typed "$X_TYPED" quiltbox; then
    check_pass "X11 window in front: key 3 types 'quiltbox' into it"
  else
    check_fail "X11 window in front: key 3 typed '$TYPED', want 'quiltbox'"
  fi
fi

# 2. A native Wayland window in front: the digit is its own and no code comes, there or in the
# X11 window behind it. The target, in front again, gets its code and nothing left over.
: >"$X_TYPED"
: >"$WEV_OUT"
if ! { wl_sway '[app_id="wev"] focus' >/dev/null && vt_wait 5 wl_focused_is "app_id wev"; }; then
  check_fail "Wayland window in front: setup: could not focus wev (sway's focus: $FOCUSED)"
else
  wl_keys "key 3"
  vt_wait 10 wl_wev_typed_is 3 && wl_keys "key period" >/dev/null && vt_wait 10 wl_wev_typed_is 3.
  WEV_TYPED=${WEV_TYPED%.}
  if [ "$WEV_TYPED" = 3 ] && [ -z "$(cat "$X_TYPED")" ]; then
    check_pass "Wayland window in front: key 3 types '3' into it and no code anywhere"
  else
    check_fail "Wayland window in front: key 3 typed '$WEV_TYPED' into it and '$(cat "$X_TYPED")' into the X11 target, want '3' and ''"
  fi
  if ! wl_trainer_alive; then
    check_fail "Wayland window in front: the trainer ended: $(cat "$WL_RUN/trainer.err")"
  elif ! wl_focus_x VT-Target "$TARGET_XID"; then
    check_fail "back to the X11 window: setup: could not focus the target (sway's focus: $FOCUSED)"
  else
    wl_keys "key 3"
    if wl_wait_typed "$X_TYPED" quiltbox; then
      check_pass "back to the X11 window: key 3 types 'quiltbox' again, and only that"
    else
      check_fail "back to the X11 window: key 3 typed '$TYPED', want 'quiltbox'"
    fi
  fi
fi
vt_stop "$TRAINER_PID"

# ---- A game named ----
# 3. Another X11 window in front keeps its digit; the game, in front, gets the code.
if ! wl_start_trainer --game=vt-game; then
  check_fail "--game=vt-game: setup: the trainer's window did not show: $(cat "$WL_RUN/trainer.err")"
else
  : >"$X_TYPED"
  : >"$GAME_KEYS"
  if ! wl_focus_x VT-Target "$TARGET_XID"; then
    check_fail "--game=vt-game, another X11 window in front: setup: could not focus the target (sway's focus: $FOCUSED)"
  else
    wl_keys "key 3"
    if wl_wait_typed "$X_TYPED" 3 && [ -z "$(cat "$GAME_KEYS")" ]; then
      check_pass "--game=vt-game, another X11 window in front: key 3 types '3' there"
    else
      check_fail "--game=vt-game, another X11 window in front: key 3 typed '$TYPED' there and '$(cat "$GAME_KEYS")' into the game, want '3' and ''"
    fi
  fi
  : >"$X_TYPED"
  : >"$GAME_KEYS"
  if ! wl_focus_x VT-Game "$GAME_XID"; then
    check_fail "--game=vt-game, the game in front: setup: could not focus the game (sway's focus: $FOCUSED)"
  else
    wl_keys "key 3"
    if wl_wait_typed "$GAME_KEYS" quiltbox && [ -z "$(cat "$X_TYPED")" ]; then
      check_pass "--game=vt-game, the game in front: key 3 types 'quiltbox' into the game"
    else
      check_fail "--game=vt-game, the game in front: key 3 typed '$TYPED' into the game and '$(cat "$X_TYPED")' into the target, want 'quiltbox' and ''"
    fi
  fi
  vt_stop "$TRAINER_PID"
fi

check_finish

# Shell helpers shared by the run, test and benchmark commands. Source it; do not run it.

VT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Packages by purpose, so that each command installs only what it needs: the native program
# (built and run on a desktop), the Windows build under Wine (the run command's demo and --wine),
# and everything the tests, benchmarks and release check use besides.
VT_PACKAGES_NATIVE=(cmake make g++ pkgconf libx11-dev libxtst-dev libxi-dev libxft-dev
  libxrandr-dev libfontconfig-dev libfreetype-dev libpng-dev fontconfig fonts-wqy-zenhei)
VT_PACKAGES_WINE=(cmake make g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-i686-dev
  mingw-w64-x86-64-dev binutils-mingw-w64-i686 wine wine64 wine32:i386 xvfb xdotool x11-utils
  imagemagick openbox fonts-wqy-zenhei locales)
VT_PACKAGES_TESTS=("${VT_PACKAGES_NATIVE[@]}" "${VT_PACKAGES_WINE[@]}" googletest
  x11-xserver-utils fonts-arphic-uming python3 dpkg-dev lintian desktop-file-utils man-db unzip
  mmdebstrap clang-14 libclang-rt-14-dev sway xwayland libwayland-dev libwayland-bin
  libxkbcommon-dev wev ccache trayer)

vt_log() { printf '== %s\n' "$*" >&2; }

# vt_install_deps [native|wine|tests]: installs whatever of that set (tests, the default, is
# everything) is missing; quick when everything is there already. Only a set with 32-bit Wine
# adds the i386 architecture, and only one with Wine makes the Chinese locale Wine draws with.
vt_install_deps() {
  local set=${1:-tests} missing=() p packages
  case $set in
    native) packages=("${VT_PACKAGES_NATIVE[@]}") ;;
    wine) packages=("${VT_PACKAGES_WINE[@]}") ;;
    *) packages=("${VT_PACKAGES_TESTS[@]}") ;;
  esac
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    vt_log "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    [[ " ${missing[*]} " != *":i386 "* ]] || $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  [ "$set" != native ] || return 0
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    $sudo locale-gen >/dev/null
  fi
}

# vt_build PRESET [ARGS...]: configures PRESET quietly (its output shown only when it fails),
# then builds it with `cmake --build --preset PRESET ARGS...`, whose errors go to stderr as
# they come.
# A compiler cache where there is one (the test command installs it): a second run compiles
# only what changed, in any checkout. The release packages are built without it (release.sh),
# so the release check's two builds are each the compiler's own work.
vt_build() {
  local preset=$1 log launcher=()
  shift
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths inside the checkout count relative to it, so a fresh clone elsewhere finds what an
    # earlier checkout compiled.
    export CCACHE_BASEDIR=$VT_ROOT CCACHE_NOHASHDIR=1
  fi
  if ! log=$(cmake --preset "$preset" "${launcher[@]}" 2>&1); then
    printf '%s\n' "$log" >&2
    vt_log "configuring the $preset preset failed"
    return 1
  fi
  cmake --build --preset "$preset" "$@" && return 0
  vt_log "building the $preset preset failed"
  return 1
}

# 32 where this kernel runs 32-bit Wine, else 64: some hosts allow 64-bit user code only.
vt_wine_bits() {
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then echo 32; else echo 64; fi
}

vt_wine() { "$VT_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$@"; }

# vt_start_xvfb [FIRST [SIZE]]: an Xvfb of SIZE (WxH, 1024x768) on the first free display number
# from FIRST (90); exports DISPLAY and sets VT_XVFB_PID.
vt_start_xvfb() {
  local n=${1:-90} size=${2:-1024x768}
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  # -noreset: the server must not restart whenever its last client leaves between two tests.
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  VT_XVFB_PID=$!
  export DISPLAY=":$n"
  vt_wait 10 vt_display_up && return 0
  vt_log "Xvfb did not start on $DISPLAY"
  return 1
}
vt_display_up() { xdpyinfo >/dev/null 2>&1; }
# Ends the Xvfb vt_start_xvfb started, if any.
vt_stop_xvfb() {
  [ -n "${VT_XVFB_PID:-}" ] && kill "$VT_XVFB_PID" 2>/dev/null
  VT_XVFB_PID=
}
vt_wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# vt_start_wm WM: window manager WM (openbox, xfwm4 or metacity) on DISPLAY, returning once it
# manages windows; sets VT_WM_PID.
vt_start_wm() {
  local wm=$1 manager ready
  ready=$(mktemp -u "${TMPDIR:-/tmp}/vt-wm-ready.XXXXXX")
  case $wm in
    # Openbox names itself on the root window before it manages windows: a window mapped in
    # between would never be mapped. Its start-up command runs once it does.
    openbox) manager=(openbox --sm-disable --startup "touch '$ready'") ;;
    # It wants a session bus for its settings.
    xfwm4) manager=(env NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=off) ;;
    metacity) manager=(metacity --sm-disable) ;;
    *) vt_log "no such window manager: $wm"; return 1 ;;
  esac
  "${manager[@]}" </dev/null >/dev/null 2>&1 &
  VT_WM_PID=$!
  vt_wait 20 vt_wm_up || return 1
  [ "$wm" = openbox ] || return 0
  vt_wait 20 test -e "$ready"
  local started=$?
  rm -f "$ready"
  return $started
}

# Brings up the wineserver and the prefix under $1; creates the prefix the first time.
vt_wine_up() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ "$VT_WINE_BITS" = 32 ]; then export WINEARCH=win32; else export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64; fi
  mkdir -p "$WINEPREFIX"
  local new=0
  [ -e "$WINEPREFIX/user.reg" ] || new=1
  wineserver -p
  vt_wine wineboot </dev/null >/dev/null 2>&1
  # There is no window manager on the virtual display: an X FocusIn must activate the Wine
  # window, and windows must not wait (two seconds each) for a manager to map or withdraw them.
  local key='HKCU\Software\Wine\X11 Driver'
  vt_wine reg add "$key" /v UseTakeFocus /d N /f </dev/null >/dev/null 2>&1
  vt_wine reg add "$key" /v Managed /d N /f </dev/null >/dev/null 2>&1
  # With no notification area on the display, Wine would show a window of its own for a program's
  # icon, in front of the windows the tests type into: the icon is docked only where a tray is.
  vt_wine reg add "$key" /v ShowSystray /d N /f </dev/null >/dev/null 2>&1
  # Wine's desktop process reads that once, as it starts: a new prefix's, started before the
  # setting was there, starts again.
  [ "$new" = 0 ] || { wineserver -k && wineserver -p && vt_wine wineboot </dev/null >/dev/null 2>&1; }
}

# Ends the wineserver of WINEPREFIX, and with it every Wine program there; the display stays.
vt_wine_down() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}

# ---- Waiting, and the processes a script starts: tracked, so that its clean-up ends every one ----

# Polls COMMAND until it succeeds or SECONDS pass.
vt_wait() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

VT_PIDS=()
vt_track() { VT_PIDS+=("$@"); }

# Drops a process that has been waited for: its id may be reused.
vt_forget() {
  local pid kept=()
  for pid in "${VT_PIDS[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  VT_PIDS=("${kept[@]}")
}

# Ends every tracked process and waits for it.
vt_end_all() {
  local pid
  for pid in "${VT_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${VT_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  VT_PIDS=()
}

# Ends PID if it still runs and waits until it is gone.
vt_stop() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  vt_forget "$1"
}

# Waits up to SECONDS for PID (a child of this shell) to end; sets EXIT_CODE, 124 while it
# still runs.
vt_wait_exit() {
  local pid=$1 deadline=$((SECONDS + $2))
  EXIT_CODE=124
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
  EXIT_CODE=0
  wait "$pid" || EXIT_CODE=$?
  vt_forget "$pid"
}

# True once COMMAND prints something, and the same again half a second later: what a window
# shows has stopped changing. Sets SETTLED to it.
vt_settled() {
  local before
  before=$("$@")
  sleep 0.5
  SETTLED=$("$@")
  [ -n "$SETTLED" ] && [ "$SETTLED" = "$before" ]
}

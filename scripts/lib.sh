# Shell helpers shared by the run, test and benchmark commands. Source it; do not run it.

VT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VT_PACKAGES=(cmake make g++ googletest g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-i686-dev
  mingw-w64-x86-64-dev binutils-mingw-w64-i686 wine wine64 wine32:i386 xvfb xdotool x11-utils
  x11-xserver-utils imagemagick fontconfig fonts-wqy-zenhei fonts-arphic-uming locales python3
  libx11-dev libxtst-dev libxi-dev libxft-dev libxrandr-dev libfontconfig-dev openbox dpkg-dev
  libpng-dev lintian desktop-file-utils man-db unzip mmdebstrap clang-14 libclang-rt-14-dev)

vt_log() { printf '== %s\n' "$*" >&2; }

# Installs whatever is missing; quick when everything is there already.
vt_install_deps() {
  local missing=() p
  for p in "${VT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    vt_log "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    $sudo locale-gen >/dev/null
  fi
}

# 32 where this kernel runs 32-bit Wine, else 64: some hosts allow 64-bit user code only.
vt_wine_bits() {
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then echo 32; else echo 64; fi
}

vt_wine() { "$VT_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$@"; }

# Starts Xvfb on a free display number and exports DISPLAY.
vt_start_xvfb() {
  local n=${1:-90}
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  # -noreset: the server must not restart whenever its last client leaves between two tests.
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  VT_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  vt_log "Xvfb did not start on $DISPLAY"
  return 1
}

# Brings up the wineserver and the prefix under $1; creates the prefix the first time.
vt_wine_up() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ "$VT_WINE_BITS" = 32 ]; then export WINEARCH=win32; else export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64; fi
  mkdir -p "$WINEPREFIX"
  wineserver -p
  vt_wine wineboot </dev/null >/dev/null 2>&1
  # There is no window manager on the virtual display: an X FocusIn must activate the Wine
  # window, and windows must not wait (two seconds each) for a manager to map or withdraw them.
  local key='HKCU\Software\Wine\X11 Driver'
  vt_wine reg add "$key" /v UseTakeFocus /d N /f </dev/null >/dev/null 2>&1
  vt_wine reg add "$key" /v Managed /d N /f </dev/null >/dev/null 2>&1
}

vt_wine_down() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  [ -n "${VT_XVFB_PID:-}" ] && kill "$VT_XVFB_PID" 2>/dev/null || true
}

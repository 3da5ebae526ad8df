#!/usr/bin/env bash
# The release as a user gets it: two clean release builds in different places give the same
# bytes; the zip and the Debian package hold what they should; the package installs, runs on
# the display and goes away; the Windows program from the zip starts under Wine.
#
# Needs root (or sudo -n) to install the package. Takes from the environment, when set (the
# test command sets them): DISPLAY, VT_WINE_BITS and WINEPREFIX (else it starts its own Xvfb
# and Wine prefix); VT_PRODUCT32, the 32-bit product the zip must hold (build/win32's); and
# VT_WINE_TRAINER, the same sources built for the Wine that runs here (build/win64's where the
# kernel runs no 32-bit code).
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
# check_wait SECONDS COMMAND...: the end-to-end scripts' wait on a condition with a deadline.
source "$(dirname "$0")/../e2e/checks.sh"
cd "$VT_ROOT"

FAILS=0
PASSES=0
ok() { echo "ok: $*"; PASSES=$((PASSES + 1)); }
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
# expect NAME COMMAND...: one check, passed when COMMAND succeeds.
expect() {
  local name=$1
  shift
  if "$@"; then ok "$name"; else fail "$name"; fi
}
gone() { ! kill -0 "$TRAINER_PID" 2>/dev/null; }

VERSION=$(sed -n 's/^project(vantrope_trainer VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
HOTKEYS=$(grep -v '^#' tests/e2e/hotkeys.txt)
CAPTION="Vantrope修改器V1.0  By：Ketterly"
T=$(mktemp -d "${TMPDIR:-/tmp}/vt-release-check.XXXXXX")
SHM=
cleanup() {
  [ -z "${TRAINER_PID:-}" ] || kill "$TRAINER_PID" 2>/dev/null
  [ -z "$SHM" ] || rm -rf "$SHM"
  [ -z "${OWN_PREFIX:-}" ] || WINEPREFIX=$OWN_PREFIX wineserver -k 2>/dev/null
  [ -z "${VT_XVFB_PID:-}" ] || kill "$VT_XVFB_PID" 2>/dev/null
  rm -rf "$T"
}
trap cleanup EXIT
# The installed program and the Windows one both show windows.
if [ -z "${DISPLAY:-}" ]; then
  vt_start_xvfb 190 || { fail "no display"; exit 1; }
fi

# --- Two clean builds, apart in place (another file system where there is one to use), in the
# length of their paths and in time, must give the same sums.
mkdir -p "$T/first"
second=$T/second-tree-with-a-longer-path
if [ -w /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt 204800 ]; then
  SHM=$(mktemp -d /dev/shm/vt-release-check.XXXXXX) && second=$SHM/second-tree-with-a-longer-path
fi
mkdir -p "$second"
for build in "$T/first" "$second"; do
  start=$SECONDS
  if ! TMPDIR=$build bash scripts/release.sh "$build/out" >"$build/log" 2>&1; then
    cat "$build/log"
    fail "release build in $build"
    exit 1
  fi
  echo "release built in $build in $((SECONDS - start)) s"
done
cat "$T/first/out/SHA256SUMS"
if cmp -s "$T/first/out/SHA256SUMS" "$second/out/SHA256SUMS"; then
  ok "two clean builds in different directories give the same SHA256SUMS"
else
  fail "the two builds differ:"
  diff "$T/first/out/SHA256SUMS" "$second/out/SHA256SUMS"
fi
sums_match() { (cd "$1" && sha256sum --quiet -c SHA256SUMS); }
expect "SHA256SUMS matches the packages" sums_match "$T/first/out"
out=$T/first/out
zip=$out/vantrope-trainer-$VERSION-win32.zip
deb=$out/vantrope-trainer_$VERSION-1_$(dpkg --print-architecture).deb
for file in "$zip" "$deb"; do
  [ -f "$file" ] || { fail "no $(basename "$file") in the release: $(ls "$out")"; exit 1; }
done

# No path of either build tree anywhere in what ships.
no_build_paths() { ! grep -q -a -e "$T" -e "$second" -e "$VT_ROOT" "$@"; }

# --- The Windows zip.
mkdir "$T/zip"
unzip -q "$zip" -d "$T/zip"
expect "the zip holds LICENSE.txt, README.txt and vantrope-trainer.exe, nothing else" \
  test "$(cd "$T/zip" && find . -type f | sort | tr '\n' ' ')" = \
  "./LICENSE.txt ./README.txt ./vantrope-trainer.exe "
notepad_text() {  # every line ends CRLF; ASCII, or UTF-8 with its mark
  [ -s "$1" ] && [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ] &&
    { ! LC_ALL=C grep -qP '[^\x00-\x7f]' "$1" || [ "$(head -c3 "$1")" = $'\xef\xbb\xbf' ]; }
}
for text in README.txt LICENSE.txt; do
  expect "$text has CRLF line ends and an encoding Notepad reads" notepad_text "$T/zip/$text"
done
same_text() { tr -d '\r' <"$1" | cmp -s - "$2"; }
expect "LICENSE.txt is LICENSE" same_text "$T/zip/LICENSE.txt" LICENSE
readme_has_keys() {
  local key code
  while read -r key code; do
    grep -qE "(^|  )$key +$code( |"$'\r'"$)" "$T/zip/README.txt" || { echo "no '$key $code'"; return 1; }
  done <<<"$HOTKEYS"
  ! grep -qE '\*\*|`|\||^#' "$T/zip/README.txt"
}
expect "README.txt lists every key and its code, as plain text" readme_has_keys
# The README's sections for developers (from "Two commands" on) stay out of it.
readme_for_players() {
  local title
  while read -r title; do
    ! grep -qF "$title" "$T/zip/README.txt" || { echo "has '$title'"; return 1; }
  done < <(sed -n '/^## Two commands/,$ s/^## //p' README.md)
  grep -q '^Releases' "$T/zip/README.txt"
}
expect "README.txt holds the player's sections, not the developer's" readme_for_players
exe=$T/zip/vantrope-trainer.exe
pe32_gui() {
  local headers
  headers=$(i686-w64-mingw32-objdump -p "$1") &&
    grep -q 'Magic.*010b.*(PE32)' <<<"$headers" && grep -q '(Windows GUI)' <<<"$headers"
}
expect "the zip's exe is a 32-bit (PE32, i386) GUI program" pe32_gui "$exe"
link_date() { TZ=UTC i686-w64-mingw32-objdump -p "$1" | sed -n 's/^Time\/Date\t*//p'; }
expect "its PE header carries no link date" test "$(link_date "$exe")" = "Thu Jan  1 00:00:00 1970"
file_version() { i686-w64-mingw32-windres -i "$1" -O rc | sed -n 's/.*VALUE "FileVersion", "\(.*\)"/\1/p'; }
expect "its version resource says $VERSION" test "$(file_version "$exe")" = "$VERSION"
expect "no build path in the exe" no_build_paths "$exe"
product32=${VT_PRODUCT32:-$VT_ROOT/build/win32/vantrope-trainer.exe}
expect "the zip's exe is byte-identical to the tested 32-bit product ($product32)" \
  cmp -s "$exe" "$product32"

# --- The Debian package.
mkdir "$T/deb"
dpkg-deb -x "$deb" "$T/deb"
field() { dpkg-deb -f "$deb" "$1"; }
expect "package vantrope-trainer, version $VERSION-1" \
  test "$(field Package) $(field Version)" = "vantrope-trainer $VERSION-1"
# Only dpkg-shlibdeps writes the minimum versions of the C library's symbols used.
depends=$(field Depends)
computed_depends() { grep -q 'libc6 (>= 2\.[0-9]*)' <<<"$depends" && grep -q 'libx11-6' <<<"$depends"; }
expect "its dependencies come from the binary: $depends" computed_depends
want_listing="drwxr-xr-x ./usr/
drwxr-xr-x ./usr/bin/
-rwxr-xr-x ./usr/bin/vantrope-trainer
drwxr-xr-x ./usr/share/
drwxr-xr-x ./usr/share/applications/
-rw-r--r-- ./usr/share/applications/vantrope-trainer.desktop
drwxr-xr-x ./usr/share/doc/
drwxr-xr-x ./usr/share/doc/vantrope-trainer/
-rw-r--r-- ./usr/share/doc/vantrope-trainer/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/vantrope-trainer/copyright
drwxr-xr-x ./usr/share/icons/
drwxr-xr-x ./usr/share/icons/hicolor/
drwxr-xr-x ./usr/share/icons/hicolor/32x32/
drwxr-xr-x ./usr/share/icons/hicolor/32x32/apps/
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/vantrope-trainer.png
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man1/
-rw-r--r-- ./usr/share/man/man1/vantrope-trainer.1.gz"
listing=$(dpkg-deb -c "$deb" | awk '$2 == "root/root" { print $1, $6 }')
if [ "$listing" = "$want_listing" ]; then
  ok "the package holds the program, desktop entry, icon, man page, copyright and changelog, root-owned"
else
  fail "the package's files:"
  diff <(echo "$want_listing") <(dpkg-deb -c "$deb")
fi
# The machine-readable copyright file's licence paragraph, unindented, is LICENSE.
licence_paragraph() {
  awk '/^License: Expat$/ { text = ""; next }
       /^ / { line = substr($0, 2); text = text (line == "." ? "" : line) "\n" }
       END { printf "%s", text }' "$1"
}
copyright_has_licence() { licence_paragraph "$1" | cmp -s - LICENSE; }
expect "the copyright file carries LICENSE's text" \
  copyright_has_licence "$T/deb/usr/share/doc/vantrope-trainer/copyright"
bin=$T/deb/usr/bin/vantrope-trainer
stripped() { ! readelf -S "$1" | grep -q '\.symtab'; }
expect "the program is stripped" stripped "$bin"
expect "no build path in the program" no_build_paths "$bin"
gzip_plain() {  # gzip -n: neither a name nor a date in the header
  [ "$(od -An -tx1 -j3 -N5 "$1" | tr -d ' ')" = 0000000000 ]
}
for gz in usr/share/man/man1/vantrope-trainer.1.gz usr/share/doc/vantrope-trainer/changelog.Debian.gz; do
  expect "$(basename "$gz") has no name or date in its gzip header" gzip_plain "$T/deb/$gz"
done
valid_entry() { local report; report=$(desktop-file-validate "$1" 2>&1) && [ -z "$report" ]; }
expect "the desktop entry is valid" valid_entry "$T/deb/usr/share/applications/vantrope-trainer.desktop"
png=$T/deb/usr/share/icons/hicolor/32x32/apps/vantrope-trainer.png
icon_from_ico() {
  [ "$(identify -format '%m %wx%h' "$1")" = "PNG 32x32" ] &&
    [ "$(compare -metric AE app/res/trainer.ico "$1" null: 2>&1)" = 0 ]
}
expect "the icon is a 32x32 PNG with the same pixels as app/res/trainer.ico" icon_from_ico "$png"
man_text=$(MANWIDTH=100 man -l "$T/deb/usr/share/man/man1/vantrope-trainer.1.gz" 2>&1)
# The options as the program's own --help names them, e.g. "-h, --help".
help_options=$(env -u DISPLAY "$bin" --help | sed -n 's/^  \(-[^ ]*\( -[^ ]*\)\?\) .*/\1/p')
man_lists() {
  local key code option status
  while read -r key code; do
    grep -qE "^ +$key +$code$" <<<"$man_text" || { echo "no key $key ($code)"; return 1; }
  done <<<"$HOTKEYS"
  [ "$(grep -c . <<<"$help_options")" -ge 3 ] || { echo "--help names no options"; return 1; }
  while read -r option; do
    grep -qE -- "^ +$option" <<<"$man_text" || { echo "no $option"; return 1; }
  done <<<"$help_options"
  for status in 0 2 255; do
    sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$man_text" | grep -qE "^ +$status +[A-Z]" ||
      { echo "no exit status $status"; return 1; }
  done
}
expect "the man page lists every key and code, the options and the exit statuses" man_lists
lintian_out=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges')
echo "lintian: ${lintian_out:-no tags}"
no_errors() { ! grep -q '^E:' <<<"$lintian_out"; }
expect "lintian reports no errors" no_errors

# --- Installed, it works; removed, it is gone.
sudo=
[ "$(id -u)" = 0 ] || sudo="sudo -n"
man_page=/usr/share/man/man1/vantrope-trainer.1.gz
# Minimal images tell dpkg to leave out manuals and documents: this package's are let in.
if $sudo dpkg --path-include="$man_page" --path-include='/usr/share/doc/vantrope-trainer/*' \
  -i "$deb" >"$T/dpkg.log" 2>&1; then
  ok "dpkg -i installs the package"
  expect "man -w finds the installed man page" test "$(man -w vantrope-trainer 2>&1)" = "$man_page"
  exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/vantrope-trainer.desktop)
  expect "the desktop entry starts the installed program" \
    test "$(command -v "${exec_line%% *}")" = /usr/bin/vantrope-trainer
  # ENV|ARGS|EXIT STATUS|FIRST LINE OF STDOUT
  n=999
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  free_display=:$n
  while IFS='|' read -r env args want_status want_out; do
    env $env vantrope-trainer $args </dev/null >"$T/run.out" 2>/dev/null
    got_status=$?
    got_out=$(head -1 "$T/run.out")
    expect "vantrope-trainer${args:+ $args}${env:+ with $env} exits $want_status${want_out:+, printing '$want_out'}" \
      test "$got_status|$got_out" = "$want_status|$want_out"
  done <<EOF
|--version|0|vantrope-trainer $VERSION
|--pace=1001|2|
DISPLAY=$free_display||255|
EOF
  vantrope-trainer </dev/null >"$T/trainer.out" 2>&1 &
  TRAINER_PID=$!
  trainer_window() { xdotool search --onlyvisible --pid "$TRAINER_PID" >/dev/null 2>&1; }
  if check_wait 20 trainer_window; then
    ok "the installed program shows its window on $DISPLAY"
    kill -TERM "$TRAINER_PID"
    status=124
    check_wait 10 gone && { wait "$TRAINER_PID"; status=$?; }
    expect "SIGTERM closes it with exit status 0 (got $status)" test "$status" = 0
  else
    fail "the installed program shows no window: $(cat "$T/trainer.out")"
    kill "$TRAINER_PID" 2>/dev/null
  fi
  TRAINER_PID=
  $sudo dpkg -r vantrope-trainer >>"$T/dpkg.log" 2>&1
  removed() {
    [ ! -e /usr/bin/vantrope-trainer ] && [ ! -e "$man_page" ] &&
      ! dpkg-query -W -f='${Status}' vantrope-trainer 2>/dev/null | grep -q 'ok installed'
  }
  expect "dpkg -r removes it" removed
else
  fail "dpkg -i: $(cat "$T/dpkg.log")"
fi

# --- The Windows program from the zip, under Wine: --version shows a box with the caption as
# its title, and dismissing it ends the program with 0.
VT_WINE_BITS=${VT_WINE_BITS:-$(vt_wine_bits)}
export VT_WINE_BITS
if [ -z "${WINEPREFIX:-}" ]; then
  OWN_PREFIX=$T/wineprefix
  vt_wine_up "$OWN_PREFIX"
fi
if [ "$VT_WINE_BITS" = 32 ]; then
  wine_exe=$exe
  echo "running the zip's own vantrope-trainer.exe under Wine"
else
  wine_exe=${VT_WINE_TRAINER:-$VT_ROOT/build/win64/vantrope-trainer.exe}
  echo "this kernel runs no 32-bit code, so the zip's 32-bit exe cannot start here: it was" \
    "checked byte-identical to the 32-bit product above, and the 64-bit build of the same" \
    "sources ($wine_exe) runs instead"
fi
"$VT_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX" "$wine_exe" --version \
  </dev/null >/dev/null 2>&1 &
TRAINER_PID=$!
box() { BOX=$(xdotool search --onlyvisible --name "^$CAPTION\$" 2>/dev/null | head -1) && [ -n "$BOX" ]; }
if check_wait 60 box; then
  ok "--version under Wine shows a box titled '$CAPTION'"
  # Without a window manager the box has the keyboard once it has the X focus.
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$BOX" 2>/dev/null
    xdotool key Return
    check_wait 3 gone && break
  done
  status=124
  gone && { wait "$TRAINER_PID"; status=$?; }
  expect "Return dismisses it and the program exits with 0 (got $status)" test "$status" = 0
else
  fail "--version under Wine shows no box titled '$CAPTION'"
fi
TRAINER_PID=

echo "$PASSES passed, $FAILS failed"
[ "$FAILS" = 0 ]

#!/usr/bin/env bash
# The release as a user gets it: two clean release builds in different places give the same
# bytes; the zip and the Debian package hold what they should; the package installs, runs on
# the display and goes away; the Windows program from the zip starts under Wine.
#
# Needs root (or sudo -n) to install the package. Takes from the environment, when set (the
# test command sets them): DISPLAY, VT_WINE_BITS and WINEPREFIX (else it starts its own Xvfb
# and Wine prefix); VT_PRODUCT32, the 32-bit product the zip must hold (build/win32's); and
# VT_WINE_TRAINER, the same sources built for the Wine that runs here (build/win64's where the
# kernel runs no 32-bit code); VT_BUILDS_READY, a file the caller writes "ok" (or "failed") to
# once those two are built, for a check started while they build.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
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
sudo=
[ "$(id -u)" = 0 ] || sudo="sudo -n"
as_root() { $sudo "$@"; }

VERSION=$(sed -n 's/^project(vantrope_trainer VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
HOTKEYS=$(grep -v '^#' tests/e2e/hotkeys.txt)
CAPTION="Vantrope修改器V1.0  By：Ketterly"
T=$(mktemp -d "${TMPDIR:-/tmp}/vt-release-check.XXXXXX")
SHM=
ROOT=
# What is mounted in the clean root, deepest first.
root_mounts() {
  awk -v root="$ROOT" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r
}
cleanup() {
  # The clean root's tarball is left whole or not at all, and the second build's tree is in $T.
  [ -z "${ROOT_JOB:-}" ] || wait "$ROOT_JOB"
  [ -z "${SECOND_JOB:-}" ] || wait "$SECOND_JOB"
  [ -z "${TRAINER_PID:-}" ] || kill "$TRAINER_PID" 2>/dev/null
  [ -z "$SHM" ] || rm -rf "$SHM"
  [ -z "${OWN_PREFIX:-}" ] || WINEPREFIX=$OWN_PREFIX wineserver -k 2>/dev/null
  vt_stop_xvfb
  if [ -n "$ROOT" ]; then
    # The trainer may take a moment to let go of the display's socket.
    [ -z "${TRAINER_PID:-}" ] || vt_wait 5 gone
    local mount
    for mount in $(root_mounts); do
      ${sudo:-} umount "$mount" 2>/dev/null || ${sudo:-} umount -l "$mount"
    done
    # Removing the root while something is still mounted in it would reach through to the
    # display's socket or /proc: then it stays.
    if [ -n "$(root_mounts)" ]; then
      echo "FAIL: still mounted in $ROOT, left in place: $(root_mounts | tr '\n' ' ')"
      return
    fi
    ${sudo:-} rm -rf "$ROOT"
  fi
  rm -rf "$T"
}
trap cleanup EXIT
# The installed program and the Windows one both show windows.
if [ -z "${DISPLAY:-}" ]; then
  vt_start_xvfb 190 || { fail "no display"; exit 1; }
fi

# --- The minimal Debian 12 root the package is installed in further down, made beside the
# builds: from the archive this machine's apt uses for Debian 12, read from its sources whatever
# their format, through apt's proxy where it has one.
mapfile -t debian_sources < <(apt-get indextargets --no-release-info \
  --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(TARGET_OF)' 'Identifier: Packages' |
  awk '$2 ~ /^bookworm(-updates|-security)?$/ && $3 == "main" && $4 == "deb" { print "deb " $1 " " $2 " main" }' |
  sort -u)
mapfile -t apt_proxy < <(apt-config dump | sed -n 's/^Acquire::[a-z]*::Proxy[ :].*/--aptopt=&/p')
# The root is built once and kept under build/ as a tarball for a week: building it takes the
# archive and most of a minute, and apt fetches the package's dependencies afresh each run anyway.
root_cache=$VT_ROOT/build/release-check
root_key=$(printf '%s\n' "bookworm apt $(dpkg --print-architecture)" "${debian_sources[@]}" |
  sha256sum | cut -c1-12)
root_tar=$root_cache/debian12-root-$root_key.tar
# Exits 0 with the root's tarball in place, 1 with no archive to make it from, 2 when making it
# failed; says what it did on stdout.
make_root_tar() {
  local start=$SECONDS
  if [ ${#debian_sources[@]} = 0 ]; then
    return 1
  elif [ -n "$(find "$root_tar" -mtime -7 2>/dev/null)" ]; then
    echo "the clean Debian 12 root comes from $root_tar"
    return 0
  fi
  mkdir -p "$root_cache"
  as_root rm -f "$root_cache"/debian12-root-*.tar "$root_tar.part"
  echo "building a clean Debian 12 root from: $(printf '%s; ' "${debian_sources[@]}")"
  if as_root mmdebstrap --variant=apt --format=tar "${apt_proxy[@]}" bookworm "$root_tar.part" \
    "${debian_sources[@]}" && as_root mv "$root_tar.part" "$root_tar"; then
    echo "clean Debian 12 root built in $((SECONDS - start)) s"
  else
    as_root rm -f "$root_tar.part"
    return 2
  fi
}
make_root_tar >"$T/root.log" 2>&1 &
ROOT_JOB=$!

# --- Two clean builds, apart in place (another file system where there is one to use), in the
# length of their paths and in time, must give the same sums; the first one's packages are the
# ones checked.
mkdir -p "$T/first"
second=$T/second-tree-with-a-longer-path
if [ -w /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt 204800 ]; then
  SHM=$(mktemp -d /dev/shm/vt-release-check.XXXXXX) && second=$SHM/second-tree-with-a-longer-path
fi
mkdir -p "$second"
# build_release DIR: a release built in DIR, its log shown when it fails.
build_release() {
  local start=$SECONDS
  if ! TMPDIR=$1 bash scripts/release.sh "$1/out" >"$1/log" 2>&1; then
    cat "$1/log"
    return 1
  fi
  echo "release built in $1 in $((SECONDS - start)) s"
}
build_release "$T/first" || { fail "release build in $T/first"; exit 1; }
# The second, started once the first is done, builds while the first one's packages are checked;
# the sums are compared at the end.
build_release "$second" >"$T/second.out" 2>&1 &
SECOND_JOB=$!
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
# The README's sections for developers, after the marker that ends the player's text, stay out
# of it; without the marker there is nothing to tell them apart by.
readme_for_players() {
  local marker="<!-- The player's text ends here" title
  grep -q "^$marker" README.md || { echo "README.md has no line starting '$marker'"; return 1; }
  while read -r title; do
    ! grep -qF "$title" "$T/zip/README.txt" || { echo "has '$title'"; return 1; }
  done < <(sed -n "\|^$marker|,\$ s/^## //p" README.md)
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
builds_ready() {
  [ -n "${VT_BUILDS_READY:-}" ] || return 0
  vt_wait 3600 test -s "$VT_BUILDS_READY" && [ "$(cat "$VT_BUILDS_READY")" = ok ]
}
builds_ready || fail "the caller's builds failed: there is nothing to compare the zip's exe with"
product32=${VT_PRODUCT32:-$VT_ROOT/build/win32/vantrope-trainer.exe}
expect "the zip's exe is byte-identical to the tested 32-bit product ($product32)" \
  cmp -s "$exe" "$product32"
# The size the README tells a newcomer is the one the benchmarks measured, in whole KiB.
bench_bytes=$(sed -n 's/^| Executable, 32-bit (the product), bytes | \([0-9,]*\) .*/\1/p' BENCHMARKS.md |
  tr -d ,)
readme_kib=$(sed -n 's/.*It is a \([0-9]*\) KiB$/\1/p' README.md)
expect "the README's size (${readme_kib:-none} KiB) is BENCHMARKS.md's (${bench_bytes:-none} bytes)" \
  test -n "$bench_bytes" -a "$(((${bench_bytes:-0} + 512) / 1024))" = "${readme_kib:-}"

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
drwxr-xr-x ./usr/share/icons/hicolor/128x128/
drwxr-xr-x ./usr/share/icons/hicolor/128x128/apps/
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/vantrope-trainer.png
drwxr-xr-x ./usr/share/icons/hicolor/256x256/
drwxr-xr-x ./usr/share/icons/hicolor/256x256/apps/
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/vantrope-trainer.png
drwxr-xr-x ./usr/share/icons/hicolor/32x32/
drwxr-xr-x ./usr/share/icons/hicolor/32x32/apps/
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/vantrope-trainer.png
drwxr-xr-x ./usr/share/icons/hicolor/48x48/
drwxr-xr-x ./usr/share/icons/hicolor/48x48/apps/
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/vantrope-trainer.png
drwxr-xr-x ./usr/share/icons/hicolor/64x64/
drwxr-xr-x ./usr/share/icons/hicolor/64x64/apps/
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/vantrope-trainer.png
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man1/
-rw-r--r-- ./usr/share/man/man1/vantrope-trainer.1.gz"
listing=$(dpkg-deb -c "$deb" | awk '$2 == "root/root" { print $1, $6 }')
if [ "$listing" = "$want_listing" ]; then
  ok "the package holds the program, desktop entry, icons, man page, copyright and changelog, root-owned"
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
# Every library the program links comes with a package it depends on, so apt brings each one:
# the package that holds it on this machine, for the architecture the program is built for.
libraries_in_depends() {
  local multiarch named soname owner
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  named=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
  for soname in $(objdump -p "$bin" | sed -n 's/^ *NEEDED *//p'); do
    owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -1 | cut -d: -f1)
    [ -n "$owner" ] || { echo "no package here holds $soname"; return 1; }
    grep -qxF "$owner" <<<"$named" ||
      { echo "$soname is $owner's, which Depends does not name"; return 1; }
  done
}
expect "every library the program links is in a package it depends on" libraries_in_depends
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
# The larger sizes for scaled desktops: the files scripts/make_icon.py draws, each in its size's
# folder.
icon_size() {
  local size=$1 png=$T/deb/usr/share/icons/hicolor/$1x$1/apps/vantrope-trainer.png
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x$size" ] &&
    cmp -s "$png" "app/res/trainer-$size.png"
}
for size in 48 64 128 256; do
  expect "the ${size}x$size icon is app/res/trainer-$size.png" icon_size "$size"
done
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
  if vt_wait 20 trainer_window; then
    ok "the installed program shows its window on $DISPLAY"
    # A desktop finds the theme's larger icon sizes for the window through its menu entry.
    window=$(xdotool search --onlyvisible --pid "$TRAINER_PID" | head -1)
    wm_class=$(xprop -id "$window" WM_CLASS 2>&1)
    entry_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/vantrope-trainer.desktop)
    expect "the window's class is the desktop entry's StartupWMClass ($wm_class)" \
      test -n "$entry_class" -a "${wm_class##*, }" = "\"$entry_class\""
    kill -TERM "$TRAINER_PID"
    vt_wait_exit "$TRAINER_PID" 10
    status=$EXIT_CODE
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

# --- On a fresh Debian 12 as a new user has it: a minimal root (mmdebstrap's apt variant, nothing
# else in it), the package installed there with apt, which fetches its dependencies from the
# archive, and the program run from there on the display. The build machine's own packages (its
# fonts above all) cannot stand in for what the package fails to bring.
# The characters of the form's texts, as hexadecimal code points: decoded from the code page 936
# bytes app/form_texts.h holds, as the program decodes them (a face's name is not drawn).
FORM_CHARS=$(python3 - <<'PY'
import ast, re
source = open("app/form_texts.h", encoding="utf-8").read()
literal = r'"(?:[^"\\]|\\.)*"'
chars = set()
for name, body in re.findall(r"std::string_view (k\w+) =((?:\s*%s)+);" % literal, source):
    if not name.endswith("Face"):
        data = b"".join(ast.literal_eval("b" + part) for part in re.findall(literal, body))
        chars |= set(data.decode("cp936"))
print(" ".join("%x" % ord(c) for c in sorted(chars - set("\r\n"))))
PY
)
chinese_texts() { grep -qE '(^| )[4-9][0-9a-f]{3}( |$)' <<<"$FORM_CHARS"; }
expect "app/form_texts.h gives the texts' characters, Chinese ones among them" chinese_texts
# covers FONT_FILE: every face of the file has a glyph for each character of the form's texts.
covers() {
  python3 - "$1" "$FORM_CHARS" <<'PY'
import subprocess, sys
font, chars = sys.argv[1], [int(c, 16) for c in sys.argv[2].split()]
faces = subprocess.run(["fc-query", "-f", "%{index}\t%{family[0]}\t%{charset}\n", font],
                       capture_output=True, text=True).stdout.splitlines()
for face in faces:
    index, family, charset = face.split("\t")
    ranges = [(int(r.split("-")[0], 16), int(r.split("-")[-1], 16)) for r in charset.split()]
    missing = "".join(chr(c) for c in chars if not any(a <= c <= b for a, b in ranges))
    if missing:
        print(f"{font}, face {index} ({family}), has no glyph for: {missing}")
        sys.exit(1)
sys.exit(0 if faces else 1)
PY
}
# The font files the program has open (FreeType maps each file it reads), in FONTS.
open_fonts() {
  FONTS=$(as_root cat "/proc/$PROGRAM_PID/maps" 2>/dev/null |
    awk '$6 ~ /\.([Tt][Tt][FfCc]|[Oo][Tt][FfCc]|pcf(\.gz)?|pfb)$/ { print $6 }' | sort -u)
  [ -n "$FONTS" ]
}
fonts_cover() {
  local f
  [ -n "$FONTS" ] || return 1
  for f in $FONTS; do covers "$f" || return 1; done
}
# show_window NAME COMMAND...: starts the program and waits for its window. TRAINER_PID is what
# was started, PROGRAM_PID the program (sudo's child, where sudo starts it), WINDOW its window.
show_window() {
  local name=$1
  shift
  "$@" </dev/null >"$T/window.out" 2>&1 &
  TRAINER_PID=$!
  WINDOW=
  shown() {
    PROGRAM_PID=$(head -c 32 "/proc/$TRAINER_PID/task/$TRAINER_PID/children" 2>/dev/null)
    PROGRAM_PID=${PROGRAM_PID%% *}
    PROGRAM_PID=${PROGRAM_PID:-$TRAINER_PID}
    WINDOW=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | head -1)
    [ -n "$WINDOW" ]
  }
  if vt_wait 30 shown; then
    ok "$name shows its window on $DISPLAY"
  else
    fail "$name shows no window: $(cat "$T/window.out")"
    return 1
  fi
}
# close_window NAME: SIGTERM, as the session's end sends it, and the program ends with 0.
close_window() {
  kill -TERM "$TRAINER_PID"
  vt_wait_exit "$TRAINER_PID" 10
  local status=$EXIT_CODE
  expect "SIGTERM closes $1 with exit status 0 (got $status)" test "$status" = 0
  gone || kill -KILL "$TRAINER_PID" 2>/dev/null
  TRAINER_PID=
}
# The window's pixels, raw, so that two captures compare byte for byte. (Without a window import
# would wait for a click on the display.)
capture() { [ -n "$WINDOW" ] && import -window "$WINDOW" -depth 8 "rgb:$1" 2>/dev/null; }

# The build machine's picture of the window, drawn by the program from the package: the clean
# root's must be the same.
if show_window "the packaged program on the build machine" "$bin"; then
  vt_wait 10 open_fonts
  expect "on the build machine it draws the texts with fonts that have their glyphs: ${FONTS:-none}" \
    fonts_cover
  settled() {
    capture "$T/window.next" && cmp -s "$T/window.next" "$T/window.rgb" ||
      { mv -f "$T/window.next" "$T/window.rgb" 2>/dev/null; false; }
  }
  vt_wait 10 settled || fail "the build machine's picture of the window does not hold still"
  close_window "the packaged program on the build machine"
fi

# The clean root was made beside the builds.
start=$SECONDS
wait "$ROOT_JOB"
case $? in
  0) cat "$T/root.log" ;;
  1) fail "this machine's apt names no Debian 12 archive (bookworm main) to build a clean root from" ;;
  *)
    tail -n 20 "$T/root.log"
    fail "mmdebstrap could not build a Debian 12 root (is mmdebstrap there, the archive in reach?)"
    ;;
esac
ROOT_JOB=
if [ -f "$root_tar" ]; then
  ROOT=$T/root
  as_root mkdir "$ROOT"
  as_root tar -xf "$root_tar" -C "$ROOT"
  as_root cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
  as_root mount -t proc proc "$ROOT/proc"
  # The test's display through its socket (a server on TCP or on an abstract socket is reached
  # without it), and its cookie where it has one.
  root_env=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "DISPLAY=$DISPLAY")
  socket=/tmp/.X11-unix/X${DISPLAY#*:}
  socket=${socket%.*}
  if [ -S "$socket" ]; then
    as_root mkdir -p "$ROOT/tmp/.X11-unix"
    as_root touch "$ROOT$socket"
    as_root mount --bind "$socket" "$ROOT$socket"
  fi
  cookie=${XAUTHORITY:-$HOME/.Xauthority}
  if [ -r "$cookie" ]; then
    as_root cp "$cookie" "$ROOT/tmp/xauthority"
    root_env+=(XAUTHORITY=/tmp/xauthority)
  fi
  in_root=($sudo chroot "$ROOT" env -i "${root_env[@]}")
  as_root cp "$deb" "$ROOT/tmp/"
  if "${in_root[@]}" apt-get update -q >"$T/apt.log" 2>&1 &&
    "${in_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
      "/tmp/$(basename "$deb")" >>"$T/apt.log" 2>&1; then
    ok "apt installs the package into a clean Debian 12 root, with what it depends on"
    echo "apt installed: $(sed -n 's/^Setting up \([^ ]*\) .*/\1/p' "$T/apt.log" | tr '\n' ' ')"
    expect "there, --version says vantrope-trainer $VERSION" \
      test "$("${in_root[@]}" vantrope-trainer --version 2>&1 | head -1)" = "vantrope-trainer $VERSION"
    in_root_file() { as_root test -s "$ROOT$1"; }
    expect "there, the man page is installed" in_root_file "$man_page"
    entry=$ROOT/usr/share/applications/vantrope-trainer.desktop
    exec_line=$(sed -n 's/^Exec=//p' "$entry" 2>/dev/null)
    expect "there, the menu entry starts the installed program" \
      test "$("${in_root[@]}" sh -c "command -v ${exec_line%% *}")" = /usr/bin/vantrope-trainer
    icon=$(sed -n 's/^Icon=//p' "$entry" 2>/dev/null)
    menu_icons() {
      local size
      [ -n "$icon" ] || return 1
      for size in 32 48 64 128 256; do
        in_root_file "/usr/share/icons/hicolor/${size}x$size/apps/$icon.png" ||
          { echo "no ${size}x$size $icon.png"; return 1; }
      done
    }
    expect "there, the menu entry's icon is in the hicolor theme at every size" menu_icons
    if show_window "the program in the clean root" "${in_root[@]}" vantrope-trainer; then
      # The font it draws with, found as the program finds it, has every glyph, and comes with
      # the package: from the first of its font dependency's alternatives, the one apt installs
      # where there is none of them yet.
      vt_wait 10 open_fonts
      expect "there, it draws the texts with fonts that have their glyphs: ${FONTS:-none}" \
        fonts_cover
      font_package=$(field Depends | tr ',' '\n' | grep 'fonts-' | head -1 | sed 's/^ *//;s/[ (|].*//')
      from_font_package() {
        local f owner
        [ -n "$FONTS" ] && [ -n "$font_package" ] || return 1
        for f in $FONTS; do
          owner=$("${in_root[@]}" dpkg -S "${f#"$ROOT"}" 2>/dev/null | cut -d: -f1)
          [ "$owner" = "$font_package" ] || { echo "${f#"$ROOT"} is from '$owner'"; return 1; }
        done
      }
      expect "that font is from $font_package, the package's font dependency" from_font_package
      same_window() { capture "$T/window-root.rgb" && cmp -s "$T/window-root.rgb" "$T/window.rgb"; }
      if [ -s "$T/window.rgb" ] && vt_wait 10 same_window; then
        ok "there, its window looks as on the build machine, pixel for pixel"
      else
        mkdir -p "$root_cache"
        cp "$T/window.rgb" "$root_cache/window-build-machine.rgb" 2>/dev/null
        cp "$T/window-root.rgb" "$root_cache/window-clean-root.rgb" 2>/dev/null
        fail "there, its window differs from the build machine's in" \
          "$(cmp -l "$T/window-root.rgb" "$T/window.rgb" 2>&1 | wc -l) bytes (raw RGB of" \
          "$(xwininfo -id "$WINDOW" | awk '/Width:|Height:/ { printf "%s ", $2 }')pixels:" \
          "$root_cache/window-*.rgb)"
      fi
      close_window "the program in the clean root"
    fi
  else
    tail -n 20 "$T/apt.log"
    fail "apt cannot install the package into the clean Debian 12 root (is the archive in reach?)"
  fi
fi
echo "the clean root's checks took $((SECONDS - start)) s"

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
if vt_wait 60 box; then
  ok "--version under Wine shows a box titled '$CAPTION'"
  # Without a window manager the box has the keyboard once it has the X focus.
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$BOX" 2>/dev/null
    xdotool key Return
    vt_wait_exit "$TRAINER_PID" 3 && break
  done
  status=$EXIT_CODE
  expect "Return dismisses it and the program exits with 0 (got $status)" test "$status" = 0
else
  fail "--version under Wine shows no box titled '$CAPTION'"
fi
TRAINER_PID=

# --- The second build, apart in place and in time, gives the same sums.
wait "$SECOND_JOB"
second_built=$?
SECOND_JOB=
cat "$T/second.out"
cat "$T/first/out/SHA256SUMS"
if [ "$second_built" != 0 ]; then
  fail "release build in $second"
elif cmp -s "$T/first/out/SHA256SUMS" "$second/out/SHA256SUMS"; then
  ok "two clean builds in different directories give the same SHA256SUMS"
else
  fail "the two builds differ:"
  diff "$T/first/out/SHA256SUMS" "$second/out/SHA256SUMS"
fi

echo "$PASSES passed, $FAILS failed"
[ "$FAILS" = 0 ]

#!/usr/bin/env bash
# Builds the release packages: release.sh [OUT_DIR]   (default: build/release)
# Writes the Windows zip (the 32-bit program, README.txt, LICENSE.txt), the Debian package of
# the native Linux build and SHA256SUMS to OUT_DIR. Each is built in a clean temporary tree
# (under TMPDIR) from a snapshot of the sources git knows about, optimised and without the
# tests, and dated by the last commit, so one commit gives the same bytes wherever and
# whenever it is built.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$VT_ROOT"
vt_install_deps

out=$(realpath -m "${1:-build/release}")
umask 022
export LC_ALL=C TZ=UTC
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) ||
  { vt_log "release.sh needs the git checkout: its last commit dates the release"; exit 1; }
export SOURCE_DATE_EPOCH
jobs=$(nproc)

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrope-release.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The committed files with the working tree's changes and new files (not the ignored ones, nor
# build trees): a clean checkout gives exactly the commit.
[ -z "$(git status --porcelain --untracked-files=normal)" ] ||
  vt_log "the working tree differs from the last commit: the release holds its changes"
mkdir "$work/src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$work/src"

# configure+build+package NAME [CMAKE ARGS...]; the log is shown only when a step fails.
package() {
  local name=$1
  shift
  local dir=$work/$name log=$work/$name.log
  # Only what the packages hold is built: CPack then installs without building everything.
  if ! { cmake -S "$work/src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVT_TESTS=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" &&
    cmake --build "$dir" -j "$jobs" --target vantrope-trainer vt_package_files &&
    (cd "$dir" && cpack); } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    vt_log "the $name package failed (log above)"
    return 1
  fi
}

# Debian's own hardening flags, without its debug info and its own path mapping (the build maps
# the source and build trees itself).
debian_flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" |
    tr ' ' '\n' | grep -v -e '^-g$' -e '^-ffile-prefix-map=' | tr '\n' ' '
}

# Both at once: much of each is configuring and packaging, which use one core.
vt_log "building the Windows package (32-bit) and the Debian package"
package win32 --toolchain "$work/src/cmake/toolchain-i686-mingw.cmake" &
windows=$!
package native "-DCMAKE_CXX_FLAGS=$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(debian_flags LDFLAGS)" &
debian=$!
built=0
wait "$windows" || built=1
wait "$debian" || built=1
[ "$built" = 0 ]

mkdir -p "$out"
rm -f "$out"/vantrope-trainer-*.zip "$out"/vantrope-trainer_*.deb "$out/SHA256SUMS"
cp "$work"/win32/vantrope-trainer-*-win32.zip "$work"/native/vantrope-trainer_*.deb "$out/"
(cd "$out" && sha256sum vantrope-trainer-*-win32.zip vantrope-trainer_*.deb >SHA256SUMS)
vt_log "release written to $out:"
cat "$out/SHA256SUMS"

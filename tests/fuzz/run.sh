#!/usr/bin/env bash
# Fuzzes the settings file's reader and the command line's with libFuzzer, under AddressSanitizer
# and UBSan: run.sh [SECONDS] (5 by default). Builds its own instrumented copy of the readers into
# build/fuzz/ with clang, whichever preset called it. Exits 1 on a crash, a sanitizer's report or
# a broken check; 77 (CTest's skip) when clang++-14 is not installed.
set -uo pipefail
seconds=${1:-5}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$root/tests/fuzz
out=$root/build/fuzz
cxx=clang++-14

if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: skipped: $cxx is not installed (Debian: apt install clang-14 libclang-rt-14-dev)"
  exit 77
fi

mkdir -p "$out/corpus"
fuzzer=$out/settings_fuzz
sources=("$root/app/options.cpp" "$root/app/settings.cpp" "$root/trainer/bindings.cpp"
  "$root/trainer/names.cpp" "$root/trainer/code_text.cpp"
  "$here/settings_fuzz.cpp")
# Rebuilt when it or anything it is built from is newer: the sources, the headers and this script.
if [ ! -x "$fuzzer" ] ||
  [ -n "$(find "${sources[@]}" "$root/app" "$root/trainer" "$root/platform" "$here/run.sh" \
    -maxdepth 1 \( -name '*.cpp' -o -name '*.h' -o -name run.sh \) -newer "$fuzzer" | head -1)" ]; then
  echo "fuzz: building $fuzzer"
  if ! "$cxx" -std=c++20 -O1 -g -Wall -Wextra -Werror -I"$root" -DVT_VERSION='"fuzz"' \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
    "${sources[@]}" -o "$fuzzer.new"; then
    echo "fuzz: FAILED: the fuzzer did not build"
    exit 1
  fi
  mv "$fuzzer.new" "$fuzzer"
fi

# New inputs go to build/fuzz/corpus; the seeds in the source tree are only read.
log=$out/run.log
"$fuzzer" -max_total_time="$seconds" -timeout=10 -error_exitcode=1 -timeout_exitcode=1 \
  -dict="$here/settings.dict" -artifact_prefix="$out/" -print_final_stats=1 \
  "$out/corpus" "$here/corpus" >"$log" 2>&1
status=$?
# A report the sanitizers made without ending the run counts as much as a crash.
if [ "$status" != 0 ] || grep -qE 'runtime error:|ERROR: (Address|Leak|Undefined)Sanitizer|^broken: ' "$log"; then
  tail -n 60 "$log"
  echo "fuzz: FAILED (status $status); the input is saved under $out/, the whole log in $log"
  exit 1
fi
echo "fuzz: $(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$') inputs in ${seconds}s, nothing found"

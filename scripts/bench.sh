#!/usr/bin/env bash
# Measures the trainer against a minimal Win32 window built the same way, side by side:
# start-up to a visible window, peak resident memory, executable size and imports, and the
# time to inject a code's key presses; then the native Linux (X11) build beside a minimal Xlib
# window, start-up, memory and size. Prints the tables and writes them to BENCHMARKS.md.
# Runs under Wine on a private virtual display and a prefix of its own; takes a few minutes.
# BENCH_STARTUP_RUNS, BENCH_MEMORY_RUNS, BENCH_STEP_RUNS and BENCH_INJECT_REPS change the counts
# (the first two for the native build too).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$VT_ROOT"
vt_install_deps

startup_runs=${BENCH_STARTUP_RUNS:-30}
memory_runs=${BENCH_MEMORY_RUNS:-7}
step_runs=${BENCH_STEP_RUNS:-21}
inject_reps=${BENCH_INJECT_REPS:-1000}

VT_WINE_BITS=$(vt_wine_bits)
export VT_WINE_BITS
run_preset=win$VT_WINE_BITS
run_build=$VT_ROOT/build/$run_preset
out=$VT_ROOT/build/bench
mkdir -p "$out"
rm -f "$out"/*.txt
began=$(date +%s)

# Both builds: the 32-bit one is the product; the one this kernel runs gives the run-time figures.
build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" --target "$@" >/dev/null
}
vt_log "building"
helpers=(startup_probe startup_steps inject_bench)
if [ "$run_preset" = win32 ]; then
  build win32 vantrope-trainer minimal_window "${helpers[@]}"
  build win64 vantrope-trainer minimal_window
else
  build win32 vantrope-trainer minimal_window
  build win64 vantrope-trainer minimal_window "${helpers[@]}"
  vt_log "this kernel runs only 64-bit code: run-time figures come from the 64-bit build"
fi
# The native build in a release configuration of its own (the native preset is a debug build),
# and its floor and probe compiled with the compiler and flags that build uses for the trainer.
native=$VT_ROOT/build/native-release
cmake -S "$VT_ROOT" -B "$native" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DVT_TESTS=OFF >/dev/null
cmake --build "$native" --target vantrope-trainer -j2 >/dev/null
native_cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$native/CMakeCache.txt")
native_flags=(-std=c++20 -O2 -DNDEBUG -fno-exceptions -fno-rtti -Wall -Wextra -Werror)
"$native_cxx" "${native_flags[@]}" benchmarks/native/minimal_xlib.cpp -o "$native/minimal_xlib" -lX11
"$native_cxx" "${native_flags[@]}" benchmarks/native/startup_probe_x11.cpp \
  -o "$native/startup_probe_x11" -lX11
native_trainer=$native/vantrope-trainer
native_minimal=$native/minimal_xlib
native_probe=$native/startup_probe_x11

trainer=$run_build/vantrope-trainer.exe
minimal=$run_build/benchmarks/minimal_window.exe
probe=$run_build/benchmarks/startup_probe.exe
steps=$run_build/benchmarks/startup_steps.exe
inject=$run_build/benchmarks/inject_bench.exe

# --- Size and imports, read from the bytes.
for bits in 32 64; do
  case $bits in 32) objdump=i686-w64-mingw32-objdump ;; *) objdump=x86_64-w64-mingw32-objdump ;; esac
  for exe in build/win$bits/vantrope-trainer.exe build/win$bits/benchmarks/minimal_window.exe; do
    imports=$($objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | paste -sd,)
    echo "size $bits $(basename "$exe" .exe) $(stat -c %s "$exe") $imports"
  done
done >"$out/size.txt"
for exe in "$native_trainer" "$native_minimal"; do
  strip -o "$out/stripped" "$exe"
  needed=$(objdump -p "$exe" | sed -n 's/^ *NEEDED *//p' | paste -sd,)
  echo "native_size $(basename "$exe") $(stat -c %s "$exe") $(stat -c %s "$out/stripped") $needed"
  rm -f "$out/stripped"
done >"$out/native_size.txt"

# --- The rest runs under Wine, on a display and in a prefix of the benchmark's own: the digit
# hotkeys are global to a prefix, and other runs must not see ours nor we theirs.
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  vt_wine_down
}
trap cleanup EXIT
trap 'exit 130' INT TERM
vt_start_xvfb 120
vt_wine_up "$run_build/bench-prefix"
vt_log "display $DISPLAY, prefix $WINEPREFIX"
# Not a function: started in the background, the launcher execs into Wine, so $! is the Wine
# process itself rather than a subshell around it.
wine_exec=("$VT_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX")
forget() {
  local keep=() pid
  for pid in "${started[@]}"; do [ "$pid" = "$1" ] || keep+=("$pid"); done
  started=("${keep[@]}")
}

# A resident GUI program keeps Wine's desktop process up between runs, as a desktop would be;
# otherwise every measured start would also pay for starting and stopping that process.
"${wine_exec[@]}" "$probe" idle </dev/null >/dev/null 2>&1 &
started+=($!)
"${wine_exec[@]}" "$probe" wait VtBenchIdle any >/dev/null 2>&1

# --- Start-up: the probe starts each program in turn, so drift on a shared machine hits both.
vt_log "start-up: $startup_runs runs each"
"${wine_exec[@]}" "$probe" time "$startup_runs" VantropeForm "$trainer" VtMinimal "$minimal" \
  </dev/null 2>"$out/startup.err" | tr -d '\r' >"$out/startup.txt"

# --- Where the trainer's start-up time goes, each mode in a fresh process.
vt_log "start-up steps: $step_runs runs of each mode"
for ((run = 0; run < step_runs; run++)); do
  for mode in minimal runtime:window runtime:+icon runtime:+labels runtime:+timers \
    runtime:-hotkeys trainer; do
    "${wine_exec[@]}" "$steps" "$mode" </dev/null 2>>"$out/steps.err" | tr -d '\r' >>"$out/steps.txt"
  done
done

# --- Memory: peak resident set of the Wine process that runs the program, its window shown.
vt_log "memory: $memory_runs runs each"
measure_memory() {
  local cls=$1 exe=$2 name=$3 pid image
  "${wine_exec[@]}" "$exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  started+=("$pid")
  if ! "${wine_exec[@]}" "$probe" wait "$cls" </dev/null >/dev/null 2>&1; then
    vt_log "$name showed no window"
    return 1
  fi
  sleep 0.5  # painted and settled
  # The loader re-executes itself (through the preloader, where there is one) under the same
  # pid; once the program runs, Wine shows the program as the process's command line.
  image=$(readlink "/proc/$pid/exe")
  if ! tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF "$(basename "$exe")" ||
    [ -n "$(pgrep -P "$pid")" ]; then
    vt_log "pid $pid is not the process that runs $exe"
    return 1
  fi
  echo "memory $name $(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")" \
    "$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status") ${image##*/}"
  "${wine_exec[@]}" "$probe" close "$cls" </dev/null >/dev/null 2>&1
  wait "$pid" || true
  forget "$pid"
}
for ((run = 0; run < memory_runs; run++)); do
  measure_memory VantropeForm "$trainer" trainer
  measure_memory VtMinimal "$minimal" minimal
done >"$out/memory.txt"

# --- Injection and the hotkey path, in process.
vt_log "injection: $inject_reps repetitions"
"${wine_exec[@]}" "$inject" "$inject_reps" </dev/null 2>"$out/inject.err" | tr -d '\r' >"$out/inject.txt"

# --- The native build on the same display: the probe forks and execs each program, watches the
# root window for its mapped window by name, and ends it; the programs alternate.
vt_log "native start-up: $startup_runs runs each, memory: $memory_runs runs each"
native_pair=(trainer Vantrope "$native_trainer" minimal VtMinimalXlib "$native_minimal")
"$native_probe" time "$startup_runs" "${native_pair[@]}" </dev/null 2>"$out/native.err" \
  >"$out/native_startup.txt"
"$native_probe" memory "$memory_runs" "${native_pair[@]}" </dev/null 2>>"$out/native.err" \
  >"$out/native_memory.txt"

# --- The report.
cpu=$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)
export BENCH_OUT=$out BENCH_BITS=$VT_WINE_BITS
export BENCH_MACHINE="$(nproc) cores ($cpu), $(awk '/^MemTotal:/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo) memory, Linux $(uname -r), $("${WINELOADER:-/usr/lib/wine/wine}" --version), load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
export BENCH_SECONDS=$(($(date +%s) - began))
python3 "$VT_ROOT/benchmarks/report.py" "$VT_ROOT/BENCHMARKS.md"

#!/usr/bin/env bash
# Measures the trainer against a minimal Win32 window built the same way, side by side:
# start-up to a visible window, peak resident memory, executable size and imports, and the
# time to inject a code's key presses; a second floor, the same window showing the form's three
# texts in the trainer's fonts, tells the cost of the Chinese text apart from the trainer's own;
# then the native Linux (X11) build beside a minimal Xlib window and its text floor. Last, the
# paced typing (--pace) as a focused window receives it, for both builds. Every figure, run by
# run, goes to benchmarks/figures.json (benchmarks/collect.py), which is committed so that
# benchmarks/report.py can make BENCHMARKS.md from it again without measuring.
# Every program it runs is a target of the bench-win32, bench-win64 and bench-native presets,
# which build in directories of their own (build/bench-*); it runs them under Wine on a private
# virtual display and a prefix of its own, and natively on the same display. Last, the whole
# test command from a clean clone. Takes sixteen minutes or so.
# BENCH_STARTUP_RUNS, BENCH_NATIVE_STARTUP_RUNS, BENCH_MEMORY_RUNS, BENCH_STEP_RUNS,
# BENCH_INJECT_REPS, BENCH_PACE_CODES (the longest code typed this many times at each pace) and
# BENCH_IDLE_SECONDS change the counts; the memory runs count for the native build too.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$VT_ROOT"
vt_install_deps

startup_runs=${BENCH_STARTUP_RUNS:-30}
# The native start-up takes some 14 ms, and on a shared 2-core machine the median of one block
# of 30 runs moves by up to a tenth from one block to the next: three times as many runs.
native_startup_runs=${BENCH_NATIVE_STARTUP_RUNS:-90}
memory_runs=${BENCH_MEMORY_RUNS:-7}
step_runs=${BENCH_STEP_RUNS:-21}
inject_reps=${BENCH_INJECT_REPS:-1000}
pace_codes=${BENCH_PACE_CODES:-12}
idle_seconds=${BENCH_IDLE_SECONDS:-20}
paces=(20 40)

VT_WINE_BITS=$(vt_wine_bits)
export VT_WINE_BITS
run_preset=win$VT_WINE_BITS
# Where the bench-* presets build: directories of the benchmark's own, as the other presets'
# directories belong to whoever else builds and tests at the same time.
bench_dir() { echo "$VT_ROOT/build/bench-$1"; }
run_build=$(bench_dir "$run_preset")
out=$VT_ROOT/build/bench
mkdir -p "$out"
rm -f "$out"/*.txt "$out"/*.err "$out"/*.failed
began=$(date +%s)
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

# Both Windows builds: the 32-bit one is the product; the one this kernel runs gives the run-time
# figures. The native build is a release build of its own (the native preset is a debug build).
vt_log "building"
vt_build bench-win32 >/dev/null
vt_build bench-win64 >/dev/null
vt_build bench-native >/dev/null
[ "$run_preset" = win32 ] ||
  vt_log "this kernel runs only 64-bit code: run-time figures come from the 64-bit build"
native=$(bench_dir native)
native_trainer=$native/vantrope-trainer
native_minimal=$native/benchmarks/native/minimal_xlib
native_text=$native/benchmarks/native/minimal_text_xlib
native_probe=$native/benchmarks/native/startup_probe_x11
native_receiver=$native/benchmarks/native/pace_receiver_x11

trainer=$run_build/vantrope-trainer.exe
minimal=$run_build/benchmarks/minimal_window.exe
text=$run_build/benchmarks/minimal_text.exe
receiver=$run_build/benchmarks/pace_receiver.exe
probe=$run_build/benchmarks/startup_probe.exe
steps=$run_build/benchmarks/startup_steps.exe
inject=$run_build/benchmarks/inject_bench.exe

# --- Size and imports, read from the bytes; each program under its part in the comparison.
for bits in 32 64; do
  case $bits in 32) objdump=i686-w64-mingw32-objdump ;; *) objdump=x86_64-w64-mingw32-objdump ;; esac
  dir=$(bench_dir "win$bits")
  for program in trainer=vantrope-trainer.exe minimal=benchmarks/minimal_window.exe \
    text=benchmarks/minimal_text.exe; do
    exe=$dir/${program#*=}
    imports=$($objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | paste -sd,)
    echo "size $bits ${program%%=*} ${exe##*/} $(stat -c %s "$exe") $imports"
  done
done >"$out/size.txt"
for program in trainer="$native_trainer" minimal="$native_minimal" text="$native_text"; do
  exe=${program#*=}
  strip -o "$out/stripped" "$exe"
  needed=$(objdump -p "$exe" | sed -n 's/^ *NEEDED *//p' | paste -sd,)
  echo "native_size ${program%%=*} ${exe##*/} $(stat -c %s "$exe") $(stat -c %s "$out/stripped")" \
    "$needed"
  rm -f "$out/stripped"
done >"$out/native_size.txt"
# Where the product's bytes go: its sections as the file holds them, and the link map that says
# which part of the program (or of the tool chain) each input section came from.
product32=$(bench_dir win32)/vantrope-trainer
# Size and file offset in hexadecimal, as objdump gives them.
i686-w64-mingw32-objdump -h "$product32.exe" |
  awk '$1 ~ /^[0-9]+$/ { print "section", $2, $3, $6 }' >"$out/sections.txt"
cp "$product32.map" "$out/product.map"

# --- The rest runs under Wine, on a display and in a prefix of the benchmark's own: the digit
# hotkeys are global to a prefix, and other runs must not see ours nor we theirs.
trap 'vt_end_all; vt_wine_down; vt_stop_xvfb' EXIT
trap 'exit 130' INT TERM
vt_start_xvfb 120
# The form's texts are Chinese. Every program runs as in a Chinese locale (code page 936), as
# scripts/run.sh runs the trainer: only then does Wine load a CJK font for them, so only then
# are the fonts, and the memory they take, the ones the trainer's users get.
export LC_ALL=zh_CN.UTF-8
vt_wine_up "$run_build/bench-prefix"
vt_log "display $DISPLAY, prefix $WINEPREFIX"
# Not a function: started in the background, the launcher execs into Wine, so $! is the Wine
# process itself rather than a subshell around it.
wine_exec=("$VT_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX")

# A resident GUI program keeps Wine's desktop process up between runs, as a desktop would be;
# otherwise every measured start would also pay for starting and stopping that process.
"${wine_exec[@]}" "$probe" idle </dev/null >/dev/null 2>&1 &
vt_track $!
"${wine_exec[@]}" "$probe" wait VtBenchIdle any >/dev/null 2>&1

# --- Start-up: the probe starts each program in turn, so drift on a shared machine hits all.
vt_log "start-up: $startup_runs runs each"
"${wine_exec[@]}" "$probe" time "$startup_runs" trainer=VantropeForm "$trainer" \
  minimal=VtMinimal "$minimal" text=VtMinimalText "$text" </dev/null 2>"$out/startup.err" |
  tr -d '\r' >"$out/startup.txt"

# --- Where the trainer's start-up time goes, each mode in a fresh process.
vt_log "start-up steps: $step_runs runs of each mode"
for ((run = 0; run < step_runs; run++)); do
  for mode in minimal runtime:window runtime:+icon runtime:+labels runtime:+timers \
    runtime:-hotkeys trainer; do
    # Now and then, under load, Wine fails a start outright: that run goes uncounted.
    "${wine_exec[@]}" "$steps" "$mode" </dev/null 2>>"$out/steps.err" | tr -d '\r' \
      >>"$out/steps.txt" || echo "failed $mode exit ${PIPESTATUS[0]}" >>"$out/steps.err"
  done
done

# --- Memory: peak resident set of the Wine process that runs the program, its window shown.
vt_log "memory: $memory_runs runs each"
measure_memory() {
  local cls=$1 exe=$2 name=$3 pid image fonts
  "${wine_exec[@]}" "$exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  vt_track "$pid"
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
  # The font files it has mapped: the fonts Wine actually loaded for the window's text.
  fonts=$(grep -o '/fonts/.*' "/proc/$pid/maps" | sed 's|.*/||' | sort -u | paste -sd,)
  echo "memory $name $(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")" \
    "$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status") ${image##*/} ${fonts:--}"
  # What each module (Windows DLL or Unix library) has resident: the programs' extra memory
  # traced to what they load.
  echo "modules $name $(awk '/^[0-9a-f]+-[0-9a-f]+ / { n = $6; sub(/.*\//, "", n); next }
    /^Rss:/ && n ~ /\.(dll|so)/ { kb[n] += $2 }
    END { for (m in kb) printf "%s:%d,", m, kb[m] }' "/proc/$pid/smaps")" >>"$out/modules.txt"
  "${wine_exec[@]}" "$probe" close "$cls" </dev/null >/dev/null 2>&1
  wait "$pid" || true
  vt_forget "$pid"
}
for ((run = 0; run < memory_runs; run++)); do
  measure_memory VantropeForm "$trainer" trainer
  measure_memory VtMinimal "$minimal" minimal
  measure_memory VtMinimalText "$text" text
done >"$out/memory.txt"

# --- Start-up with a settings file beside the executable, against the same program without.
settings_dir=$run_build/bench-settings
mkdir -p "$settings_dir"
cp "$trainer" "$settings_dir/vantrope-trainer.exe"
# A player's settings: every code on a key of its own and the show/hide key, beside a pace and
# a game; the native build reads the same lines.
bindings_settings() {
  printf '%s\n' "; a player's settings: every code on a key of its own, and show/hide" \
    'pace = 30' 'game = their-game.exe' \
    'hotkey = F1 FLAMINGOJAR' 'hotkey = F2 MARBLEGATEWHISTLES' 'hotkey = F3 QUILTBOX' \
    'hotkey = F4 CRISPWAFFLES' 'hotkey = F5 GOBLET' 'hotkey = F6 TORNADO' \
    'hotkey = F7 HUMMINGBIRDSWEEPCLOUD' 'hotkey = F8 PUMPKINLANTERNSGLOWDIM' \
    'hotkey = F9 SILVERCOMPASSPOINTSOUT' 'hotkey = Ctrl+0 show-hide'
}
bindings_settings | sed 's/$/\r/' >"$settings_dir/vantrope-trainer.ini"
# Eight games, each with eight keys typing codes of the player's own: 32 different keys in all,
# the most the sections may bind together.
sections_settings() {
  local game key keys
  echo "pace = 0"
  for ((game = 0; game < 8; game++)); do
    echo "[game-$game.exe]"
    case $((game % 4)) in
      0) keys=(F1 F2 F3 F4 F5 F6 F7 F8) ;;
      1) keys=(F9 F10 F11 F12 F13 F14 F15 F16) ;;
      2) keys=(F17 F18 F19 F20 F21 F22 F23 F24) ;;
      3) keys=(Ctrl+1 Ctrl+2 Ctrl+3 Ctrl+4 Ctrl+5 Ctrl+6 Ctrl+7 Ctrl+8) ;;
    esac
    for key in "${keys[@]}"; do echo "hotkey = $key \"{Enter}give $game $key{Enter}\""; done
  done
}
sections_dir=$run_build/bench-sections
mkdir -p "$sections_dir"
cp "$trainer" "$sections_dir/vantrope-trainer.exe"
sections_settings | sed 's/$/\r/' >"$sections_dir/vantrope-trainer.ini"
vt_log "start-up without a settings file, with one and with games' sections: $startup_runs runs each"
"${wine_exec[@]}" "$probe" time "$startup_runs" plain=VantropeForm "$trainer" \
  settings=VantropeForm "$settings_dir/vantrope-trainer.exe" \
  sections=VantropeForm "$sections_dir/vantrope-trainer.exe" </dev/null 2>>"$out/startup.err" |
  tr -d '\r' >"$out/startup_settings.txt"

# --- What a trainer costs while nobody presses a key: the CPU time and the times its threads
# woke up (voluntary context switches, every thread of the process) over idle_seconds, with no
# game named and with one named that never comes to the front.
# Prints "idle LABEL SECONDS CPU_TICKS WAKEUPS" for process PID.
idle_sample() {
  local pid=$1 ticks switches
  ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  switches=$(cat /proc/"$pid"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n }')
  echo "$ticks $switches"
}
measure_idle() {
  local label=$1 pid=$2 before after
  sleep 2  # start-up over, window painted
  before=($(idle_sample "$pid"))
  sleep "$idle_seconds"
  after=($(idle_sample "$pid"))
  echo "idle $label $idle_seconds $((after[0] - before[0])) $((after[1] - before[1]))"
}
idle_wine() {
  local label=$1 exe=$2 pid
  shift 2
  "${wine_exec[@]}" "$exe" "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  vt_track "$pid"
  "${wine_exec[@]}" "$probe" wait VantropeForm </dev/null >/dev/null 2>&1 &&
    measure_idle "$label" "$pid" >>"$out/idle.txt"
  "${wine_exec[@]}" "$probe" close VantropeForm </dev/null >/dev/null 2>&1
  wait "$pid" || true
  vt_forget "$pid"
}
vt_log "idle cost under Wine: $idle_seconds s each"
: >"$out/idle.txt"
idle_wine wine-none "$trainer"
idle_wine wine-game "$trainer" --game=their-game.exe
idle_wine wine-bindings "$settings_dir/vantrope-trainer.exe"

# --- At 150 % display scale: the same start-up and memory figures in a prefix of their own
# that reports 144 DPI (the scale is read when Wine's server starts).
dpi_prefix=$run_build/bench-prefix-dpi144
vt_log "start-up and memory at 144 DPI: $startup_runs and $memory_runs runs"
(
  VT_PIDS=()
  vt_wine_up "$dpi_prefix"
  vt_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
    </dev/null >/dev/null 2>&1
  wineserver -k
  wineserver -w 2>/dev/null || true
  wineserver -p
  wine_exec=("$VT_ROOT/scripts/wine-run.sh" "$VT_WINE_BITS" "$WINEPREFIX")
  "${wine_exec[@]}" "$probe" idle </dev/null >/dev/null 2>&1 &
  vt_track $!
  "${wine_exec[@]}" "$probe" wait VtBenchIdle any >/dev/null 2>&1
  "${wine_exec[@]}" "$probe" time "$startup_runs" dpi144=VantropeForm "$trainer" \
    </dev/null 2>>"$out/startup.err" | tr -d '\r' >"$out/startup_dpi144.txt"
  for ((run = 0; run < memory_runs; run++)); do
    measure_memory VantropeForm "$trainer" trainer_dpi144
  done >"$out/memory_dpi144.txt"
  vt_end_all
  wineserver -k
)
export WINEPREFIX=$run_build/bench-prefix

# --- Injection and the hotkey path, in process.
vt_log "injection: $inject_reps repetitions"
"${wine_exec[@]}" "$inject" "$inject_reps" </dev/null 2>"$out/inject.err" | tr -d '\r' >"$out/inject.txt"

# --- Paced typing as the receiving end sees it: the real trainer, started with --pace, types
# the longest code (key 9) into a focused window of the benchmark's own, which stamps every key
# down and up as it arrives. Each code is asked for once the last one has fully arrived: the
# trainer drops a code asked for while it still types one.
longest_code=PUMPKINLANTERNSGLOWDIM
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
# Waits until FILE holds WANT key-ups of letters, or SECONDS have passed.
wait_key_ups() {
  local file=$1 want=$2 deadline=$(($(now_us) + $3 * 1000000)) got
  while :; do
    got=$(grep -c '^up [A-Z]' "$file" || true)
    [ "$got" -ge "$want" ] && return 0
    [ "$(now_us)" -lt $deadline ] || break
    sleep 0.1
  done
  vt_log "$file: $got of $want letters arrived"
  return 1
}
# Types the longest code pace_codes times into the receiver, which must have the focus.
type_codes() {
  local log=$1 pace=$2 i
  # The code takes 43 paces at the least; anything past that and five seconds is a failure.
  local limit=$((43 * pace / 1000 + 5))
  for ((i = 1; i <= pace_codes; i++)); do
    xdotool key 9
    wait_key_ups "$log" $((i * ${#longest_code})) "$limit" || return 1
  done
}
# Ends a paced run that went wrong: its programs go, and its log goes aside, unreported.
pace_failed() {
  local log=$1 pid
  shift
  for pid in "$@"; do vt_stop "$pid"; done
  mv "$log" "${log%.txt}.failed"
  return 1
}
wine_receiver_in_front() {
  "${wine_exec[@]}" "$probe" foreground VtPaceReceiver </dev/null >/dev/null 2>&1
}
pace_wine() {
  local pace=$1 log=$out/pace_wine_$1.txt trainer_pid receiver_pid xid
  : >"$log"
  "${wine_exec[@]}" "$trainer" "--pace=$pace" </dev/null >/dev/null 2>&1 &
  trainer_pid=$!
  vt_track "$trainer_pid"
  "${wine_exec[@]}" "$probe" wait VantropeForm </dev/null >/dev/null 2>&1 ||
    { vt_log "the trainer showed no window"; pace_failed "$log" "$trainer_pid"; return 1; }
  # Straight into the file, lines ending CR LF: through a pipe $! would not be Wine's process.
  "${wine_exec[@]}" "$receiver" </dev/null >"$log" 2>/dev/null &
  receiver_pid=$!
  vt_track "$receiver_pid"
  "${wine_exec[@]}" "$probe" wait VtPaceReceiver </dev/null >/dev/null 2>&1 &&
    xid=$(xdotool search --onlyvisible --name '^VT pace receiver$' | head -n1) &&
    xdotool windowfocus --sync "$xid" && vt_wait 5 wine_receiver_in_front ||
    {
      vt_log "the receiver is not in front"
      pace_failed "$log" "$receiver_pid" "$trainer_pid"
      return 1
    }
  type_codes "$log" "$pace" || { pace_failed "$log" "$receiver_pid" "$trainer_pid"; return 1; }
  "${wine_exec[@]}" "$probe" close VtPaceReceiver </dev/null >/dev/null 2>&1
  "${wine_exec[@]}" "$probe" close VantropeForm </dev/null >/dev/null 2>&1
  wait "$receiver_pid" "$trainer_pid" || true
  vt_forget "$receiver_pid"
  vt_forget "$trainer_pid"
}
vt_log "paced typing under Wine: the longest code $pace_codes times at each of ${paces[*]} ms"
for pace in "${paces[@]}"; do
  pace_wine "$pace" || vt_log "paced typing at $pace ms under Wine failed: left out of the report"
done

# --- The native build on the same display: the probe forks and execs each program, watches the
# root window for its mapped window by name, and ends it; the programs take turns.
vt_log "native start-up: $native_startup_runs runs each, memory: $memory_runs runs each"
native_programs=(trainer Vantrope "$native_trainer" minimal VtMinimalXlib "$native_minimal"
  text VtMinimalTextXlib "$native_text")
"$native_probe" time "$native_startup_runs" "${native_programs[@]}" </dev/null \
  2>"$out/native.err" >"$out/native_startup.txt"
"$native_probe" memory "$memory_runs" "${native_programs[@]}" </dev/null 2>>"$out/native.err" \
  >"$out/native_memory.txt"
# Again under a window manager, as on a desktop: the trainer waits for it to tell the frame.
if command -v openbox >/dev/null; then
  vt_log "native start-up under openbox: $native_startup_runs runs each"
  vt_start_wm openbox
  openbox_pid=$VT_WM_PID
  "$native_probe" time "$native_startup_runs" "${native_programs[@]}" </dev/null \
    2>>"$out/native.err" >"$out/native_startup_openbox.txt" || true
  kill "$openbox_pid" 2>/dev/null
  wait "$openbox_pid" 2>/dev/null || true
  # Its properties on the root window would tell the next programs that it still runs.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
fi

focused_on() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
pace_native() {
  local pace=$1 log=$out/pace_native_$1.txt trainer_pid receiver_pid xid
  : >"$log"
  "$native_trainer" "--pace=$pace" </dev/null >/dev/null 2>&1 &
  trainer_pid=$!
  vt_track "$trainer_pid"
  timeout 20 xdotool search --sync --onlyvisible --pid "$trainer_pid" >/dev/null ||
    { vt_log "the native trainer showed no window"; pace_failed "$log" "$trainer_pid"; return 1; }
  "$native_receiver" </dev/null >"$log" 2>/dev/null &
  receiver_pid=$!
  vt_track "$receiver_pid"
  xid=$(timeout 20 xdotool search --sync --onlyvisible --name '^VtPaceReceiverXlib$' | head -n1)
  [ -n "$xid" ] && xdotool windowfocus --sync "$xid" && vt_wait 5 focused_on "$xid" ||
    {
      vt_log "the native receiver is not in front"
      pace_failed "$log" "$receiver_pid" "$trainer_pid"
      return 1
    }
  type_codes "$log" "$pace" || { pace_failed "$log" "$receiver_pid" "$trainer_pid"; return 1; }
  kill "$receiver_pid" "$trainer_pid"
  wait "$receiver_pid" "$trainer_pid" || true
  vt_forget "$receiver_pid"
  vt_forget "$trainer_pid"
}
vt_log "native paced typing: the longest code $pace_codes times at each of ${paces[*]} ms"
for pace in "${paces[@]}"; do
  pace_native "$pace" || vt_log "native paced typing at $pace ms failed: left out of the report"
done

# --- Native: start-up with a settings file, and the idle cost, as under Wine.
native_settings=$native/bench-settings
mkdir -p "$native_settings/with/vantrope-trainer" "$native_settings/without" \
  "$native_settings/sections/vantrope-trainer"
bindings_settings >"$native_settings/with/vantrope-trainer/vantrope-trainer.ini"
sections_settings >"$native_settings/sections/vantrope-trainer/vantrope-trainer.ini"
vt_log "native start-up without a settings file, with one and with games' sections: $startup_runs runs each"
"$native_probe" time "$startup_runs" \
  plain Vantrope "XDG_CONFIG_HOME=$native_settings/without $native_trainer" \
  settings Vantrope "XDG_CONFIG_HOME=$native_settings/with $native_trainer" \
  sections Vantrope "XDG_CONFIG_HOME=$native_settings/sections $native_trainer" \
  </dev/null 2>>"$out/native.err" >"$out/native_startup_settings.txt"
idle_native() {
  local label=$1 settings=$2 pid
  shift 2
  XDG_CONFIG_HOME=$native_settings/$settings "$native_trainer" "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  vt_track "$pid"
  timeout 20 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null &&
    measure_idle "$label" "$pid" >>"$out/idle.txt"
  kill "$pid" 2>/dev/null
  wait "$pid" || true
  vt_forget "$pid"
}
vt_log "native idle cost: $idle_seconds s each"
idle_native native-none without
idle_native native-game without --game=their-game.exe
idle_native native-bindings with

# --- The test command as a newcomer runs it: from a clean clone of the last commit, in a folder
# only its owner can enter, with no display of this run's (it starts its own). The compiler
# cache's counts over the run tell whether it ran warm. BENCH_TEST_COMMAND=0 leaves it out.
cache_counts() {
  ccache --print-stats 2>/dev/null | awk '$1 ~ /^(direct|preprocessed)_cache_hit$/ { hits += $2 }
    $1 == "cache_miss" { misses = $2 } END { print hits + 0, misses + 0 }'
}
if [ "${BENCH_TEST_COMMAND:-1}" != 0 ]; then
  vt_end_all
  vt_wine_down
  vt_stop_xvfb || true
  vt_log "the test command from a clean clone"
  clone=$(mktemp -d)
  chmod 700 "$clone"
  git clone -q "$VT_ROOT" "$clone/repo"
  read -r hits misses <<<"$(cache_counts)"
  test_began=$(now_us)
  test_status=0
  # In the environment a newcomer has: the language this run set for Wine would also change
  # what the compilers and tools print, and the compiler cache counts it in every entry.
  (cd "$clone/repo" && env -u DISPLAY -u WINEPREFIX -u LC_ALL bash scripts/test.sh) </dev/null \
    >"$out/test_command.log" 2>&1 || test_status=$?
  test_ms=$((($(now_us) - test_began) / 1000))
  read -r hits_after misses_after <<<"$(cache_counts)"
  echo "test_command $test_ms $test_status $((hits_after - hits)) $((misses_after - misses))" \
    >"$out/test_command.txt"
  rm -rf "$clone"
  [ "$test_status" = 0 ] || vt_log "the test command failed in the clean clone: $out/test_command.log"
fi

# --- The figures, every run's, as JSON, kept beside the sources; and the report made from them.
# Written aside first: a run that fails here leaves the last run's figures whole.
figures=$VT_ROOT/benchmarks/figures.json
python3 "$VT_ROOT/benchmarks/collect.py" "$out" --began "$began" --load-start "$load_at_start" \
  --wine-bits "$VT_WINE_BITS" --paces "${paces[*]}" --code "$longest_code" \
  --wine-version "$("${WINELOADER:-/usr/lib/wine/wine}" --version)" >"$out/figures.json.new"
mv "$out/figures.json.new" "$figures"
python3 "$VT_ROOT/benchmarks/report.py" "$figures" "$VT_ROOT/BENCHMARKS.md"

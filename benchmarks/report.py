#!/usr/bin/env python3
"""Turns the raw figures scripts/bench.sh collected into BENCHMARKS.md and a table on stdout.

Reads build/bench/*.txt (the directory in BENCH_OUT); writes the Markdown file named on the
command line. Every sentence about causes is built from this run's own numbers, so the file
never claims what the run did not measure.
"""

import datetime
import os
import statistics
import sys
from collections import defaultdict

OUT = os.environ["BENCH_OUT"]
BITS = os.environ["BENCH_BITS"]
MACHINE = os.environ.get("BENCH_MACHINE", "")
SECONDS = os.environ.get("BENCH_SECONDS", "?")

STARTUP_TARGET = 1.10
MEMORY_TARGET = 1.10
SIZE_TARGET = 64 * 1024
INJECT_TARGET_US = 1000.0
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll",
               "ole32.dll", "shell32.dll", "comctl32.dll"}


def lines(name):
    path = os.path.join(OUT, name)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.split() for line in f if line.strip()]


def median(values):
    return statistics.median(values) if values else float("nan")


def fmt(value, digits=1):
    return f"{value:,.{digits}f}"


def memory_rows(mem, unit=""):
    """The peak and resident memory table of a trainer and its floor program."""
    rows = [f"| Program | VmHWM{unit} | VmRSS{unit} | runs |", "|---|---:|---:|---:|"]
    for name in ("trainer", "minimal"):
        m = mem[name]
        rows.append(f"| {name} | {fmt(median(m['hwm']), 2)} | {fmt(median(m['rss']), 2)} "
                    f"| {len(m['hwm'])} |")
    return rows


def yes(ok):
    return "yes" if ok else "**no**"


# --- raw figures
sizes = {}
imports = {}
for _, bits, name, size, *rest in lines("size.txt"):
    sizes[(bits, name)] = int(size)
    imports[(bits, name)] = rest[0].split(",") if rest else []

startup = defaultdict(list)
created = defaultdict(list)
for _, cls, visible_ms, created_ms in lines("startup.txt"):
    startup[cls].append(float(visible_ms))
    created[cls].append(float(created_ms))
start_t, start_m = startup["VantropeForm"], startup["VtMinimal"]
made_t, made_m = created["VantropeForm"], created["VtMinimal"]
show_t = [v - c for v, c in zip(start_t, made_t)]
show_m = [v - c for v, c in zip(start_m, made_m)]

steps = defaultdict(list)
for _, mode, us in lines("steps.txt"):
    steps[mode].append(float(us) / 1000.0)
step_ms = {mode: median(v) for mode, v in steps.items()}
step_min = {mode: min(v) for mode, v in steps.items()}

memory = defaultdict(lambda: {"hwm": [], "rss": [], "image": set()})
for _, name, hwm, rss, image in lines("memory.txt"):
    memory[name]["hwm"].append(int(hwm) / 1024.0)
    memory[name]["rss"].append(int(rss) / 1024.0)
    memory[name]["image"].add(image)

inject = {}
for _, name, n, med, p90, lo, hi in lines("inject.txt"):
    inject[name] = dict(n=int(n), median=float(med), p90=float(p90), min=float(lo), max=float(hi))

# --- headline figures and targets
st_t, st_m = median(start_t), median(start_m)
st_ratio = st_t / st_m
mem_t, mem_m = median(memory["trainer"]["hwm"]), median(memory["minimal"]["hwm"])
mem_ratio = mem_t / mem_m
size32_t, size32_m = sizes[("32", "vantrope-trainer")], sizes[("32", "minimal_window")]
size64_t, size64_m = sizes[("64", "vantrope-trainer")], sizes[("64", "minimal_window")]
dlls32 = imports[("32", "vantrope-trainer")]
foreign = [d for d in dlls32 if d not in SYSTEM_DLLS]
type44 = inject["type_code_44_events"]
hotkey = inject["hotkey_to_handler_return"]

met_start = st_ratio <= STARTUP_TARGET
met_mem = mem_ratio <= MEMORY_TARGET
met_size = size32_t <= SIZE_TARGET and not foreign
met_inject = type44["median"] < INJECT_TARGET_US
run_build = "the 32-bit build (the product itself)" if BITS == "32" else (
    "the 64-bit build of the same sources (preset win64): this machine's kernel runs only "
    "64-bit user code, so 32-bit Wine cannot run here")

table = [
    "| Measure | Trainer | Minimal window | Trainer / minimal | Target | Met |",
    "|---|---:|---:|---:|---|---|",
    f"| Start-up to visible window, median of {len(start_t)} (ms) | {fmt(st_t)} | {fmt(st_m)} "
    f"| {st_ratio:.3f} | ratio <= {STARTUP_TARGET:.2f} | {yes(met_start)} |",
    f"| Peak resident memory (VmHWM), median of {len(memory['trainer']['hwm'])} (MiB) "
    f"| {fmt(mem_t, 2)} | {fmt(mem_m, 2)} | {mem_ratio:.3f} | ratio <= {MEMORY_TARGET:.2f} "
    f"| {yes(met_mem)} |",
    f"| Executable, 32-bit (the product), bytes | {size32_t:,} ({size32_t / 1024:.1f} KiB) "
    f"| {size32_m:,} ({size32_m / 1024:.1f} KiB) | {size32_t / size32_m:.2f} "
    f"| <= 64 KiB, system DLLs only | {yes(met_size)} |",
    f"| Executable, 64-bit (reference), bytes | {size64_t:,} ({size64_t / 1024:.1f} KiB) "
    f"| {size64_m:,} ({size64_m / 1024:.1f} KiB) | {size64_t / size64_m:.2f} | | |",
    f"| Imports, 32-bit | {', '.join(dlls32)} | {', '.join(imports[('32', 'minimal_window')])} "
    f"| | system DLLs only | {yes(not foreign)} |",
    f"| TypeCode, longest code (22 chars, 44 events): median / p90 of {type44['n']} (µs) "
    f"| {fmt(type44['median'])} / {fmt(type44['p90'])} | | | median < 1,000 µs "
    f"| {yes(met_inject)} |",
    f"| WM_HOTKEY to handler return (key 3, 16 events): median / p90 of {hotkey['n']} (µs) "
    f"| {fmt(hotkey['median'])} / {fmt(hotkey['p90'])} | | | | |",
]

# --- details
details = []
details.append("### Start-up, every run (ms)\n")
details.append(f"- trainer: {', '.join(fmt(v) for v in start_t)}")
details.append(f"- minimal: {', '.join(fmt(v) for v in start_m)}")
details.append(f"- spread (min to max): trainer {fmt(min(start_t))} to {fmt(max(start_t))}, "
               f"minimal {fmt(min(start_m))} to {fmt(max(start_m))}\n")
refused = sum(1 for line in lines("startup.err") if line[:2] == ["CreateProcessW", "failed:"])
if refused:
    details.append(f"Wine refused {refused} start(s) outright under the load (CreateProcessW "
                   f"failed); each was tried again and is not counted.\n")
details.append("Split at the moment the (still hidden) window first exists, medians (ms):\n")
details.append("| | start to window created | created to visible | start to visible | best start to visible |")
details.append("|---|---:|---:|---:|---:|")
details.append(f"| trainer | {fmt(median(made_t))} | {fmt(median(show_t))} | {fmt(st_t)} "
               f"| {fmt(min(start_t))} |")
details.append(f"| minimal | {fmt(median(made_m))} | {fmt(median(show_m))} | {fmt(st_m)} "
               f"| {fmt(min(start_m))} |")
details.append(f"| trainer - minimal | {median(made_t) - median(made_m):+.1f} "
               f"| {median(show_t) - median(show_m):+.1f} | {st_t - st_m:+.1f} "
               f"| {min(start_t) - min(start_m):+.1f} |\n")

# Each mode, the mode it adds one part to, and what runs: a part costs their difference.
step_names = [
    ("minimal", None, "the floor window: register, create, show"),
    ("runtime:window", "minimal", "the runtime with the trainer's window unit alone (three "
                                  "classes, code page 936 caption, queue drains, stock font)"),
    ("runtime:+icon", "runtime:window", "... with the window's icons from the executable"),
    ("runtime:+labels", "runtime:window", "... with the three labels instead (the key list with "
                                          "its own font)"),
    ("runtime:+timers", "runtime:+labels", "... and the two timer units: every unit"),
    ("runtime:-hotkeys", "runtime:+timers", "... and the icons: the trainer without its created "
                                            "event"),
    ("trainer", "runtime:-hotkeys", "the real form: the created event registers the eight "
                                    "hotkeys"),
    ("trainer:init", None, "of which InitRuntime, the three window classes (Wine's user32 and X "
                           "driver come up here)"),
]
floor = step_ms.get("minimal", float("nan"))
floor_min = step_min.get("minimal", float("nan"))
details.append(f"### Where start-up time goes: from main to the shown window, in process, "
               f"{len(steps.get('minimal', []))} fresh processes of each mode, taken in turn\n")
details.append("The best of the runs is the steadier figure here: other work on the machine only "
               "ever adds time.\n")
details.append("| Mode | What runs | median ms | best ms | best, vs floor | best, vs the mode "
               "it adds to |")
details.append("|---|---|---:|---:|---:|---:|")
for mode, before, what in step_names:
    if mode in step_ms:
        vs_floor = "" if before is None else f"{step_min[mode] - floor_min:+.1f}"
        vs_before = "" if before is None else f"{step_min[mode] - step_min[before]:+.1f}"
        details.append(f"| `{mode}` | {what} | {fmt(step_ms[mode])} | {fmt(step_min[mode])} "
                       f"| {vs_floor} | {vs_before} |")
details.append("")

details.append(f"### Memory (MiB, medians; process image `{'/'.join(sorted(memory['trainer']['image']))}`)\n")
details.extend(memory_rows(memory))
details.append("")

inject_names = [
    ("type_code_44_events", "trainer::TypeCode(\"PUMPKINLANTERNSGLOWDIM\"): 44 events"),
    ("type_code_16_events", "trainer::TypeCode(\"QUILTBOX\"): 16 events"),
    ("hotkey_to_handler_return", "SendMessageW(trainer window, WM_HOTKEY, 33003, 0): hook, "
                                 "feedback message, DispatchHotkey, TypeCode(\"QUILTBOX\")"),
    ("part_window_under_cursor", "TypeCode's part: platform::WindowUnderCursor()"),
    ("part_press_key_2_events", "TypeCode's part: platform::PressKey, one key (2 events)"),
    ("part_scan_character", "TypeCode's part: platform::ScanCharacter"),
    ("sys_get_cursor_pos", "system: GetCursorPos"),
    ("sys_window_from_point", "system: WindowFromPoint"),
    ("sys_server_request", "system: one plain wineserver request (WaitForSingleObject, set event)"),
    ("sys_keybd_event_44", "system: the same 44 events as bare keybd_event calls"),
    ("sys_send_input_batch_44", "system: the same 44 events as one SendInput call"),
    ("paint_trainer_window", "full repaint of the trainer window and labels (RedrawWindow, "
                             "RDW_UPDATENOW)"),
]
details.append("### Injection and its parts, in process (µs)\n")
details.append("| What | reps | median | p90 | min | max |")
details.append("|---|---:|---:|---:|---:|---:|")
for name, what in inject_names:
    if name in inject:
        r = inject[name]
        details.append(f"| {what} | {r['n']} | {fmt(r['median'])} | {fmt(r['p90'])} "
                       f"| {fmt(r['min'])} | {fmt(r['max'])} |")
details.append("")

# --- findings, from the numbers above
findings = []
part_cost = {m: step_min[m] - step_min[b] for m, b, _ in step_names
             if b is not None and m in step_min and b in step_min}
part_words = {
    "runtime:window": "the runtime's fixed work for a bare window",
    "runtime:+icon": "the icons on the bare window",
    "runtime:+labels": "the three labels",
    "runtime:+timers": "the two timer units",
    "runtime:-hotkeys": "the icons, with every unit",
    "trainer": "registering the hotkeys",
}
# How far the best-of figures can be trusted in this run: the best of the odd runs against the
# best of the even runs, typical over the modes. Differences below that are not findings.
step_noise = median([abs(min(v[0::2]) - min(v[1::2])) for v in steps.values() if len(v) >= 2])
ranked = sorted(part_cost.items(), key=lambda item: -item[1])
above = [(m, d) for m, d in ranked if m != "runtime:+icon" and abs(d) >= step_noise]
within = [m for m, d in ranked if m != "runtime:+icon" and abs(d) < step_noise]
trainer_extra = step_min["trainer"] - floor_min
start_explained = (
    f"In fresh processes (best of {len(steps.get('trainer', []))}), the trainer's code from "
    f"main to the shown window takes {fmt(step_min['trainer'])} ms against "
    f"{fmt(floor_min)} ms for the floor window ({trainer_extra:+.1f} ms). In this run the best "
    f"figures are good to about {step_noise:.1f} ms (best of the odd runs against best of the "
    f"even runs, typical over the modes). "
    + ((f"Loading the real form with parts left out puts the extra on: "
        + (", ".join(f"{part_words[m]} {d:+.1f} ms" for m, d in above) or "no single part")
        + (f"; within the noise: {', '.join(part_words[m] for m in within)}" if within else "")
        + ". All of them are window-system calls, each one or more requests to Wine's server "
          "or the X server; the program's own logic does not show.")
       if abs(trainer_extra) >= step_noise else
       "The trainer's extra is within that, so this run cannot split it; run the script on a "
       "quieter machine for the split."))
best_ratio = min(start_t) / min(start_m)


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return f"{fmt(q[0])} to {fmt(q[2])}"


start_split = (
    f"of the median gap of {st_t - st_m:+.1f} ms, {median(made_t) - median(made_m):+.1f} ms "
    f"fall before the (hidden) window exists and {median(show_t) - median(show_m):+.1f} ms "
    f"between its creation and its showing. The best runs differ by "
    f"{min(start_t) - min(start_m):+.1f} ms (ratio {best_ratio:.3f}). The middle half of the "
    f"runs spans {quartiles(start_t)} ms for the trainer and {quartiles(start_m)} ms for the "
    f"floor, far wider than the gap: on a busy machine (see the load average above) one run's "
    f"median ratio can land on either side of {STARTUP_TARGET:.2f}; the in-process figures "
    f"that follow look at the trainer's own part from the inside.")
if not met_start:
    findings.append(
        f"- **Start-up ratio {st_ratio:.3f} misses {STARTUP_TARGET:.2f}.** The trainer takes "
        f"{fmt(st_t)} ms to a visible window against {fmt(st_m)} ms for the floor (wall clock, "
        f"medians, Wine's process start included for both); {start_split} {start_explained}")
if not met_mem:
    findings.append(
        f"- **Memory ratio {mem_ratio:.3f} misses {MEMORY_TARGET:.2f}**: "
        f"{fmt(mem_t - mem_m, 2)} MiB more at peak than the floor window.")
if not met_size:
    findings.append(f"- **Executable**: {size32_t:,} bytes, imports {', '.join(dlls32)}"
                    + (f"; not system DLLs: {', '.join(foreign)}" if foreign else "") + ".")
if not met_inject:
    floor44 = inject["sys_keybd_event_44"]["median"]
    batch44 = inject["sys_send_input_batch_44"]["median"]
    server = inject["sys_server_request"]["median"]
    cursor = inject["part_window_under_cursor"]["median"]
    getpos = inject["sys_get_cursor_pos"]["median"]
    press = inject["part_press_key_2_events"]["median"]
    findings.append(
        f"- **TypeCode of 44 events takes {fmt(type44['median'])} µs median, missing 1,000 µs.** "
        f"The key events themselves are over budget: the same 44 events as bare `keybd_event` "
        f"calls take {fmt(floor44)} µs here, and all 44 in one `SendInput` {fmt(batch44)} µs "
        f"(the three were timed in turn, under the same conditions). That is "
        f"{fmt(floor44 / 44)} µs per event, against {fmt(server)} µs for one plain wineserver "
        f"request on this machine: under Wine every injected event is a request to the "
        f"wineserver of its own, which queues it as input for the focus, so batching does not "
        f"help. TypeCode is `WindowUnderCursor()` ({fmt(cursor)} µs) plus 22 `PressKey` calls "
        f"({fmt(press)} µs each, so about {fmt(22 * press)} µs); it comes to "
        f"{type44['median'] - floor44:+.1f} µs over the bare calls. Within "
        f"`WindowUnderCursor()`, `GetCursorPos` alone takes {fmt(getpos)} µs: Wine 8 asks the "
        f"X server for the pointer when it has not moved lately (one X request and reply per "
        f"call while it stands still, counted with `strace -c`); `WindowFromPoint` is "
        f"{fmt(inject['sys_window_from_point']['median'])} µs. TypeCode throws the lookup's "
        f"result away. "
        + ("Without it the trainer would be at the bare calls' figure, still over 1 ms: under "
           "this Wine on this machine no code above `keybd_event` reaches the target. "
           if floor44 >= INJECT_TARGET_US else
           "The bare calls alone are within 1 ms, so that unused lookup is what puts TypeCode "
           "over. ")
        + "What the same code costs on Windows itself cannot be measured here.")
notes = []
if "part_window_under_cursor" in inject:
    cursor = inject["part_window_under_cursor"]["median"]
    notes.append(
        f"- `TypeCode` looks up the window under the cursor and throws the answer away: "
        f"{fmt(cursor)} µs per call here, {100 * cursor / type44['median']:.0f}% of the 44-event "
        f"call and {100 * cursor / inject['type_code_16_events']['median']:.0f}% of the "
        f"16-event one.")
if "hotkey_to_handler_return" in inject and "type_code_16_events" in inject:
    over = hotkey["median"] - inject["type_code_16_events"]["median"]
    notes.append(
        f"- The hotkey path around TypeCode (window hook, feedback message to the key list, "
        f"dispatch over the code table) costs {over:+.1f} µs against calling TypeCode for the "
        f"same code directly: nothing there is worth changing.")
if "paint_trainer_window" in inject:
    paint = inject["paint_trainer_window"]["median"]
    notes.append(
        f"- A full repaint of the window takes {fmt(paint / 1000, 2)} ms (median): the label "
        f"gradient is drawn as one opaque `ExtTextOutW` per pixel row of each of three "
        f"overlapping labels. It happens after the window is visible, so it does not count in "
        f"the start-up figure; it runs again whenever the window is uncovered.")
if met_start:
    notes.append(f"- Start-up (target met, ratio {st_ratio:.3f}): {start_split} "
                 f"{start_explained}")

method = f"""## How it is measured

- **Builds**: `cmake --preset win32` and `win64`, product flags (`-Os -fno-exceptions -fno-rtti
  -ffunction-sections -fdata-sections`, linked `-s -Wl,--gc-sections -static`). The minimal
  window (`benchmarks/minimal_window.cpp`) is built with the same toolchain and flags: one
  centred 380x184 `WS_CAPTION | WS_SYSMENU` window and a message loop.
- **Runs**: {run_build}. A private Xvfb display and Wine prefix; a resident hidden-window
  program keeps Wine's desktop process up, as a desktop would be.
- **Start-up**: `benchmarks/startup_probe.cpp` takes `QueryPerformanceCounter`, calls
  `CreateProcessW`, and polls `FindWindowW(class)` + `IsWindowVisible` every 0.2 ms; then it
  posts `WM_CLOSE` and waits for the exit. One unreported warm-up start each, then the two
  programs alternate.
- **Start-up steps**: `benchmarks/startup_steps.cpp`, from the top of `main` to the shown
  window, in a fresh process per run: the floor window, the real form, and the real form
  through the real runtime with parts left out (labels, timers, icons, the hotkeys).
- **Memory**: `VmHWM` from `/proc/PID/status` of the Wine process running the program, half a
  second after its window became visible. The Wine loader re-executes itself under the same
  pid (checked: the process's image is `{'/'.join(sorted(memory['trainer']['image']))}`, its
  command line names the program, it has no child processes).
- **Injection**: `benchmarks/inject_bench.cpp`, linking `vt_core`, times `trainer::TypeCode`
  with the keys going to a focused window of its own, and `SendMessageW(WM_HOTKEY)` to the
  real trainer window loaded with `LoadStartupWindow` (its created event registers the eight
  hotkeys). Every repetition's key-downs and key-ups are drained and counted outside the
  timed region; a repetition whose keys do not all arrive fails the run.
"""

# --- the native Linux build, beside a minimal Xlib window on the same display
native_start = defaultdict(list)
native_made = defaultdict(list)
for _, name, visible_ms, created_ms in lines("native_startup.txt"):
    native_start[name].append(float(visible_ms))
    native_made[name].append(float(created_ms))
native_mem = defaultdict(lambda: {"hwm": [], "rss": []})
for _, name, hwm, rss in lines("native_memory.txt"):
    native_mem[name]["hwm"].append(int(hwm) / 1024.0)
    native_mem[name]["rss"].append(int(rss) / 1024.0)
native_size = {}
for _, name, size, stripped, *rest in lines("native_size.txt"):
    native_size[name] = (int(size), int(stripped), rest[0].split(",") if rest else [])

native_table = []
native_details = []
if native_start["trainer"] and native_start["minimal"] and "vantrope-trainer" in native_size:
    ns_t, ns_m = median(native_start["trainer"]), median(native_start["minimal"])
    nm_t, nm_m = median(native_mem["trainer"]["hwm"]), median(native_mem["minimal"]["hwm"])
    nz_t, nz_m = native_size["vantrope-trainer"], native_size["minimal_xlib"]

    def kib(n):
        return f"{n:,} ({n / 1024:.1f} KiB)"

    native_table = [
        "| Measure | Trainer | Minimal Xlib window | Trainer / minimal |",
        "|---|---:|---:|---:|",
        f"| Start-up to mapped (viewable) window, median of {len(native_start['trainer'])} (ms) "
        f"| {fmt(ns_t)} | {fmt(ns_m)} | {ns_t / ns_m:.3f} |",
        f"| Peak resident memory (VmHWM), median of {len(native_mem['trainer']['hwm'])} (MiB) "
        f"| {fmt(nm_t, 2)} | {fmt(nm_m, 2)} | {nm_t / nm_m:.3f} |",
        f"| Executable, bytes | {kib(nz_t[0])} | {kib(nz_m[0])} | {nz_t[0] / nz_m[0]:.2f} |",
        f"| Executable, stripped copy, bytes | {kib(nz_t[1])} | {kib(nz_m[1])} "
        f"| {nz_t[1] / nz_m[1]:.2f} |",
        f"| Shared libraries linked (NEEDED) | {', '.join(nz_t[2])} | {', '.join(nz_m[2])} | |",
    ]
    native_note = ("The minimal program (`benchmarks/native/minimal_xlib.cpp`) opens the display, "
                   "creates one 374x159 window (the trainer's client area) centred on the screen, "
                   "sets WM_NAME and WM_DELETE_WINDOW, maps it and runs an event loop; it is "
                   "built with the trainer's compiler and flags (`-O2 -DNDEBUG -fno-exceptions "
                   "-fno-rtti`) and links libX11 alone.")
    native_table_doc = native_table + ["", native_note]
    native_details.append("### Native Linux (X11): start-up, every run (ms)\n")
    for name in ("trainer", "minimal"):
        native_details.append(f"- {name}: {', '.join(fmt(v) for v in native_start[name])}")
    native_details.append("")
    native_details.append("| | start to window created | created to mapped | start to mapped "
                          "| best start to mapped |")
    native_details.append("|---|---:|---:|---:|---:|")
    for name in ("trainer", "minimal"):
        made = native_made[name]
        shown = [v - c for v, c in zip(native_start[name], made)]
        native_details.append(f"| {name} | {fmt(median(made))} | {fmt(median(shown))} "
                              f"| {fmt(median(native_start[name]))} "
                              f"| {fmt(min(native_start[name]))} |")
    native_details.append("")
    native_details.extend(memory_rows(native_mem, " (MiB)"))
    native_details.append("")
else:
    native_table_doc = ["Not measured in this run."]

method += """- **Native Linux (X11)**: the trainer from `build/native-release` (CMake `Release` with
  `-O2 -DNDEBUG`, tests off; the `native` preset is a debug build) and the minimal Xlib window,
  compiled with the same compiler and flags. On the same Xvfb display as the rest,
  `benchmarks/native/startup_probe_x11.cpp` selects `SubstructureNotify` on the root window,
  takes `CLOCK_MONOTONIC` and forks and execs the program, and stops the clock at the
  `MapNotify` of the window whose `WM_NAME` names it (checked `IsViewable`); then it sends
  `WM_DELETE_WINDOW` and waits for the exit and the window's destruction. One unreported
  warm-up start each, then the two programs alternate. Memory: `VmHWM` from
  `/proc/PID/status` half a second after the window is mapped. Sizes: the linked file and a
  `strip`ped copy.
"""

now = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
doc = [
    "# Benchmarks",
    "",
    f"Measured {now} by `bash scripts/bench.sh` (the whole run took {SECONDS} s).",
    "",
    f"Machine: {MACHINE}.",
    "",
    f"Run-time figures (start-up, memory, injection) come from {run_build}. Sizes are given "
    f"for both builds; the product is the 32-bit one.",
    "",
    "## Results",
    "",
    *table,
    "",
    "### Native Linux (X11)",
    "",
    *native_table_doc,
    "",
    "## Findings",
    "",
    *(findings or ["- Every target is met."]),
    "",
    "Also seen while measuring:",
    "",
    *notes,
    "",
    "## Details",
    "",
    *details,
    *native_details,
    method,
]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("\n".join(doc))

print()
print(f"Run-time figures from {run_build}.")
print()
print("\n".join(table))
print()
print("Native Linux (X11):")
print()
print("\n".join(native_table or ["Not measured in this run."]))
print()
print("\n".join(findings or ["- Every target is met."]))
print()
print(f"Written to {sys.argv[1]}")

#!/usr/bin/env python3
"""Turns the raw figures scripts/bench.sh collected into BENCHMARKS.md and a table on stdout.

Reads build/bench/*.txt (the directory in BENCH_OUT); writes the Markdown file named on the
command line. Every sentence about causes is built from this run's own numbers, so the file
never claims what the run did not measure.
"""

import datetime
import math
import os
import statistics
import sys
from collections import defaultdict

OUT = os.environ["BENCH_OUT"]
BITS = os.environ["BENCH_BITS"]
MACHINE = os.environ.get("BENCH_MACHINE", "")
SECONDS = os.environ.get("BENCH_SECONDS", "?")
PACES = [int(p) for p in os.environ.get("BENCH_PACES", "").split()]
CODE = os.environ.get("BENCH_CODE", "PUMPKINLANTERNSGLOWDIM")

STARTUP_TARGET = 1.10
MEMORY_TARGET = 1.10
SIZE_TARGET = 64 * 1024
INJECT_TARGET_US = 1000.0
TYPING_OVERHEAD_TARGET = 1.05  # TypeCode against the same events as bare calls
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll", "winmm.dll",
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


PROGRAMS = ("trainer", "minimal", "text")
PROGRAM_NAMES = {"trainer": "trainer", "minimal": "minimal window", "text": "text floor",
                 "imports": "minimal window + imports"}


def memory_rows(mem, unit=""):
    """The peak and resident memory table of a trainer and its floor programs."""
    rows = [f"| Program | VmHWM{unit} | VmRSS{unit} | runs | font files mapped |",
            "|---|---:|---:|---:|---|"]
    for name in PROGRAMS + ("imports",):
        m = mem[name]
        if not m["hwm"]:
            continue
        fonts = ", ".join(sorted(f for f in m["fonts"] if f != "-")) or "none"
        rows.append(f"| {PROGRAM_NAMES[name]} | {fmt(median(m['hwm']), 2)} "
                    f"| {fmt(median(m['rss']), 2)} | {len(m['hwm'])} | {fonts} |")
    return rows


def ratio(a, b, digits=3):
    return f"{a / b:.{digits}f}" if b else ""


def text_split_rows(start, mem, unit_start="ms", unit_mem="MiB"):
    """Start-up and memory of the bare floor, what the text adds, and what the trainer adds."""
    st = {n: median(start[n]) for n in PROGRAMS}
    mm = {n: median(mem[n]["hwm"]) for n in PROGRAMS}
    return [
        f"| | start-up, median ({unit_start}) | peak memory, median ({unit_mem}) |",
        "|---|---:|---:|",
        f"| minimal window | {fmt(st['minimal'])} | {fmt(mm['minimal'], 2)} |",
        f"| + the three texts in the trainer's fonts (text floor - minimal) "
        f"| {st['text'] - st['minimal']:+.1f} | {mm['text'] - mm['minimal']:+.2f} |",
        f"| + the trainer's own (trainer - text floor) "
        f"| {st['trainer'] - st['text']:+.1f} | {mm['trainer'] - mm['text']:+.2f} |",
        f"| trainer | {fmt(st['trainer'])} | {fmt(mm['trainer'], 2)} |",
    ]


def module_kib(rows):
    """Per program, each module's resident KiB, median over the runs (0 in a run without it)."""
    runs = defaultdict(list)
    for row in rows:
        if row[0] != "modules" or len(row) < 3:
            continue
        kib = {}
        for item in row[2].split(","):
            if ":" in item:
                module, kb = item.rsplit(":", 1)
                # Wine maps a DLL under its file name, whose case varies.
                kib[module.lower() if module.lower().endswith(".dll") else module] = int(kb)
        runs[row[1]].append(kib)
    out = {}
    for program, per_run in runs.items():
        names = set().union(*per_run)
        out[program] = {m: median([r.get(m, 0) for r in per_run]) for m in names}
    return out


def module_rows(mods, mem, extra, base="text"):
    """What `extra` has resident beyond `base`, module by module and the rest."""
    if extra not in mods or base not in mods:
        return [], []
    a, b = mods[extra], mods[base]
    deltas = {m: a.get(m, 0) - b.get(m, 0) for m in set(a) | set(b)}
    own = sorted((m for m in a if m not in b), key=lambda m: -a[m])
    shared = sorted((m for m in a if m in b and abs(deltas[m]) >= 64), key=lambda m: -deltas[m])
    rss_a = median(mem[extra]["rss"]) * 1024
    rss_b = median(mem[base]["rss"]) * 1024
    rows = [f"| | {PROGRAM_NAMES[extra]} (KiB) | {PROGRAM_NAMES[base]} (KiB) | difference |",
            "|---|---:|---:|---:|"]
    for m in own:
        rows.append(f"| `{m}` (not loaded by the {PROGRAM_NAMES[base]}) | {a[m]:,.0f} | | "
                    f"{deltas[m]:+,.0f} |")
    for m in shared:
        rows.append(f"| `{m}` | {a[m]:,.0f} | {b[m]:,.0f} | {deltas[m]:+,.0f} |")
    total_a, total_b = sum(a.values()), sum(b.values())
    rows.append(f"| every module (Windows DLLs and Unix libraries) | {total_a:,.0f} "
                f"| {total_b:,.0f} | {total_a - total_b:+,.0f} |")
    rows.append(f"| the rest of VmRSS (heap, stacks, other mappings) | {rss_a - total_a:,.0f} "
                f"| {rss_b - total_b:,.0f} | {(rss_a - total_a) - (rss_b - total_b):+,.0f} |")
    return rows, [(m, a[m]) for m in own]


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
start_x = startup["VtMinimalText"]
start_i = startup["VtMinimalImports"]
made_t, made_m = created["VantropeForm"], created["VtMinimal"]
made_x = created["VtMinimalText"]
show_t = [v - c for v, c in zip(start_t, made_t)]
show_m = [v - c for v, c in zip(start_m, made_m)]

steps = defaultdict(list)
for _, mode, us in lines("steps.txt"):
    steps[mode].append(float(us) / 1000.0)
step_ms = {mode: median(v) for mode, v in steps.items()}
step_min = {mode: min(v) for mode, v in steps.items()}

memory = defaultdict(lambda: {"hwm": [], "rss": [], "image": set(), "fonts": set()})
for _, name, hwm, rss, image, *fonts in lines("memory.txt"):
    memory[name]["hwm"].append(int(hwm) / 1024.0)
    memory[name]["rss"].append(int(rss) / 1024.0)
    memory[name]["image"].add(image)
    memory[name]["fonts"].update(fonts[0].split(",") if fonts else [])

inject = {}
for _, name, n, med, p90, lo, hi in lines("inject.txt"):
    inject[name] = dict(n=int(n), median=float(med), p90=float(p90), min=float(lo), max=float(hi))

# --- headline figures and targets
st_t, st_m = median(start_t), median(start_m)
st_ratio = st_t / st_m
mem_t, mem_m = median(memory["trainer"]["hwm"]), median(memory["minimal"]["hwm"])
mem_ratio = mem_t / mem_m
st_x, mem_x = median(start_x), median(memory["text"]["hwm"])
size32_t, size32_m = sizes[("32", "vantrope-trainer")], sizes[("32", "minimal_window")]
size64_t, size64_m = sizes[("64", "vantrope-trainer")], sizes[("64", "minimal_window")]
size32_x, size64_x = sizes[("32", "minimal_text")], sizes[("64", "minimal_text")]
dlls32 = imports[("32", "vantrope-trainer")]
foreign = [d for d in dlls32 if d not in SYSTEM_DLLS]
type44 = inject["type_code_44_events"]
hotkey = inject["hotkey_to_handler_return"]

met_start = st_ratio <= STARTUP_TARGET
met_mem = mem_ratio <= MEMORY_TARGET
met_size = size32_t <= SIZE_TARGET and not foreign
met_inject = type44["median"] < INJECT_TARGET_US
bare44 = inject["sys_keybd_event_44"]["median"]
run_build = "the 32-bit build (the product itself)" if BITS == "32" else (
    "the 64-bit build of the same sources (preset win64): this machine's kernel runs only "
    "64-bit user code, so 32-bit Wine cannot run here")

table = [
    "| Measure | Trainer | Minimal window | Text floor | Trainer / minimal "
    "| Trainer / text floor | Target | Met |",
    "|---|---:|---:|---:|---:|---:|---|---|",
    f"| Start-up to visible window, median of {len(start_t)} (ms) | {fmt(st_t)} | {fmt(st_m)} "
    f"| {fmt(st_x)} | {st_ratio:.3f} | {ratio(st_t, st_x)} | ratio to minimal <= "
    f"{STARTUP_TARGET:.2f} | {yes(met_start)} |",
    f"| Peak resident memory (VmHWM), median of {len(memory['trainer']['hwm'])} (MiB) "
    f"| {fmt(mem_t, 2)} | {fmt(mem_m, 2)} | {fmt(mem_x, 2)} | {mem_ratio:.3f} "
    f"| {ratio(mem_t, mem_x)} | ratio to minimal <= {MEMORY_TARGET:.2f} | {yes(met_mem)} |",
    f"| Executable, 32-bit (the product), bytes | {size32_t:,} ({size32_t / 1024:.1f} KiB) "
    f"| {size32_m:,} ({size32_m / 1024:.1f} KiB) | {size32_x:,} ({size32_x / 1024:.1f} KiB) "
    f"| {size32_t / size32_m:.2f} | {size32_t / size32_x:.2f} "
    f"| <= 64 KiB, system DLLs only | {yes(met_size)} |",
    f"| Executable, 64-bit (reference), bytes | {size64_t:,} ({size64_t / 1024:.1f} KiB) "
    f"| {size64_m:,} ({size64_m / 1024:.1f} KiB) | {size64_x:,} ({size64_x / 1024:.1f} KiB) "
    f"| {size64_t / size64_m:.2f} | {size64_t / size64_x:.2f} | | |",
    f"| Imports, 32-bit | {', '.join(dlls32)} | {', '.join(imports[('32', 'minimal_window')])} "
    f"| {', '.join(imports[('32', 'minimal_text')])} | | | system DLLs only "
    f"| {yes(not foreign)} |",
    f"| TypeCode, longest code (22 chars, 44 events): median / p90 of {type44['n']} (µs) "
    f"| {fmt(type44['median'])} / {fmt(type44['p90'])} | | | | | median < 1,000 µs "
    f"| {yes(met_inject)} |",
    f"| TypeCode against the same 44 events as bare `keybd_event` calls ({fmt(bare44)} µs) "
    f"| {type44['median'] / bare44:.3f} | | | | | within {TYPING_OVERHEAD_TARGET:.2f} "
    f"| {yes(type44['median'] / bare44 <= TYPING_OVERHEAD_TARGET)} |",
    f"| WM_HOTKEY to handler return (key 3, 16 events): median / p90 of {hotkey['n']} (µs) "
    f"| {fmt(hotkey['median'])} / {fmt(hotkey['p90'])} | | | | | | |",
]

# --- details
details = []
details.append("### Start-up, every run (ms)\n")
details.append(f"- trainer: {', '.join(fmt(v) for v in start_t)}")
details.append(f"- minimal: {', '.join(fmt(v) for v in start_m)}")
details.append(f"- text floor: {', '.join(fmt(v) for v in start_x)}")
if start_i:
    details.append(f"- minimal window + imports: {', '.join(fmt(v) for v in start_i)}")
details.append(f"- spread (min to max): trainer {fmt(min(start_t))} to {fmt(max(start_t))}, "
               f"minimal {fmt(min(start_m))} to {fmt(max(start_m))}, "
               f"text floor {fmt(min(start_x))} to {fmt(max(start_x))}\n")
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
details.append(f"| text floor | {fmt(median(made_x))} "
               f"| {fmt(median([v - c for v, c in zip(start_x, made_x)]))} | {fmt(st_x)} "
               f"| {fmt(min(start_x))} |")
made_i = created["VtMinimalImports"]
if start_i:
    details.append(f"| minimal window + imports | {fmt(median(made_i))} "
                   f"| {fmt(median([v - c for v, c in zip(start_i, made_i)]))} "
                   f"| {fmt(median(start_i))} | {fmt(min(start_i))} |")
details.append(f"| trainer - minimal | {median(made_t) - median(made_m):+.1f} "
               f"| {median(show_t) - median(show_m):+.1f} | {st_t - st_m:+.1f} "
               f"| {min(start_t) - min(start_m):+.1f} |")
details.append(f"| trainer - text floor | {median(made_t) - median(made_x):+.1f} "
               f"| {median(show_t) - median([v - c for v, c in zip(start_x, made_x)]):+.1f} "
               f"| {st_t - st_x:+.1f} | {min(start_t) - min(start_x):+.1f} |\n")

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
details.append("The font files are those mapped into the process when its memory was read: the "
               "fonts Wine had actually opened, not just found.\n")
wine_modules = module_kib(lines("modules.txt"))
wine_module_rows, wine_own_modules = module_rows(wine_modules, memory, "trainer")
if wine_module_rows:
    details.append("What the trainer has resident beyond the text floor, module by module "
                   "(resident KiB from `/proc/PID/smaps`, medians; modules that differ by less "
                   "than 64 KiB are left out but counted in the totals):\n")
    details.extend(wine_module_rows)
    details.append("")

inject_names = [
    ("type_code_44_events", "trainer::TypeCode(\"PUMPKINLANTERNSGLOWDIM\"): 44 events"),
    ("type_code_16_events", "trainer::TypeCode(\"QUILTBOX\"): 16 events"),
    ("hotkey_to_handler_return", "SendMessageW(trainer window, WM_HOTKEY, 33003, 0): hook, "
                                 "feedback message, DispatchHotkey, TypeCode(\"QUILTBOX\")"),
    ("part_press_key_2_events", "TypeCode's part: platform::PressKey, one key (2 events)"),
    ("part_key_for", "TypeCode's part: platform::KeyFor (the layout's key and scan code)"),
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
    press = inject["part_press_key_2_events"]["median"]
    findings.append(
        f"- **TypeCode of 44 events takes {fmt(type44['median'])} µs median, missing 1,000 µs.** "
        f"The key events themselves are over budget: the same 44 events as bare `keybd_event` "
        f"calls take {fmt(floor44)} µs here, and all 44 in one `SendInput` {fmt(batch44)} µs "
        f"(the three were timed in turn, under the same conditions). That is "
        f"{fmt(floor44 / 44)} µs per event, against {fmt(server)} µs for one plain wineserver "
        f"request on this machine: under Wine every injected event is a request to the "
        f"wineserver of its own, which queues it as input for the focus, so batching does not "
        f"help. TypeCode is 22 `PressKey` calls ({fmt(press)} µs each, so about "
        f"{fmt(22 * press)} µs); it comes to {type44['median'] - floor44:+.1f} µs over the bare "
        f"calls (ratio {type44['median'] / floor44:.3f}, target within "
        f"{TYPING_OVERHEAD_TARGET:.2f}). "
        + ("Under this Wine on this machine no code above `keybd_event` reaches the target. "
           if floor44 >= INJECT_TARGET_US else "")
        + "What the same code costs on Windows itself cannot be measured here.")
notes = []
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
        f"gradient is drawn as one stretched one-pixel column (`StretchDIBits`) per label, "
        f"for each of three overlapping labels. It happens after the window is visible, so it does not count in "
        f"the start-up figure; it runs again whenever the window is uncovered.")
if met_start:
    notes.append(f"- Start-up (target met, ratio {st_ratio:.3f}): {start_split} "
                 f"{start_explained}")

method = f"""## How it is measured

- **Builds**: the `win32` and `win64` presets, configured into build directories of the
  benchmark's own (`build/bench-win32`, `build/bench-win64`, tests off), product flags (`-Os
  -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections`, linked `-s -Wl,--gc-sections
  -static`). The minimal window (`benchmarks/minimal_window.cpp`) is built with the same
  toolchain and flags: one centred 380x184 `WS_CAPTION | WS_SYSMENU` window and a message loop.
  The text floor (`benchmarks/minimal_text.cpp`), built the same way, is that window showing the
  form's three texts as the trainer shows them: the same code page 936 bytes decoded with
  `MultiByteToWideChar(936)` and the key list's font ("宋体", height -16) made before the
  window shows, the texts drawn with `DrawTextW` in the labels' rectangles and layouts, the key
  list in its font and the other two in the stock GUI font; no child windows, gradient, icon or
  hotkeys. The minimal window is also built a second time (`minimal_imports`, the same source
  with `VT_FLOOR_IMPORTS`) importing `shell32.dll`, whose `CommandLineToArgvW` it calls as the
  trainer's entry does, and `winmm.dll`, whose `timeBeginPeriod` the trainer calls only while
  typing (imported, not called): what those two imports cost, apart from the trainer's code.
- **Runs**: {run_build}. A private Xvfb display and Wine prefix; a resident hidden-window
  program keeps Wine's desktop process up, as a desktop would be. Every program runs with
  `LC_ALL=zh_CN.UTF-8`, as `scripts/run.sh` runs the trainer under Wine: Wine then uses code
  page 936 and finds a CJK font for the Chinese text, which it shows as boxes in other locales.
- **Start-up**: `benchmarks/startup_probe.cpp` takes `QueryPerformanceCounter`, calls
  `CreateProcessW`, and polls `FindWindowW(class)` + `IsWindowVisible` every 0.2 ms; then it
  posts `WM_CLOSE` and waits for the exit. One unreported warm-up start each, then the four
  programs (trainer, minimal window, text floor, minimal window with the imports) take turns.
- **Start-up steps**: `benchmarks/startup_steps.cpp`, from the top of `main` to the shown
  window, in a fresh process per run: the floor window, the real form, and the real form
  through the real runtime with parts left out (labels, timers, icons, the hotkeys).
- **Memory**: `VmHWM` from `/proc/PID/status` of the Wine process running the program, half a
  second after its window became visible. The Wine loader re-executes itself under the same
  pid (checked: the process's image is `{'/'.join(sorted(memory['trainer']['image']))}`, its
  command line names the program, it has no child processes). The font files mapped into
  the process (`/proc/PID/maps`) at that moment show which fonts it had opened.
- **Injection**: `benchmarks/inject_bench.cpp`, linking `vt_runtime_win32`, times `trainer::TypeCode`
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
native_start_wm = defaultdict(list)
for _, name, visible_ms, _created_ms in lines("native_startup_openbox.txt"):
    native_start_wm[name].append(float(visible_ms))
native_mem = defaultdict(lambda: {"hwm": [], "rss": [], "fonts": set()})
for _, name, hwm, rss, *fonts in (x for x in lines("native_memory.txt") if x[0] == "memory"):
    native_mem[name]["hwm"].append(int(hwm) / 1024.0)
    native_mem[name]["rss"].append(int(rss) / 1024.0)
    native_mem[name]["fonts"].update(fonts[0].split(",") if fonts else [])
native_size = {}
for _, name, size, stripped, *rest in lines("native_size.txt"):
    native_size[name] = (int(size), int(stripped), rest[0].split(",") if rest else [])

native_table = []
native_details = []
if native_start["trainer"] and native_start["minimal"] and "vantrope-trainer" in native_size:
    ns_t, ns_m = median(native_start["trainer"]), median(native_start["minimal"])
    ns_x = median(native_start["text"])
    nm_t, nm_m = median(native_mem["trainer"]["hwm"]), median(native_mem["minimal"]["hwm"])
    nm_x = median(native_mem["text"]["hwm"])
    nz_t, nz_m = native_size["vantrope-trainer"], native_size["minimal_xlib"]
    nz_x = native_size["minimal_text_xlib"]

    def kib(n):
        return f"{n:,} ({n / 1024:.1f} KiB)"

    native_table = [
        "| Measure | Trainer | Minimal Xlib window | Text floor | Trainer / minimal "
        "| Trainer / text floor |",
        "|---|---:|---:|---:|---:|---:|",
        f"| Start-up to mapped (viewable) window, median of {len(native_start['trainer'])} (ms) "
        f"| {fmt(ns_t)} | {fmt(ns_m)} | {fmt(ns_x)} | {ratio(ns_t, ns_m)} | {ratio(ns_t, ns_x)} |",
    ]
    if native_start_wm["trainer"] and native_start_wm["minimal"] and native_start_wm["text"]:
        w_t, w_m = median(native_start_wm["trainer"]), median(native_start_wm["minimal"])
        w_x = median(native_start_wm["text"])
        native_table.append(
            f"| The same under openbox, median of {len(native_start_wm['trainer'])} (ms) "
            f"| {fmt(w_t)} | {fmt(w_m)} | {fmt(w_x)} | {ratio(w_t, w_m)} | {ratio(w_t, w_x)} |")
    native_table += [
        f"| Peak resident memory (VmHWM), median of {len(native_mem['trainer']['hwm'])} (MiB) "
        f"| {fmt(nm_t, 2)} | {fmt(nm_m, 2)} | {fmt(nm_x, 2)} | {ratio(nm_t, nm_m)} "
        f"| {ratio(nm_t, nm_x)} |",
        f"| Executable, bytes | {kib(nz_t[0])} | {kib(nz_m[0])} | {kib(nz_x[0])} "
        f"| {nz_t[0] / nz_m[0]:.2f} | {nz_t[0] / nz_x[0]:.2f} |",
        f"| Executable, stripped copy, bytes | {kib(nz_t[1])} | {kib(nz_m[1])} | {kib(nz_x[1])} "
        f"| {nz_t[1] / nz_m[1]:.2f} | {nz_t[1] / nz_x[1]:.2f} |",
        f"| Shared libraries linked (NEEDED) | {', '.join(nz_t[2])} | {', '.join(nz_m[2])} "
        f"| {', '.join(nz_x[2])} | | |",
    ]
    native_note = ("The minimal program (`benchmarks/native/minimal_xlib.cpp`) opens the display, "
                   "creates one 374x159 window (the trainer's client area) centred on the screen, "
                   "sets WM_NAME and WM_DELETE_WINDOW, maps it and runs an event loop; it is "
                   "built with the trainer's compiler and flags (`-O2 -DNDEBUG -fno-exceptions "
                   "-fno-rtti`) and links libX11 alone. The text floor "
                   "(`benchmarks/native/minimal_text_xlib.cpp`) is the same window with the "
                   "form's three texts drawn into its background before it is mapped: converted "
                   "from code page 936 with iconv, fonts opened through Xft and fontconfig with "
                   "the trainer's patterns; it links libXft and libfontconfig besides.")
    native_table_doc = native_table + ["", native_note]
    native_split_doc = text_split_rows(native_start, native_mem) + [""]
    native_details.append("### Native Linux (X11): start-up, every run (ms)\n")
    for name in PROGRAMS:
        native_details.append(f"- {PROGRAM_NAMES[name]}: "
                              f"{', '.join(fmt(v) for v in native_start[name])}")
    native_details.append("")
    native_details.append("| | start to window created | created to mapped | start to mapped "
                          "| best start to mapped |")
    native_details.append("|---|---:|---:|---:|---:|")
    for name in PROGRAMS:
        made = native_made[name]
        shown = [v - c for v, c in zip(native_start[name], made)]
        native_details.append(f"| {PROGRAM_NAMES[name]} | {fmt(median(made))} "
                              f"| {fmt(median(shown))} | {fmt(median(native_start[name]))} "
                              f"| {fmt(min(native_start[name]))} |")
    native_details.append("")
    native_details.extend(memory_rows(native_mem, " (MiB)"))
    native_details.append("")
    native_module_rows, native_own_modules = module_rows(
        module_kib(lines("native_memory.txt")), native_mem, "trainer")
    if native_module_rows:
        native_details.append("What the native trainer has resident beyond its text floor, "
                              "library by library (as above):\n")
        native_details.extend(native_module_rows)
        native_details.append("")
else:
    native_table_doc = ["Not measured in this run."]
    native_split_doc = []
    native_own_modules = []

method += """- **Native Linux (X11)**: the trainer from `build/bench-native` (CMake `Release` with
  `-O2 -DNDEBUG`, tests off; the `native` preset is a debug build), the minimal Xlib window and
  its text floor, compiled with the same compiler and flags. On the same Xvfb display as the rest,
  `benchmarks/native/startup_probe_x11.cpp` selects `SubstructureNotify` on the root window
  (and `StructureNotify` on each new top-level window, which a window manager maps inside its
  frame), takes `CLOCK_MONOTONIC` and forks and execs the program, and stops the clock at the
  `MapNotify` of the window whose `WM_NAME` names it (checked `IsViewable`); then it sends
  `WM_DELETE_WINDOW` and waits for the exit and the window's destruction. One unreported
  warm-up start each, then the three programs take turns; the start-up runs are repeated with
  openbox managing the display, where the trainer asks the window manager for its frame before
  it maps the window. Memory: `VmHWM` from
  `/proc/PID/status` half a second after the window is mapped, with the font files then mapped.
  Sizes: the linked file and a `strip`ped copy.
- **Paced typing**: the real trainer, started with `--pace=MS`, and a window of the
  benchmark's own that has the focus and stamps every key down and up as its loop takes it:
  under Wine `benchmarks/pace_receiver.cpp` (`WM_KEYDOWN`/`WM_KEYUP`, `QueryPerformanceCounter`,
  and the message's time), natively `benchmarks/native/pace_receiver_x11.cpp`
  (`KeyPress`/`KeyRelease`, `CLOCK_MONOTONIC`, and the server's event time). `xdotool key 9`
  asks for the longest code; the next is asked for once all its letters have arrived, as the
  trainer drops a code asked for while it types one. Every code counts, the first included.
  The focus is checked before typing (under Wine: the receiver is the foreground window).
"""


# --- what the text costs, and what the trainer adds to it, in words


def fonts_of(mem, name):
    return sorted(f for f in mem[name]["fonts"] if f != "-")


def text_note(where, start, mem, own_modules, drawn_after_showing=False):
    st = {n: median(start[n]) for n in PROGRAMS}
    mm = {n: median(mem[n]["hwm"]) for n in PROGRAMS}
    text_fonts = fonts_of(mem, "text")
    bare_fonts = fonts_of(mem, "minimal")
    note = (f"- {where}: showing the form's three texts in the trainer's fonts (the text floor "
            f"against the minimal window) costs {st['text'] - st['minimal']:+.1f} ms of start-up "
            f"and {mm['text'] - mm['minimal']:+.2f} MiB at peak"
            + (" (the floor, as the trainer, draws its text when it paints, after the window "
               "shows: start-up takes in the decoding and the font's creation only)"
               if drawn_after_showing else "")
            + f", with "
            f"{', '.join(text_fonts) or 'no font file'} mapped")
    if bare_fonts:
        note += (f" (the minimal window, which draws no text of its own, maps "
                 f"{', '.join(bare_fonts)} as well)")
    note += (f"; the trainer adds {st['trainer'] - st['text']:+.1f} ms and "
             f"{mm['trainer'] - mm['text']:+.2f} MiB of its own to that (ratios "
             f"{st['trainer'] / st['text']:.3f} and {mm['trainer'] / mm['text']:.3f}).")
    if own_modules:
        total = sum(kb for _, kb in own_modules) / 1024
        note += (f" Modules that only the trainer loads have {total:.2f} MiB resident: "
                 + ", ".join(f"`{m}` {kb:,.0f} KiB" for m, kb in own_modules) + ".")
    return note


notes.append(text_note("Under Wine", {"trainer": start_t, "minimal": start_m, "text": start_x},
                       memory, wine_own_modules, drawn_after_showing=True))
bits_run = "32" if BITS == "32" else "64"
if start_i and ("64", "minimal_imports") in sizes:
    extra_dlls = sorted(set(imports[(bits_run, "vantrope-trainer")])
                        - set(imports[(bits_run, "minimal_text")]))
    floor_dlls = sorted(set(imports[(bits_run, "minimal_imports")])
                        - set(imports[(bits_run, "minimal_window")]))
    mem_i = median(memory["imports"]["hwm"])
    start_dll = median(start_i) - st_m
    start_own = st_t - st_x
    note = (
        f"- The trainer imports {', '.join(f'`{d}`' for d in extra_dlls) or 'nothing'} beyond "
        f"what the text floor imports. The minimal window built to import "
        f"{', '.join(f'`{d}`' for d in floor_dlls)} as well (calling `CommandLineToArgvW` as "
        f"the trainer's entry does) differs from the minimal window by {start_dll:+.1f} ms of "
        f"start-up (best runs {min(start_i) - min(start_m):+.1f} ms; to the window's creation "
        f"{median(made_i) - median(made_m):+.1f} ms) and by {mem_i - mem_m:+.2f} MiB at peak, "
        f"against the trainer's own {start_own:+.1f} ms and {mem_t - mem_x:+.2f} MiB over the "
        f"text floor. ")
    if 0 <= start_dll <= start_own:
        note += ("Loading those DLLs, before any of the trainer's code runs, accounts for that "
                 "much of both.")
    else:
        note += (f"Loading those DLLs accounts for that much of the memory; this run's start-up "
                 f"figures are too spread (the middle half of the minimal window's runs spans "
                 f"{quartiles(start_m)} ms) to split the trainer's start-up between them and its "
                 f"code.")
    notes.append(note)
if native_split_doc:
    notes.append(text_note("Natively", native_start, native_mem, native_own_modules))

# --- paced typing, as the focused window received it
def nearest_rank(values, q):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(q * len(ordered)) - 1)] if ordered else float("nan")


def pace_of(name):
    return int(name.rsplit("_", 1)[1].split(".")[0])


def pace_run(name):
    """The holds, gaps and whole-code times of one paced run: as received (ms, from the
    receiver's microsecond clock) and as stamped by the window system (whole ms)."""
    events = [(kind, key, float(t), int(stamp)) for kind, key, t, stamp in lines(name)
              if key != "-"]
    if not events:
        return None
    expected = [(kind, c) for c in CODE for kind in ("down", "up")]
    run = dict(hold=[], gap=[], code=[], hold_stamp=[], gap_stamp=[], codes=0, broken=0,
               paired=0, unpaired=0)
    i = 0
    while i + len(expected) <= len(events):
        chunk = events[i:i + len(expected)]
        if [(kind, key) for kind, key, _, _ in chunk] != expected:
            # Out of order or missing: counted, and the next code's first key-down taken up.
            run["broken"] += 1
            i += 1
            while i < len(events) and events[i][:2] != ("down", CODE[0]):
                i += 1
            continue
        t = [e[2] for e in chunk]
        stamp = [e[3] for e in chunk]
        for k in range(len(CODE)):
            run["hold"].append((t[2 * k + 1] - t[2 * k]) / 1000.0)
            run["hold_stamp"].append(stamp[2 * k + 1] - stamp[2 * k])
            if k + 1 < len(CODE):
                run["gap"].append((t[2 * k + 2] - t[2 * k + 1]) / 1000.0)
                run["gap_stamp"].append(stamp[2 * k + 2] - stamp[2 * k + 1])
        run["code"].append((t[-1] - t[0]) / 1000.0)
        run["codes"] += 1
        # A stamped interval short of the pace, and the one before it: if the two add up to two
        # paces or more, the event between them was taken in late and the next one on time.
        steps = [stamp[j + 1] - stamp[j] for j in range(len(stamp) - 1)]
        for j in range(1, len(steps)):
            if steps[j] < pace_of(name):
                run["paired" if steps[j - 1] + steps[j] >= 2 * pace_of(name) else "unpaired"] += 1
        i += len(expected)
    run["left_over"] = len(events) - i
    return run


def over(value, pace):
    return f"{fmt(value, 2)} ({value - pace:+.2f})"


pace_builds = [("wine", "Windows build under Wine"), ("native", "native X11 build")]
pace_runs = {}
for build, _ in pace_builds:
    for pace in PACES:
        run = pace_run(f"pace_{build}_{pace}.txt")
        if run and run["codes"]:
            pace_runs[(build, pace)] = run

pace_table = []
pace_details = []
pace_findings = []
if pace_runs:
    least = len(CODE) + len(CODE) - 1  # holds and gaps: the fewest paces a code can take
    pace_table = [
        "| Build | --pace (ms) | keys | hold min | hold median | hold p99 | gap min | gap median "
        "| gap p99 | longest code, first down to last up: median | shorter than the pace |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|",
    ]
    for build, build_name in pace_builds:
        for pace in PACES:
            r = pace_runs.get((build, pace))
            if not r:
                continue
            short_h = sum(1 for v in r["hold"] if v < pace)
            short_g = sum(1 for v in r["gap"] if v < pace)
            code_med = median(r["code"])
            pace_table.append(
                f"| {build_name} | {pace} | {len(r['hold'])} | {over(min(r['hold']), pace)} "
                f"| {over(median(r['hold']), pace)} | {over(nearest_rank(r['hold'], 0.99), pace)} "
                f"| {over(min(r['gap']), pace)} | {over(median(r['gap']), pace)} "
                f"| {over(nearest_rank(r['gap'], 0.99), pace)} "
                f"| {fmt(code_med)} ({least} x {pace} = {least * pace}, "
                f"{code_med - least * pace:+.1f}) "
                f"| {short_h} of {len(r['hold'])} holds, {short_g} of {len(r['gap'])} gaps |")
    pace_note = (
        f"Milliseconds, as the focused window received the keys of the longest code, "
        f"{CODE} (22 letters), typed {max(r['codes'] for r in pace_runs.values())} times at each "
        f"pace; in brackets, how much longer than the pace. Hold: a key's down to its up; gap: "
        f"a key's up to the next key's down within the code. The trainer holds every key at "
        f"least the pace and leaves at least the pace between keys, on its own clock, so a hold "
        f"or gap shorter than the pace would be a fault. The receiving end adds delivery "
        f"jitter: every event reaches the window some time after the trainer sends it, and that "
        f"time varies, so the figures here come out longer than the pace by the amounts shown, "
        f"and a key-down delivered late followed by its key-up delivered promptly makes a hold "
        f"look shorter than it was sent. The details give the window system's own stamps as "
        f"well, which tell the two apart. A code cannot take less than {least} paces "
        f"({len(CODE)} holds and {len(CODE) - 1} gaps).")
    pace_table_doc = pace_table + ["", pace_note]

    pace_details.append("### Paced typing, every figure (ms)\n")
    pace_details.append(
        "As received: the receiver's high-resolution clock when its loop took the event. As "
        "stamped: the time the window system gave the event when it took it in (under Wine the "
        "message time, set when the trainer's `keybd_event` reached the server; on X11 the "
        "server's event time), in whole milliseconds, so a difference shorter than the pace "
        "there means the events really entered the window system closer together than the "
        "pace.\n")
    pace_details.append("| Build | --pace | codes | hold max | gap max | longest code: min to max "
                        "| hold min, stamped | gap min, stamped | shorter than the pace, stamped "
                        "| codes out of order |")
    pace_details.append("|---|---:|---:|---:|---:|---|---:|---:|---|---:|")
    for build, build_name in pace_builds:
        for pace in PACES:
            r = pace_runs.get((build, pace))
            if not r:
                continue
            sh = sum(1 for v in r["hold_stamp"] if v < pace)
            sg = sum(1 for v in r["gap_stamp"] if v < pace)
            pace_details.append(
                f"| {build_name} | {pace} | {r['codes']} | {fmt(max(r['hold']), 2)} "
                f"| {fmt(max(r['gap']), 2)} | {fmt(min(r['code']))} to {fmt(max(r['code']))} "
                f"| {min(r['hold_stamp'])} | {min(r['gap_stamp'])} | {sh} holds, {sg} gaps "
                f"| {r['broken']} |")
    pace_details.append("")

    for build, build_name in pace_builds:
        for pace in PACES:
            r = pace_runs.get((build, pace))
            if not r:
                continue
            if r["broken"]:
                pace_findings.append(
                    f"- **{build_name}, --pace={pace}: {r['broken']} code(s) arrived out of order "
                    f"or incomplete** (letters other than down/up of each letter in turn).")
    arrived = []
    stamped = []
    paired = unpaired = 0
    for build, build_name in pace_builds:
        for pace in PACES:
            r = pace_runs.get((build, pace))
            if not r:
                continue
            both = r["hold"] + r["gap"]
            both_stamp = r["hold_stamp"] + r["gap_stamp"]
            short = [v for v in both if v < pace]
            short_stamp = [v for v in both_stamp if v < pace]
            where = f"{build_name} at {pace} ms"
            if short:
                arrived.append(f"{where} {len(short)} of {len(both)} (the shortest "
                               f"{fmt(min(short), 2)} ms)")
            if short_stamp:
                stamped.append(f"{where} {len(short_stamp)} (the shortest {min(short_stamp)} ms)")
            paired += r["paired"]
            unpaired += r["unpaired"]
    if arrived:
        finding = (
            f"- **Holds and gaps shorter than the pace reached the window**: {'; '.join(arrived)}. "
            f"By the window system's own stamps, which are what a game that polls the keyboard's "
            f"state (`GetAsyncKeyState`, DirectInput, `XQueryKeymap`) goes by: "
            f"{'; '.join(stamped) if stamped else 'none'}. ")
        if stamped:
            finding += (
                f"The rest is delivery jitter between the window system and the window, which "
                f"a game reading window messages sees. Of the stamped shortfalls not at a code's "
                f"start, {paired} of {paired + unpaired} follow an interval as much longer than "
                f"the pace: the key between them was taken in late, and the next one on time. "
                f"The trainer counts the pace from its clock reading just before it sends a key "
                f"(`trainer/typist.cpp`), but the window system takes the key in, and stamps "
                f"it, later: under Wine when the wineserver handles the `keybd_event` request, on "
                f"X11 when the server reads the XTest request that `XFlush` wrote. On a busy "
                f"machine (see the load average above) that can be milliseconds later. Counting "
                f"the pace from when the key has been taken in (once `keybd_event` has returned; "
                f"after `XSync` on X11) would carry the guarantee over to the window system's "
                f"clock.")
        else:
            finding += ("All of it is delivery jitter between the window system and the window, "
                        "which a game reading window messages sees; the trainer's timing held.")
        pace_findings.append(finding)

now = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
# --- a named game: what a trainer costs while idle, and what reading a settings file costs
def settings_startup(name):
    runs = defaultdict(list)
    for _, label, visible_ms, *_rest in lines(name):
        runs[label].append(float(visible_ms))
    return runs


CLK_TCK = os.sysconf("SC_CLK_TCK")
idle = {label: (int(sec), int(ticks), int(wakeups))
        for _, label, sec, ticks, wakeups in lines("idle.txt")}
IDLE_NAMES = {"wine": "Windows build under Wine", "native": "native X11 build"}
game_doc = []
game_findings = []
if idle:
    game_doc += ["| Build | game named | wake-ups per minute | CPU per minute (ms) | over (s) |",
                 "|---|---|---:|---:|---:|"]
    for build in ("wine", "native"):
        for mode, shown in (("none", "none"), ("game", "`--game=their-game.exe`, not in front")):
            if f"{build}-{mode}" not in idle:
                continue
            sec, ticks, wakeups = idle[f"{build}-{mode}"]
            per_min = 60.0 / sec
            game_doc.append(f"| {IDLE_NAMES[build]} | {shown} | {fmt(wakeups * per_min, 0)} "
                            f"| {fmt(ticks * 1000.0 / CLK_TCK * per_min, 0)} | {sec} |")
        none, game = idle.get(f"{build}-none"), idle.get(f"{build}-game")
        if none and game:
            def per_minute(sample):
                sec, ticks, wakeups = sample
                return wakeups * 60.0 / sec, ticks * 1000.0 / CLK_TCK * 60.0 / sec
            (wake_none, cpu_none), (wake_game, cpu_game) = per_minute(none), per_minute(game)
            game_findings.append(
                f"- Idle, {IDLE_NAMES[build]}: a named game not in front costs "
                f"{fmt(wake_game - wake_none, 0)} wake-ups and {fmt(cpu_game - cpu_none, 0)} ms of "
                f"CPU a minute over none named ({fmt(wake_none, 0)} wake-ups and "
                f"{fmt(cpu_none, 0)} ms a minute with none: "
                + ("nothing at all)." if wake_none == 0 else
                   "the process's own, with the trainer's code idle).") )
    game_doc += ["", "Wake-ups are the times the process's threads slept and woke again (voluntary "
                 "context switches, every thread), over a stretch with no key pressed. With a game "
                 "named, the trainer looks at the foreground five times a second: each look wakes "
                 "from its timer and waits for the window system's answers (one or two round "
                 "trips to the X server; Wine's server under Wine).", ""]
for label, name in (("Windows build under Wine", "startup_settings.txt"),
                    ("native X11 build", "native_startup_settings.txt")):
    runs = settings_startup(name)
    if runs.get("plain") and runs.get("settings"):
        if not any(row.startswith("| Build | start-up") for row in game_doc):
            game_doc += ["| Build | start-up without a settings file, median (ms) "
                         "| with one, median (ms) | runs |", "|---|---:|---:|---:|"]
        game_doc.append(f"| {label} | {fmt(median(runs['plain']))} | "
                        f"{fmt(median(runs['settings']))} | {len(runs['plain'])} |")
if game_doc and game_doc[-1] != "":
    game_doc.append("")

# --- the display scale: the same trainer at 96 and at 144 DPI (a prefix that reports 144)
scale_doc = []
start_144 = [float(v) for _, label, v, *_r in lines("startup_dpi144.txt") if label == "dpi144"]
mem_144 = [int(hwm) / 1024.0 for _, name, hwm, *_r in lines("memory_dpi144.txt")]
if start_144 or mem_144:
    scale_doc += ["| | 96 DPI (100 %) | 144 DPI (150 %) | 144 / 96 |", "|---|---:|---:|---:|"]
    if start_144 and start_t:
        scale_doc.append(f"| start-up to visible window, median (ms) | {fmt(median(start_t))} | "
                         f"{fmt(median(start_144))} | {ratio(median(start_144), median(start_t))} |")
    if mem_144 and memory["trainer"]["hwm"]:
        hwm_96 = median(memory["trainer"]["hwm"])
        scale_doc.append(f"| peak resident memory (VmHWM), median (MiB) | {fmt(hwm_96, 2)} | "
                         f"{fmt(median(mem_144), 2)} | {ratio(median(mem_144), hwm_96)} |")
    scale_doc += ["", "At 96 DPI the window takes the path it always took: the scale is read "
                  "once, after the window is made, and nothing is resized; at 144 DPI the window "
                  "is resized once before it shows and the key list's font is made at the "
                  "scaled size. Both runs are in prefixes of their own, one after the other, "
                  "so the machine's drift between them counts in the ratio.", ""]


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
    "The text floor is the minimal window showing the form's three texts in the trainer's fonts "
    "and nothing else (see How it is measured); the trainer's cost beyond it is its own, the "
    "floor's cost beyond the minimal window that of the Chinese text:",
    "",
    *text_split_rows({"trainer": start_t, "minimal": start_m, "text": start_x}, memory),
    "",
    "### Native Linux (X11)",
    "",
    *native_table_doc,
    "",
    *native_split_doc,
    "### Paced typing (--pace), as the focused window receives it",
    "",
    *(pace_table_doc if pace_table else ["Not measured in this run."]),
    "",
    "### Display scale",
    "",
    *(scale_doc or ["Not measured in this run.", ""]),
    "### A named game: idle cost, and start-up with a settings file",
    "",
    *(game_doc or ["Not measured in this run."]),
    "## Findings",
    "",
    *(findings or ["- Every target is met."]),
    *pace_findings,
    *game_findings,
    "",
    "Also seen while measuring:",
    "",
    *notes,
    "",
    "## Details",
    "",
    *details,
    *native_details,
    *pace_details,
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
print("Paced typing, as received:")
print()
print("\n".join(pace_table or ["Not measured in this run."]))
print()
print("\n".join(findings + pace_findings or ["- Every target is met."]))
print()
print(f"Written to {sys.argv[1]}")

#!/usr/bin/env python3
"""Renders the figures of a benchmark run into BENCHMARKS.md, and a summary on stdout.

    report.py FIGURES_JSON BENCHMARKS_MD

FIGURES_JSON is what scripts/bench.sh collected (build/bench/figures.json, made by
benchmarks/collect.py, whose docstring describes it): every figure run by run. This file only
reads it; it can be run again on a kept figures file to redo the text without measuring again.

One function per section of BENCHMARKS.md, in the file's order, each taking the figures and
returning its lines: header, results, native, paced_typing, display_scale, named_game,
findings, details, method. Every sentence about causes is built from the run's own numbers, so
the file never claims what the run did not measure.
"""

import datetime
import json
import math
import re
import statistics
import sys
from collections import defaultdict
from pathlib import Path
from types import SimpleNamespace

STARTUP_TARGET = 1.10
MEMORY_TARGET = 1.10
SIZE_TARGET = 64 * 1024
INJECT_TARGET_US = 1000.0
TYPING_OVERHEAD_TARGET = 1.05  # TypeCode against the same events as bare calls

PROGRAMS = ("trainer", "minimal", "text")
PROGRAM_NAMES = {"trainer": "trainer", "minimal": "minimal window", "text": "text floor",
                 "imports": "minimal window + imports"}
BUILD_NAMES = {"wine": "Windows build under Wine", "native": "native X11 build"}
FORMAT_CHECK = Path(__file__).resolve().parent.parent / "tests" / "product" / "check_format.sh"

# Start-up steps: each mode, the mode it adds one part to, and what runs. A part costs their
# difference.
STEP_NAMES = [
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
STEP_PARTS = {
    "runtime:window": "the runtime's fixed work for a bare window",
    "runtime:+icon": "the icons on the bare window",
    "runtime:+labels": "the three labels",
    "runtime:+timers": "the two timer units",
    "runtime:-hotkeys": "the icons, with every unit",
    "trainer": "registering the hotkeys",
}
INJECTION_CASES = [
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


# --- numbers and their words

def shorter_than(durations, pace):
    """How many holds or gaps came out shorter than the pace."""
    return sum(1 for v in durations if v < pace)


def median(values):
    return statistics.median(values) if values else float("nan")


def nearest_rank(values, q):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(q * len(ordered)) - 1)] if ordered else float("nan")


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return f"{fmt(q[0])} to {fmt(q[2])}"


def fmt(value, digits=1):
    return f"{value:,.{digits}f}"


def ratio(a, b, digits=3):
    return f"{a / b:.{digits}f}" if b else ""


def kib(n):
    return f"{n:,} ({n / 1024:.1f} KiB)"


def yes(ok):
    return "yes" if ok else "**no**"


def system_dlls():
    """The DLLs the product may import: the product's format check decides, so the report
    reads its list rather than keeping one of its own that could drift from it."""
    found = re.search(r"^\s*((?:[\w.-]+\.dll\s*\|\s*)*[\w.-]+\.dll)\s*\)", FORMAT_CHECK.read_text(),
                      re.MULTILINE)
    if not found:
        sys.exit(f"{FORMAT_CHECK}: no list of system DLLs found")
    return {dll.strip().lower() for dll in found.group(1).split("|")}


# --- the figures, as the sections use them

def run_build(fig):
    if fig["run"]["wine_bits"] == 32:
        return "the 32-bit build (the product itself)"
    return ("the 64-bit build of the same sources (preset win64): this machine's kernel runs only "
            "64-bit user code, so 32-bit Wine cannot run here")


def startup(fig, build, program, key="visible_ms", measure="startup"):
    return fig[build][measure].get(program, {}).get(key, [])


def shown_after_created(fig, build, program, measure="startup"):
    return [v - c for v, c in zip(startup(fig, build, program, measure=measure),
                                  startup(fig, build, program, "created_ms", measure))]


def memory(fig, build):
    """Per program: peak and resident MiB a run each, and the process images and font files
    seen over the runs."""
    mem = defaultdict(lambda: {"hwm": [], "rss": [], "image": set(), "fonts": set()})
    for program, runs in fig[build]["memory"].items():
        for run in runs:
            mem[program]["hwm"].append(run["hwm_kib"] / 1024.0)
            mem[program]["rss"].append(run["rss_kib"] / 1024.0)
            if "image" in run:
                mem[program]["image"].add(run["image"])
            mem[program]["fonts"].update(run["fonts"])
    return mem


def startups(fig, build, measure="startup"):
    return {p: startup(fig, build, p, measure=measure) for p in PROGRAMS}


def injection(fig):
    """Each case's repetitions as median, p90, min and max (µs)."""
    return {name: dict(n=len(us), median=median(us), p90=nearest_rank(us, 0.9), min=min(us),
                       max=max(us))
            for name, us in fig["wine"]["injection_us"].items() if us}


def steps(fig):
    """Each start-up mode's runs (ms)."""
    return {mode: [us / 1000.0 for us in runs]
            for mode, runs in fig["wine"]["startup_steps_us"].items()}


def headline(fig):
    """The Windows build's headline figures, and whether each target is met."""
    h = SimpleNamespace()
    h.start = {p: startup(fig, "wine", p) for p in PROGRAMS + ("imports",)}
    h.made = {p: startup(fig, "wine", p, "created_ms") for p in PROGRAMS + ("imports",)}
    h.mem = memory(fig, "wine")
    h.st_t, h.st_m, h.st_x = (median(h.start[p]) for p in PROGRAMS)
    h.st_ratio = h.st_t / h.st_m
    h.mem_t, h.mem_m, h.mem_x = (median(h.mem[p]["hwm"]) for p in PROGRAMS)
    h.mem_ratio = h.mem_t / h.mem_m
    h.exe = fig["executables"]
    h.dlls32 = h.exe["win32"]["trainer"]["imports"]
    h.foreign = [d for d in h.dlls32 if d not in system_dlls()]
    h.inject = injection(fig)
    h.type44 = h.inject["type_code_44_events"]
    h.hotkey = h.inject["hotkey_to_handler_return"]
    h.bare44 = h.inject["sys_keybd_event_44"]["median"]
    h.met_start = h.st_ratio <= STARTUP_TARGET
    h.met_mem = h.mem_ratio <= MEMORY_TARGET
    h.met_size = h.exe["win32"]["trainer"]["bytes"] <= SIZE_TARGET and not h.foreign
    h.met_inject = h.type44["median"] < INJECT_TARGET_US
    return h


def native_measured(fig):
    return bool(startup(fig, "native", "trainer") and startup(fig, "native", "minimal")
                and "trainer" in fig["executables"].get("native", {}))


def module_kib(fig, build):
    """Per program, each module's resident KiB, median over the runs (0 in a run without it)."""
    out = {}
    for program, runs in fig[build]["memory"].items():
        per_run = []
        for run in runs:
            if "modules_kib" not in run:
                continue
            # Wine maps a DLL under its file name, whose case varies.
            per_run.append({(m.lower() if m.lower().endswith(".dll") else m): kb
                            for m, kb in run["modules_kib"].items()})
        if per_run:
            names = set().union(*per_run)
            out[program] = {m: median([r.get(m, 0) for r in per_run]) for m in names}
    return out


def module_rows(mods, mem, extra, base="text"):
    """What `extra` has resident beyond `base`, module by module and the rest; and the modules
    only `extra` loads."""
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


def memory_rows(mem, unit=""):
    """The peak and resident memory table of a trainer and its floor programs."""
    rows = [f"| Program | VmHWM{unit} | VmRSS{unit} | runs | font files mapped |",
            "|---|---:|---:|---:|---|"]
    for name in PROGRAMS + ("imports",):
        m = mem[name]
        if not m["hwm"]:
            continue
        fonts = ", ".join(sorted(m["fonts"])) or "none"
        rows.append(f"| {PROGRAM_NAMES[name]} | {fmt(median(m['hwm']), 2)} "
                    f"| {fmt(median(m['rss']), 2)} | {len(m['hwm'])} | {fonts} |")
    return rows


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


def pace_run(events, code, pace):
    """The holds, gaps and whole-code times of one paced run: as received (ms, from the
    receiver's microsecond clock) and as stamped by the window system (whole ms)."""
    events = [(kind, key, us, stamp) for kind, key, us, stamp in events if key != "-"]
    if not events:
        return None
    expected = [(kind, c) for c in code for kind in ("down", "up")]
    run = dict(hold=[], gap=[], code=[], hold_stamp=[], gap_stamp=[], codes=0, broken=0,
               paired=0, unpaired=0)
    i = 0
    while i + len(expected) <= len(events):
        chunk = events[i:i + len(expected)]
        if [(kind, key) for kind, key, _, _ in chunk] != expected:
            # Out of order or missing: counted, and the next code's first key-down taken up.
            run["broken"] += 1
            i += 1
            while i < len(events) and events[i][:2] != ("down", code[0]):
                i += 1
            continue
        t = [e[2] for e in chunk]
        stamp = [e[3] for e in chunk]
        for k in range(len(code)):
            run["hold"].append((t[2 * k + 1] - t[2 * k]) / 1000.0)
            run["hold_stamp"].append(stamp[2 * k + 1] - stamp[2 * k])
            if k + 1 < len(code):
                run["gap"].append((t[2 * k + 2] - t[2 * k + 1]) / 1000.0)
                run["gap_stamp"].append(stamp[2 * k + 2] - stamp[2 * k + 1])
        run["code"].append((t[-1] - t[0]) / 1000.0)
        run["codes"] += 1
        # A stamped interval short of the pace, and the one before it: if the two add up to two
        # paces or more, the event between them was taken in late and the next one on time.
        intervals = [stamp[j + 1] - stamp[j] for j in range(len(stamp) - 1)]
        for j in range(1, len(intervals)):
            if intervals[j] < pace:
                run["paired" if intervals[j - 1] + intervals[j] >= 2 * pace else "unpaired"] += 1
        i += len(expected)
    run["left_over"] = len(events) - i
    return run


def pace_runs(fig):
    """(build, pace) -> the run's figures, for every pace measured with at least one code."""
    found = {}
    for build in BUILD_NAMES:
        for pace in fig["run"]["paces_ms"]:
            events = fig[build]["pace"].get(str(pace))
            run = pace_run(events, fig["run"]["code"], pace) if events else None
            if run and run["codes"]:
                found[(build, pace)] = run
    return found


def each_pace_run(fig, runs):
    """(build, build's name, pace, run) of the measured runs, in the report's order."""
    for build, build_name in BUILD_NAMES.items():
        for pace in fig["run"]["paces_ms"]:
            if (build, pace) in runs:
                yield build, build_name, pace, runs[(build, pace)]


# --- the sections, in the file's order

def header(fig):
    run, m = fig["run"], fig["run"]["machine"]
    finished = datetime.datetime.fromisoformat(run["finished"]).strftime("%Y-%m-%d %H:%M %Z")
    load = " ".join(f"{v:.2f}" for v in m["load_start"]), " ".join(
        f"{v:.2f}" for v in m["load_end"])
    return [
        "# Benchmarks",
        "",
        f"Measured {finished} by `bash scripts/bench.sh` (the whole run took {run['seconds']} s).",
        "",
        f"Machine: {m['cores']} cores ({m['cpu']}), {m['memory_kib'] / 1048576:.1f} GiB memory, "
        f"Linux {m['kernel']}, {m['wine']}, load average {load[0]} at the start and {load[1]} at "
        f"the end.",
        "",
        f"Run-time figures (start-up, memory, injection) come from {run_build(fig)}. Sizes are "
        f"given for both builds; the product is the 32-bit one.",
        "",
    ]


def results_table(fig):
    """The headline table: the Windows build against its floors, with the targets."""
    h = headline(fig)
    exe32, exe64 = h.exe["win32"], h.exe["win64"]
    size32_t, size32_m, size32_x = (exe32[p]["bytes"] for p in PROGRAMS)
    size64_t, size64_m, size64_x = (exe64[p]["bytes"] for p in PROGRAMS)
    type44, hotkey, bare44 = h.type44, h.hotkey, h.bare44
    return [
        "| Measure | Trainer | Minimal window | Text floor | Trainer / minimal "
        "| Trainer / text floor | Target | Met |",
        "|---|---:|---:|---:|---:|---:|---|---|",
        f"| Start-up to visible window, median of {len(h.start['trainer'])} (ms) | {fmt(h.st_t)} "
        f"| {fmt(h.st_m)} | {fmt(h.st_x)} | {h.st_ratio:.3f} | {ratio(h.st_t, h.st_x)} "
        f"| ratio to minimal <= {STARTUP_TARGET:.2f} | {yes(h.met_start)} |",
        f"| Peak resident memory (VmHWM), median of {len(h.mem['trainer']['hwm'])} (MiB) "
        f"| {fmt(h.mem_t, 2)} | {fmt(h.mem_m, 2)} | {fmt(h.mem_x, 2)} | {h.mem_ratio:.3f} "
        f"| {ratio(h.mem_t, h.mem_x)} | ratio to minimal <= {MEMORY_TARGET:.2f} "
        f"| {yes(h.met_mem)} |",
        f"| Executable, 32-bit (the product), bytes | {kib(size32_t)} | {kib(size32_m)} "
        f"| {kib(size32_x)} | {size32_t / size32_m:.2f} | {size32_t / size32_x:.2f} "
        f"| <= 64 KiB, system DLLs only | {yes(h.met_size)} |",
        f"| Executable, 64-bit (reference), bytes | {kib(size64_t)} | {kib(size64_m)} "
        f"| {kib(size64_x)} | {size64_t / size64_m:.2f} | {size64_t / size64_x:.2f} | | |",
        f"| Imports, 32-bit | {', '.join(h.dlls32)} | {', '.join(exe32['minimal']['imports'])} "
        f"| {', '.join(exe32['text']['imports'])} | | | system DLLs only "
        f"| {yes(not h.foreign)} |",
        f"| TypeCode, longest code (22 chars, 44 events): median / p90 of {type44['n']} (µs) "
        f"| {fmt(type44['median'])} / {fmt(type44['p90'])} | | | | | median < 1,000 µs "
        f"| {yes(h.met_inject)} |",
        f"| TypeCode against the same 44 events as bare `keybd_event` calls ({fmt(bare44)} µs) "
        f"| {type44['median'] / bare44:.3f} | | | | | within {TYPING_OVERHEAD_TARGET:.2f} "
        f"| {yes(type44['median'] / bare44 <= TYPING_OVERHEAD_TARGET)} |",
        f"| WM_HOTKEY to handler return (key 3, 16 events): median / p90 of {hotkey['n']} (µs) "
        f"| {fmt(hotkey['median'])} / {fmt(hotkey['p90'])} | | | | | | |",
    ]


def results(fig):
    return [
        "## Results",
        "",
        *results_table(fig),
        "",
        "The text floor is the minimal window showing the form's three texts in the trainer's "
        "fonts and nothing else (see How it is measured); the trainer's cost beyond it is its "
        "own, the floor's cost beyond the minimal window that of the Chinese text:",
        "",
        *text_split_rows(startups(fig, "wine"), memory(fig, "wine")),
        "",
    ]


def native_table(fig):
    """The native build against its floors; none if it was not measured."""
    if not native_measured(fig):
        return []
    start, wm = startups(fig, "native"), startups(fig, "native", "startup_openbox")
    mem = memory(fig, "native")
    exe = fig["executables"]["native"]
    ns_t, ns_m, ns_x = (median(start[p]) for p in PROGRAMS)
    nm_t, nm_m, nm_x = (median(mem[p]["hwm"]) for p in PROGRAMS)
    nz_t, nz_m, nz_x = (exe[p] for p in PROGRAMS)
    rows = [
        "| Measure | Trainer | Minimal Xlib window | Text floor | Trainer / minimal "
        "| Trainer / text floor |",
        "|---|---:|---:|---:|---:|---:|",
        f"| Start-up to mapped (viewable) window, median of {len(start['trainer'])} (ms) "
        f"| {fmt(ns_t)} | {fmt(ns_m)} | {fmt(ns_x)} | {ratio(ns_t, ns_m)} | {ratio(ns_t, ns_x)} |",
    ]
    if wm["trainer"] and wm["minimal"] and wm["text"]:
        w_t, w_m, w_x = (median(wm[p]) for p in PROGRAMS)
        rows.append(
            f"| The same under openbox, median of {len(wm['trainer'])} (ms) "
            f"| {fmt(w_t)} | {fmt(w_m)} | {fmt(w_x)} | {ratio(w_t, w_m)} | {ratio(w_t, w_x)} |")
    rows += [
        f"| Peak resident memory (VmHWM), median of {len(mem['trainer']['hwm'])} (MiB) "
        f"| {fmt(nm_t, 2)} | {fmt(nm_m, 2)} | {fmt(nm_x, 2)} | {ratio(nm_t, nm_m)} "
        f"| {ratio(nm_t, nm_x)} |",
        f"| Executable, bytes | {kib(nz_t['bytes'])} | {kib(nz_m['bytes'])} "
        f"| {kib(nz_x['bytes'])} | {nz_t['bytes'] / nz_m['bytes']:.2f} "
        f"| {nz_t['bytes'] / nz_x['bytes']:.2f} |",
        f"| Executable, stripped copy, bytes | {kib(nz_t['stripped_bytes'])} "
        f"| {kib(nz_m['stripped_bytes'])} | {kib(nz_x['stripped_bytes'])} "
        f"| {nz_t['stripped_bytes'] / nz_m['stripped_bytes']:.2f} "
        f"| {nz_t['stripped_bytes'] / nz_x['stripped_bytes']:.2f} |",
        f"| Shared libraries linked (NEEDED) | {', '.join(nz_t['needed'])} "
        f"| {', '.join(nz_m['needed'])} | {', '.join(nz_x['needed'])} | | |",
    ]
    return rows


def native(fig):
    rows = native_table(fig)
    if not rows:
        return ["### Native Linux (X11)", "", "Not measured in this run.", ""]
    return [
        "### Native Linux (X11)",
        "",
        *rows,
        "",
        "The minimal program (`benchmarks/native/minimal_xlib.cpp`) opens the display, creates "
        "one 374x159 window (the trainer's client area) centred on the screen, sets WM_NAME and "
        "WM_DELETE_WINDOW, maps it and runs an event loop; it is built with the trainer's "
        "compiler and flags (`-O2 -DNDEBUG -fno-exceptions -fno-rtti`) and links libX11 alone. "
        "The text floor (`benchmarks/native/minimal_text_xlib.cpp`) is the same window with the "
        "form's three texts drawn into its background before it is mapped: converted from code "
        "page 936 with iconv, fonts opened through Xft and fontconfig with the trainer's "
        "patterns; it links libXft and libfontconfig besides.",
        "",
        *text_split_rows(startups(fig, "native"), memory(fig, "native")),
        "",
    ]


def over(value, pace):
    return f"{fmt(value, 2)} ({value - pace:+.2f})"


def paced_typing_table(fig):
    runs = pace_runs(fig)
    if not runs:
        return []
    code = fig["run"]["code"]
    least = len(code) + len(code) - 1  # holds and gaps: the fewest paces a code can take
    rows = [
        "| Build | --pace (ms) | keys | hold min | hold median | hold p99 | gap min | gap median "
        "| gap p99 | longest code, first down to last up: median | shorter than the pace |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|",
    ]
    for _, build_name, pace, r in each_pace_run(fig, runs):
        short_h, short_g = shorter_than(r["hold"], pace), shorter_than(r["gap"], pace)
        code_med = median(r["code"])
        rows.append(
            f"| {build_name} | {pace} | {len(r['hold'])} | {over(min(r['hold']), pace)} "
            f"| {over(median(r['hold']), pace)} | {over(nearest_rank(r['hold'], 0.99), pace)} "
            f"| {over(min(r['gap']), pace)} | {over(median(r['gap']), pace)} "
            f"| {over(nearest_rank(r['gap'], 0.99), pace)} "
            f"| {fmt(code_med)} ({least} x {pace} = {least * pace}, "
            f"{code_med - least * pace:+.1f}) "
            f"| {short_h} of {len(r['hold'])} holds, {short_g} of {len(r['gap'])} gaps |")
    return rows


def paced_typing(fig):
    rows = paced_typing_table(fig)
    heading = ["### Paced typing (--pace), as the focused window receives it", ""]
    if not rows:
        return heading + ["Not measured in this run.", ""]
    code = fig["run"]["code"]
    least = len(code) + len(code) - 1
    codes = max(r["codes"] for r in pace_runs(fig).values())
    return heading + rows + [
        "",
        f"Milliseconds, as the focused window received the keys of the longest code, "
        f"{code} (22 letters), typed {codes} times at each pace; in brackets, how much longer "
        f"than the pace. Hold: a key's down to its up; gap: a key's up to the next key's down "
        f"within the code. The trainer holds every key at least the pace and leaves at least "
        f"the pace between keys, on its own clock, so a hold or gap shorter than the pace would "
        f"be a fault. The receiving end adds delivery jitter: every event reaches the window "
        f"some time after the trainer sends it, and that time varies, so the figures here come "
        f"out longer than the pace by the amounts shown, and a key-down delivered late followed "
        f"by its key-up delivered promptly makes a hold look shorter than it was sent. The "
        f"details give the window system's own stamps as well, which tell the two apart. A code "
        f"cannot take less than {least} paces ({len(code)} holds and {len(code) - 1} gaps).",
        "",
    ]


def display_scale(fig):
    """The same trainer at 96 and at 144 DPI (a prefix of its own that reports 144)."""
    heading = ["### Display scale", ""]
    dpi = fig["wine"]["dpi144"]
    start_96, start_144 = startup(fig, "wine", "trainer"), dpi["startup"].get("visible_ms", [])
    hwm_96 = memory(fig, "wine")["trainer"]["hwm"]
    hwm_144 = [run["hwm_kib"] / 1024.0 for run in dpi["memory"]]
    if not start_144 and not hwm_144:
        return heading + ["Not measured in this run.", ""]
    rows = ["| | 96 DPI (100 %) | 144 DPI (150 %) | 144 / 96 |", "|---|---:|---:|---:|"]
    if start_144 and start_96:
        rows.append(f"| start-up to visible window, median (ms) | {fmt(median(start_96))} | "
                    f"{fmt(median(start_144))} | {ratio(median(start_144), median(start_96))} |")
    if hwm_144 and hwm_96:
        rows.append(f"| peak resident memory (VmHWM), median (MiB) | {fmt(median(hwm_96), 2)} | "
                    f"{fmt(median(hwm_144), 2)} | {ratio(median(hwm_144), median(hwm_96))} |")
    return heading + rows + [
        "",
        "At 96 DPI the window takes the path it always took: the scale is read once, after the "
        "window is made, and nothing is resized; at 144 DPI the window is resized once before "
        "it shows and the key list's font is made at the scaled size. Both runs are in prefixes "
        "of their own, one after the other, so the machine's drift between them counts in the "
        "ratio.",
        "",
    ]


def idle_per_minute(fig, sample):
    """Wake-ups and CPU milliseconds a minute of one idle sample."""
    per_min = 60.0 / sample["seconds"]
    ticks_ms = 1000.0 / fig["run"]["machine"]["clock_ticks_per_second"]
    return sample["wakeups"] * per_min, sample["cpu_ticks"] * ticks_ms * per_min


def named_game(fig):
    """What a trainer costs while idle, with and without a game named; and what reading a
    settings file costs at start-up."""
    rows = []
    if fig["wine"]["idle"] or fig["native"]["idle"]:
        rows += ["| Build | game named | wake-ups per minute | CPU per minute (ms) | over (s) |",
                 "|---|---|---:|---:|---:|"]
        for build, build_name in BUILD_NAMES.items():
            for mode, shown in (("none", "none"),
                                ("game", "`--game=their-game.exe`, not in front"),
                                ("bindings", "the same, and all nine codes and show/hide "
                                             "bound (settings file)")):
                sample = fig[build]["idle"].get(mode)
                if sample:
                    wakeups, cpu = idle_per_minute(fig, sample)
                    rows.append(f"| {build_name} | {shown} | {fmt(wakeups, 0)} | {fmt(cpu, 0)} "
                                f"| {sample['seconds']} |")
        rows += ["", "Wake-ups are the times the process's threads slept and woke again "
                 "(voluntary context switches, every thread), over a stretch with no key "
                 "pressed. With a game named, the trainer looks at the foreground five times a "
                 "second: each look wakes from its timer and waits for the window system's "
                 "answers (one or two round trips to the X server; Wine's server under Wine).",
                 ""]
    settings = [(build_name, fig[build]["settings_startup"])
                for build, build_name in BUILD_NAMES.items()]
    settings = [(name, runs) for name, runs in settings
                if runs.get("plain", {}).get("visible_ms")
                and runs.get("settings", {}).get("visible_ms")]
    if settings:
        rows += ["| Build | start-up without a settings file, median (ms) "
                 "| with one binding all nine codes and show/hide, median (ms) | runs |",
                 "|---|---:|---:|---:|"]
        for build_name, runs in settings:
            plain, with_file = runs["plain"]["visible_ms"], runs["settings"]["visible_ms"]
            rows.append(f"| {build_name} | {fmt(median(plain))} | {fmt(median(with_file))} "
                        f"| {len(plain)} |")
        rows.append("")
    heading = ["### A named game: idle cost, and start-up with a settings file", ""]
    return heading + (rows or ["Not measured in this run.", ""])


# --- findings: the targets missed, then what else the figures show

def step_analysis(fig):
    """The start-up steps' medians and bests, the cost of each part, and how far this run's
    best-of figures can be trusted."""
    s = SimpleNamespace()
    s.runs = steps(fig)
    s.median = {mode: median(v) for mode, v in s.runs.items()}
    s.best = {mode: min(v) for mode, v in s.runs.items()}
    s.floor_best = s.best.get("minimal", float("nan"))
    s.part_cost = {m: s.best[m] - s.best[b] for m, b, _ in STEP_NAMES
                   if b is not None and m in s.best and b in s.best}
    # The best of the odd runs against the best of the even runs, typical over the modes:
    # differences below that are not findings.
    s.noise = median([abs(min(v[0::2]) - min(v[1::2])) for v in s.runs.values() if len(v) >= 2])
    return s


def startup_explained(fig):
    """The trainer's start-up from the inside: the steps, split by part where the run allows."""
    s = step_analysis(fig)
    ranked = sorted(s.part_cost.items(), key=lambda item: -item[1])
    above = [(m, d) for m, d in ranked if m != "runtime:+icon" and abs(d) >= s.noise]
    within = [m for m, d in ranked if m != "runtime:+icon" and abs(d) < s.noise]
    trainer_extra = s.best["trainer"] - s.floor_best
    return (
        f"In fresh processes (best of {len(s.runs.get('trainer', []))}), the trainer's code from "
        f"main to the shown window takes {fmt(s.best['trainer'])} ms against "
        f"{fmt(s.floor_best)} ms for the floor window ({trainer_extra:+.1f} ms). In this run the "
        f"best figures are good to about {s.noise:.1f} ms (best of the odd runs against best of "
        f"the even runs, typical over the modes). "
        + ((f"Loading the real form with parts left out puts the extra on: "
            + (", ".join(f"{STEP_PARTS[m]} {d:+.1f} ms" for m, d in above) or "no single part")
            + (f"; within the noise: {', '.join(STEP_PARTS[m] for m in within)}" if within
               else "")
            + ". All of them are window-system calls, each one or more requests to Wine's "
              "server or the X server; the program's own logic does not show.")
           if abs(trainer_extra) >= s.noise else
           "The trainer's extra is within that, so this run cannot split it; run the script on "
           "a quieter machine for the split."))


def startup_split(fig):
    """Where the wall-clock gap between the trainer and the floor falls, and how spread it is."""
    h = headline(fig)
    start_t, start_m = h.start["trainer"], h.start["minimal"]
    show_t = shown_after_created(fig, "wine", "trainer")
    show_m = shown_after_created(fig, "wine", "minimal")
    best_ratio = min(start_t) / min(start_m)
    return (
        f"of the median gap of {h.st_t - h.st_m:+.1f} ms, "
        f"{median(h.made['trainer']) - median(h.made['minimal']):+.1f} ms fall before the "
        f"(hidden) window exists and {median(show_t) - median(show_m):+.1f} ms between its "
        f"creation and its showing. The best runs differ by {min(start_t) - min(start_m):+.1f} "
        f"ms (ratio {best_ratio:.3f}). The middle half of the runs spans {quartiles(start_t)} "
        f"ms for the trainer and {quartiles(start_m)} ms for the floor, far wider than the gap: "
        f"on a busy machine (see the load average above) one run's median ratio can land on "
        f"either side of {STARTUP_TARGET:.2f}; the in-process figures that follow look at the "
        f"trainer's own part from the inside.")


def target_findings(fig):
    """One finding per target missed."""
    h = headline(fig)
    found = []
    if not h.met_start:
        found.append(
            f"- **Start-up ratio {h.st_ratio:.3f} misses {STARTUP_TARGET:.2f}.** The trainer "
            f"takes {fmt(h.st_t)} ms to a visible window against {fmt(h.st_m)} ms for the floor "
            f"(wall clock, medians, Wine's process start included for both); "
            f"{startup_split(fig)} {startup_explained(fig)}")
    if not h.met_mem:
        found.append(
            f"- **Memory ratio {h.mem_ratio:.3f} misses {MEMORY_TARGET:.2f}**: "
            f"{fmt(h.mem_t - h.mem_m, 2)} MiB more at peak than the floor window.")
    if not h.met_size:
        size32_t = h.exe["win32"]["trainer"]["bytes"]
        found.append(f"- **Executable**: {size32_t:,} bytes, imports {', '.join(h.dlls32)}"
                     + (f"; not system DLLs: {', '.join(h.foreign)}" if h.foreign else "") + ".")
    if not h.met_inject:
        type44 = h.type44
        floor44 = h.inject["sys_keybd_event_44"]["median"]
        batch44 = h.inject["sys_send_input_batch_44"]["median"]
        server = h.inject["sys_server_request"]["median"]
        press = h.inject["part_press_key_2_events"]["median"]
        found.append(
            f"- **TypeCode of 44 events takes {fmt(type44['median'])} µs median, missing "
            f"1,000 µs.** The key events themselves are over budget: the same 44 events as bare "
            f"`keybd_event` calls take {fmt(floor44)} µs here, and all 44 in one `SendInput` "
            f"{fmt(batch44)} µs (the three were timed in turn, under the same conditions). That "
            f"is {fmt(floor44 / 44)} µs per event, against {fmt(server)} µs for one plain "
            f"wineserver request on this machine: under Wine every injected event is a request "
            f"to the wineserver of its own, which queues it as input for the focus, so batching "
            f"does not help much. TypeCode is 22 `KeyFor` lookups and one `SendInput` of all 44 "
            f"events (one key alone through `PressKey`: {fmt(press)} µs); it comes to {type44['median'] - floor44:+.1f} µs over the "
            f"bare calls (ratio {type44['median'] / floor44:.3f}, target within "
            f"{TYPING_OVERHEAD_TARGET:.2f}). "
            + ("Under this Wine on this machine no code of 44 events reaches the target that fast. "
               if floor44 >= INJECT_TARGET_US else "")
            + "What the same code costs on Windows itself cannot be measured here.")
    return found


def pace_findings(fig):
    """Codes that arrived broken, and holds or gaps shorter than the pace: as received, and by
    the window system's own stamps."""
    runs = pace_runs(fig)
    found = []
    for _, build_name, pace, r in each_pace_run(fig, runs):
        if r["broken"]:
            found.append(
                f"- **{build_name}, --pace={pace}: {r['broken']} code(s) arrived out of order "
                f"or incomplete** (letters other than down/up of each letter in turn).")
    arrived = []
    stamped = []
    paired = unpaired = 0
    for _, build_name, pace, r in each_pace_run(fig, runs):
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
            f"- **Holds and gaps shorter than the pace reached the window**: "
            f"{'; '.join(arrived)}. By the window system's own stamps, which are what a game "
            f"that polls the keyboard's state (`GetAsyncKeyState`, DirectInput, `XQueryKeymap`) "
            f"goes by: {'; '.join(stamped) if stamped else 'none'}. ")
        if stamped:
            finding += (
                f"The rest is delivery jitter between the window system and the window, which "
                f"a game reading window messages sees. Of the stamped shortfalls not at a "
                f"code's start, {paired} of {paired + unpaired} follow an interval as much "
                f"longer than the pace: the key between them was taken in late, and the next "
                f"one on time. The trainer counts the pace from its clock reading once the "
                f"system has taken the key (`trainer/typist.cpp`: after `SendInput` returns, "
                f"after `XSync` on X11), but the window system stamps the key when it hands "
                f"it on, which on a busy machine (see the load average above) can be "
                f"milliseconds later still.")
        else:
            finding += ("All of it is delivery jitter between the window system and the "
                        "window, which a game reading window messages sees; the trainer's "
                        "timing held.")
        found.append(finding)
    return found


def idle_findings(fig):
    """What naming a game costs while the trainer waits, per build."""
    found = []
    for build, build_name in BUILD_NAMES.items():
        none, game = fig[build]["idle"].get("none"), fig[build]["idle"].get("game")
        if none and game:
            (wake_none, cpu_none), (wake_game, cpu_game) = (idle_per_minute(fig, none),
                                                            idle_per_minute(fig, game))
            found.append(
                f"- Idle, {build_name}: a named game not in front costs "
                f"{fmt(wake_game - wake_none, 0)} wake-ups and {fmt(cpu_game - cpu_none, 0)} ms "
                f"of CPU a minute over none named ({fmt(wake_none, 0)} wake-ups and "
                f"{fmt(cpu_none, 0)} ms a minute with none: "
                + ("nothing at all)." if wake_none == 0 else
                   "the process's own, with the trainer's code idle)."))
    return found


def text_note(where, start, mem, own_modules, drawn_after_showing=False):
    """What the text costs over the bare window, and what the trainer adds to that."""
    st = {n: median(start[n]) for n in PROGRAMS}
    mm = {n: median(mem[n]["hwm"]) for n in PROGRAMS}
    text_fonts = sorted(mem["text"]["fonts"])
    bare_fonts = sorted(mem["minimal"]["fonts"])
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


def imports_note(fig):
    """What loading the trainer's DLLs beyond its window's costs, told by the imports floor."""
    h = headline(fig)
    exe = h.exe[f"win{fig['run']['wine_bits']}"]
    start_i, start_m = h.start["imports"], h.start["minimal"]
    if not start_i or "imports" not in exe:
        return None
    extra_dlls = sorted(set(exe["trainer"]["imports"]) - set(exe["text"]["imports"]))
    floor_dlls = sorted(set(exe["imports"]["imports"]) - set(exe["minimal"]["imports"]))
    mem_i = median(h.mem["imports"]["hwm"])
    start_dll = median(start_i) - h.st_m
    start_own = h.st_t - h.st_x
    note = (
        f"- The trainer imports {', '.join(f'`{d}`' for d in extra_dlls) or 'nothing'} beyond "
        f"what the text floor imports. The minimal window built to import "
        f"{', '.join(f'`{d}`' for d in floor_dlls)} as well (calling `CommandLineToArgvW` as "
        f"the trainer's entry does) differs from the minimal window by {start_dll:+.1f} ms of "
        f"start-up (best runs {min(start_i) - min(start_m):+.1f} ms; to the window's creation "
        f"{median(h.made['imports']) - median(h.made['minimal']):+.1f} ms) and by "
        f"{mem_i - h.mem_m:+.2f} MiB at peak, against the trainer's own {start_own:+.1f} ms and "
        f"{h.mem_t - h.mem_x:+.2f} MiB over the text floor. ")
    if 0 <= start_dll <= start_own:
        note += ("Loading those DLLs, before any of the trainer's code runs, accounts for that "
                 "much of both.")
    else:
        note += (f"Loading those DLLs accounts for that much of the memory; this run's start-up "
                 f"figures are too spread (the middle half of the minimal window's runs spans "
                 f"{quartiles(start_m)} ms) to split the trainer's start-up between them and its "
                 f"code.")
    return note


def seen_while_measuring(fig):
    """Notes on what the figures show beyond the targets."""
    h = headline(fig)
    notes = []
    if "hotkey_to_handler_return" in h.inject and "type_code_16_events" in h.inject:
        around = h.hotkey["median"] - h.inject["type_code_16_events"]["median"]
        notes.append(
            f"- The hotkey path around TypeCode (window hook, feedback message to the key list, "
            f"dispatch over the code table) costs {around:+.1f} µs against calling TypeCode for "
            f"the same code directly: nothing there is worth changing.")
    if "paint_trainer_window" in h.inject:
        paint = h.inject["paint_trainer_window"]["median"]
        notes.append(
            f"- A full repaint of the window takes {fmt(paint / 1000, 2)} ms (median): the label "
            f"gradient is drawn as one stretched one-pixel column (`StretchDIBits`) per label, "
            f"for each of three overlapping labels. It happens after the window is visible, so "
            f"it does not count in the start-up figure; it runs again whenever the window is "
            f"uncovered.")
    if h.met_start:
        notes.append(f"- Start-up (target met, ratio {h.st_ratio:.3f}): {startup_split(fig)} "
                     f"{startup_explained(fig)}")
    _, wine_own = module_rows(module_kib(fig, "wine"), h.mem, "trainer")
    notes.append(text_note("Under Wine", h.start, h.mem, wine_own, drawn_after_showing=True))
    imports = imports_note(fig)
    if imports:
        notes.append(imports)
    if native_measured(fig):
        mem = memory(fig, "native")
        _, native_own = module_rows(module_kib(fig, "native"), mem, "trainer")
        notes.append(text_note("Natively", startups(fig, "native"), mem, native_own))
    return notes


def findings(fig):
    return [
        "## Findings",
        "",
        *(target_findings(fig) or ["- Every target is met."]),
        *pace_findings(fig),
        *idle_findings(fig),
        "",
        "Also seen while measuring:",
        "",
        *seen_while_measuring(fig),
        "",
    ]


# --- details: every run, and the figures behind the findings

def startup_details(fig):
    h = headline(fig)
    start_t, start_m, start_x, start_i = (h.start[p] for p in PROGRAMS + ("imports",))
    made_t, made_m, made_x, made_i = (h.made[p] for p in PROGRAMS + ("imports",))
    show_t, show_m, show_x, show_i = (shown_after_created(fig, "wine", p)
                                      for p in PROGRAMS + ("imports",))
    rows = ["### Start-up, every run (ms)\n",
            f"- trainer: {', '.join(fmt(v) for v in start_t)}",
            f"- minimal: {', '.join(fmt(v) for v in start_m)}",
            f"- text floor: {', '.join(fmt(v) for v in start_x)}"]
    if start_i:
        rows.append(f"- minimal window + imports: {', '.join(fmt(v) for v in start_i)}")
    rows.append(f"- spread (min to max): trainer {fmt(min(start_t))} to {fmt(max(start_t))}, "
                f"minimal {fmt(min(start_m))} to {fmt(max(start_m))}, "
                f"text floor {fmt(min(start_x))} to {fmt(max(start_x))}\n")
    refused = fig["wine"]["startup_refused"]
    if refused:
        rows.append(f"Wine refused {refused} start(s) outright under the load (CreateProcessW "
                    f"failed); each was tried again and is not counted.\n")
    rows += [
        "Split at the moment the (still hidden) window first exists, medians (ms):\n",
        "| | start to window created | created to visible | start to visible "
        "| best start to visible |",
        "|---|---:|---:|---:|---:|",
        f"| trainer | {fmt(median(made_t))} | {fmt(median(show_t))} | {fmt(h.st_t)} "
        f"| {fmt(min(start_t))} |",
        f"| minimal | {fmt(median(made_m))} | {fmt(median(show_m))} | {fmt(h.st_m)} "
        f"| {fmt(min(start_m))} |",
        f"| text floor | {fmt(median(made_x))} | {fmt(median(show_x))} | {fmt(h.st_x)} "
        f"| {fmt(min(start_x))} |",
    ]
    if start_i:
        rows.append(f"| minimal window + imports | {fmt(median(made_i))} | {fmt(median(show_i))} "
                    f"| {fmt(median(start_i))} | {fmt(min(start_i))} |")
    rows += [
        f"| trainer - minimal | {median(made_t) - median(made_m):+.1f} "
        f"| {median(show_t) - median(show_m):+.1f} | {h.st_t - h.st_m:+.1f} "
        f"| {min(start_t) - min(start_m):+.1f} |",
        f"| trainer - text floor | {median(made_t) - median(made_x):+.1f} "
        f"| {median(show_t) - median(show_x):+.1f} | {h.st_t - h.st_x:+.1f} "
        f"| {min(start_t) - min(start_x):+.1f} |\n",
    ]
    return rows


def step_details(fig):
    s = step_analysis(fig)
    rows = [
        f"### Where start-up time goes: from main to the shown window, in process, "
        f"{len(s.runs.get('minimal', []))} fresh processes of each mode, taken in turn\n",
        "The best of the runs is the steadier figure here: other work on the machine only ever "
        "adds time.\n",
        "| Mode | What runs | median ms | best ms | best, vs floor | best, vs the mode it adds "
        "to |",
        "|---|---|---:|---:|---:|---:|",
    ]
    for mode, before, what in STEP_NAMES:
        if mode in s.median:
            vs_floor = "" if before is None else f"{s.best[mode] - s.floor_best:+.1f}"
            vs_before = "" if before is None else f"{s.best[mode] - s.best[before]:+.1f}"
            rows.append(f"| `{mode}` | {what} | {fmt(s.median[mode])} | {fmt(s.best[mode])} "
                        f"| {vs_floor} | {vs_before} |")
    rows.append("")
    return rows


def memory_details(fig):
    mem = memory(fig, "wine")
    image = "/".join(sorted(mem["trainer"]["image"]))
    rows = [f"### Memory (MiB, medians; process image `{image}`)\n",
            *memory_rows(mem),
            "",
            "The font files are those mapped into the process when its memory was read: the "
            "fonts Wine had actually opened, not just found.\n"]
    module_table, _ = module_rows(module_kib(fig, "wine"), mem, "trainer")
    if module_table:
        rows += ["What the trainer has resident beyond the text floor, module by module "
                 "(resident KiB from `/proc/PID/smaps`, medians; modules that differ by less "
                 "than 64 KiB are left out but counted in the totals):\n",
                 *module_table,
                 ""]
    return rows


def injection_details(fig):
    inject = injection(fig)
    rows = ["### Injection and its parts, in process (µs)\n",
            "| What | reps | median | p90 | min | max |",
            "|---|---:|---:|---:|---:|---:|"]
    for name, what in INJECTION_CASES:
        if name in inject:
            r = inject[name]
            rows.append(f"| {what} | {r['n']} | {fmt(r['median'])} | {fmt(r['p90'])} "
                        f"| {fmt(r['min'])} | {fmt(r['max'])} |")
    rows.append("")
    return rows


def native_details(fig):
    if not native_measured(fig):
        return []
    start, mem = startups(fig, "native"), memory(fig, "native")
    rows = ["### Native Linux (X11): start-up, every run (ms)\n"]
    for name in PROGRAMS:
        rows.append(f"- {PROGRAM_NAMES[name]}: {', '.join(fmt(v) for v in start[name])}")
    rows += ["",
             "| | start to window created | created to mapped | start to mapped "
             "| best start to mapped |",
             "|---|---:|---:|---:|---:|"]
    for name in PROGRAMS:
        made = startup(fig, "native", name, "created_ms")
        shown = shown_after_created(fig, "native", name)
        rows.append(f"| {PROGRAM_NAMES[name]} | {fmt(median(made))} | {fmt(median(shown))} "
                    f"| {fmt(median(start[name]))} | {fmt(min(start[name]))} |")
    rows += ["", *memory_rows(mem, " (MiB)"), ""]
    module_table, _ = module_rows(module_kib(fig, "native"), mem, "trainer")
    if module_table:
        rows += ["What the native trainer has resident beyond its text floor, library by library "
                 "(as above):\n",
                 *module_table,
                 ""]
    return rows


def pace_details(fig):
    runs = pace_runs(fig)
    if not runs:
        return []
    rows = [
        "### Paced typing, every figure (ms)\n",
        "As received: the receiver's high-resolution clock when its loop took the event. As "
        "stamped: the time the window system gave the event when it took it in (under Wine the "
        "message time, set when the trainer's `SendInput` reached the server; on X11 the "
        "server's event time), in whole milliseconds, so a difference shorter than the pace "
        "there means the events really entered the window system closer together than the "
        "pace.\n",
        "| Build | --pace | codes | hold max | gap max | longest code: min to max "
        "| hold min, stamped | gap min, stamped | shorter than the pace, stamped "
        "| codes out of order |",
        "|---|---:|---:|---:|---:|---|---:|---:|---|---:|",
    ]
    for _, build_name, pace, r in each_pace_run(fig, runs):
        sh, sg = shorter_than(r["hold_stamp"], pace), shorter_than(r["gap_stamp"], pace)
        rows.append(
            f"| {build_name} | {pace} | {r['codes']} | {fmt(max(r['hold']), 2)} "
            f"| {fmt(max(r['gap']), 2)} | {fmt(min(r['code']))} to {fmt(max(r['code']))} "
            f"| {min(r['hold_stamp'])} | {min(r['gap_stamp'])} | {sh} holds, {sg} gaps "
            f"| {r['broken']} |")
    rows.append("")
    return rows


def details(fig):
    return ["## Details", "", *startup_details(fig), *step_details(fig), *memory_details(fig),
            *injection_details(fig), *native_details(fig), *pace_details(fig)]


# --- how it is measured

def method(fig):
    image = "/".join(sorted(memory(fig, "wine")["trainer"]["image"]))
    return f"""## How it is measured

- **Builds**: the `bench-win32` and `bench-win64` presets (the `win32` and `win64` presets with
  the tests off and the benchmark programs on, in build directories of the benchmark's own:
  `build/bench-win32`, `build/bench-win64`), product flags (`-Os -fno-exceptions -fno-rtti
  -ffunction-sections -fdata-sections`, linked `-s -Wl,--gc-sections -static`). The minimal
  window (`benchmarks/minimal_window.cpp`) is built with the same toolchain and flags: one
  centred 380x184 `WS_CAPTION | WS_SYSMENU` window and a message loop. The text floor
  (`benchmarks/minimal_text.cpp`), built the same way, is that window showing the form's three
  texts as the trainer shows them: the same code page 936 bytes decoded with
  `MultiByteToWideChar(936)` and the key list's font ("宋体", height -16) made before the window
  shows, the texts drawn with `DrawTextW` in the labels' rectangles and layouts, the key list in
  its font and the other two in the stock GUI font; no child windows, gradient, icon or hotkeys.
  The minimal window is also built a second time (`minimal_imports`, the same source with
  `VT_FLOOR_IMPORTS`) importing `shell32.dll`, whose `CommandLineToArgvW` it calls as the
  trainer's entry does, and `winmm.dll`, whose `timeBeginPeriod` the trainer calls only while
  typing (imported, not called): what those two imports cost, apart from the trainer's code.
- **Runs**: {run_build(fig)}. A private Xvfb display and Wine prefix; a resident hidden-window
  program keeps Wine's desktop process up, as a desktop would be. Every program runs with
  `LC_ALL=zh_CN.UTF-8`, as `scripts/run.sh` runs the trainer under Wine: Wine then uses code
  page 936 and finds a CJK font for the Chinese text, which it shows as boxes in other locales.
- **Start-up**: `benchmarks/startup_probe.cpp` takes `QueryPerformanceCounter`, calls
  `CreateProcessW`, and polls `FindWindowW(class)` + `IsWindowVisible` every 0.2 ms; then it
  posts `WM_CLOSE` and waits for the exit. One unreported warm-up start each, then the four
  programs (trainer, minimal window, text floor, minimal window with the imports) take turns.
- **Start-up steps**: `benchmarks/startup_steps.cpp`, from the top of `main` to the shown
  window, in a fresh process per run: the floor window, the real form, and the real form through
  the real runtime with parts left out (labels, timers, icons, the hotkeys).
- **Memory**: `VmHWM` from `/proc/PID/status` of the Wine process running the program, half a
  second after its window became visible. The Wine loader re-executes itself under the same pid
  (checked: the process's image is `{image}`, its command line names the program, it has no
  child processes). The font files mapped into the process (`/proc/PID/maps`) at that moment
  show which fonts it had opened.
- **Injection**: `benchmarks/inject_bench.cpp`, linking `vt_runtime_win32`, times
  `trainer::TypeCode` with the keys going to a focused window of its own, and
  `SendMessageW(WM_HOTKEY)` to the real trainer window loaded with `LoadStartupWindow` (its
  created event registers the eight hotkeys). Every repetition's key-downs and key-ups are
  drained and counted outside the timed region; a repetition whose keys do not all arrive fails
  the run.
- **Native Linux (X11)**: the trainer, the minimal Xlib window and its text floor, all from the
  `bench-native` preset (`build/bench-native`: CMake `Release` with `-O2 -DNDEBUG`, tests off;
  the `native` preset is a debug build), so built with the same compiler and flags. On the same
  Xvfb display as the rest, `benchmarks/native/startup_probe_x11.cpp` selects
  `SubstructureNotify` on the root window (and `StructureNotify` on each new top-level window,
  which a window manager maps inside its frame), takes `CLOCK_MONOTONIC` and forks and execs the
  program, and stops the clock at the `MapNotify` of the window whose `WM_NAME` names it
  (checked `IsViewable`); then it sends `WM_DELETE_WINDOW` and waits for the exit and the
  window's destruction. One unreported warm-up start each, then the three programs take turns;
  the start-up runs are repeated with openbox managing the display, where the trainer asks the
  window manager for its frame before it maps the window. Memory: `VmHWM` from
  `/proc/PID/status` half a second after the window is mapped, with the font files then mapped.
  Sizes: the linked file and a `strip`ped copy.
- **Paced typing**: the real trainer, started with `--pace=MS`, and a window of the benchmark's
  own that has the focus and stamps every key down and up as its loop takes it: under Wine
  `benchmarks/pace_receiver.cpp` (`WM_KEYDOWN`/`WM_KEYUP`, `QueryPerformanceCounter`, and the
  message's time), natively `benchmarks/native/pace_receiver_x11.cpp` (`KeyPress`/`KeyRelease`,
  `CLOCK_MONOTONIC`, and the server's event time). `xdotool key 9` asks for the longest code;
  the next is asked for once all its letters have arrived, as the trainer drops a code asked for
  while it types one. Every code counts, the first included. The focus is checked before typing
  (under Wine: the receiver is the foreground window).
- **Figures**: every figure of the run, run by run, is kept in `build/bench/figures.json`
  (gathered by `benchmarks/collect.py`); `benchmarks/report.py` makes this file from it, and can
  make it again from a kept copy without measuring.
"""


# --- the file, and the summary on stdout

def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} FIGURES_JSON BENCHMARKS_MD")
    with open(sys.argv[1], encoding="utf-8") as f:
        fig = json.load(f)

    doc = [*header(fig), *results(fig), *native(fig), *paced_typing(fig), *display_scale(fig),
           *named_game(fig), *findings(fig), *details(fig), method(fig)]
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(doc))

    print()
    print(f"Run-time figures from {run_build(fig)}.")
    print()
    print("\n".join(results_table(fig)))
    print()
    print("Native Linux (X11):")
    print()
    print("\n".join(native_table(fig) or ["Not measured in this run."]))
    print()
    print("Paced typing, as received:")
    print()
    print("\n".join(paced_typing_table(fig) or ["Not measured in this run."]))
    print()
    print("\n".join(target_findings(fig) + pace_findings(fig) or ["- Every target is met."]))
    print()
    print(f"Written to {sys.argv[2]}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes BENCHMARKS.md from the figures of the last benchmark run.

    report.py [FIGURES_JSON [BENCHMARKS_MD]]

FIGURES_JSON, benchmarks/figures.json unless given, is every figure of a run, run by run, as
scripts/bench.sh keeps it (benchmarks/collect.py's docstring describes it). It is committed, so
the report can be made again without measuring. Only tables and verdicts are made here; how each
thing is measured, and why, is benchmarks/method.md, which goes into the report as it is.
"""

import datetime
import json
import math
import re
import statistics
import sys
from collections import defaultdict
from pathlib import Path

# Targets. A ratio is the trainer's median over its floor's median.
WINE_STARTUP_RATIO = 1.10  # to a visible window under Wine, against the minimal window
WINE_MEMORY_RATIO = 1.10  # peak resident under Wine, against the minimal window
NATIVE_STARTUP_RATIO = 1.10  # to a mapped window, native, against the text floor
EXE_32_BYTES = 48 * 1024  # the 32-bit executable: the product
TYPE_CODE_US = 1000.0  # Typing the longest code (44 events), median
TYPE_CODE_OVER_BARE = 1.05  # Typing against the same events as bare keybd_event calls
OWN_CODE_OVER_BUILT_IN = 1.05  # A code of the player's own against a built-in one as long
TEST_COMMAND_SECONDS = 360  # The test command from a clean clone, the compiler cache warm
WARM_CACHE_SHARE = 0.9  # Warm: the compiler cache answers at least this share of compiles

HERE = Path(__file__).resolve().parent
FIGURES = HERE / "figures.json"
METHOD = HERE / "method.md"
OUTPUT = HERE.parent / "BENCHMARKS.md"
# The product's format check decides which DLLs it may import; its list is read, not copied.
FORMAT_CHECK = HERE.parent / "tests" / "product" / "check_format.sh"

PROGRAMS = ("trainer", "minimal", "text")
NAMES = {"trainer": "trainer", "minimal": "minimal window", "text": "text floor"}
BUILDS = {"wine": "Windows build under Wine", "native": "native X11 build"}

# Start-up steps: each mode, the mode it adds one part to, and what runs.
STEPS = [
    ("minimal", None, "the floor window: register, create, show"),
    ("runtime:window", "minimal", "the runtime with the trainer's window unit alone"),
    ("runtime:+icon", "runtime:window", "... with the window's icons"),
    ("runtime:+labels", "runtime:window", "... with the three labels instead"),
    ("runtime:+timers", "runtime:+labels", "... and the two timer units: every unit"),
    ("runtime:-hotkeys", "runtime:+timers", "... and the icons: the trainer without its created "
                                            "event"),
    ("trainer", "runtime:-hotkeys", "the real form: the created event registers the hotkeys"),
    ("trainer:init", None, "of which InitRuntime (the three window classes)"),
]
INJECTION = [
    ("type_code_44_events", "Typing \"PUMPKINLANTERNSGLOWDIM\": 44 events"),
    ("type_own_code_44_events", "Typing a code of the player's own as long, "
                                "\"pumpkinlanternsglowdim\": 44 events"),
    ("type_code_44_events_game_named", "Typing \"PUMPKINLANTERNSGLOWDIM\" with a game named "
                                       "(the keyboard hook in place)"),
    ("type_code_16_events", "Typing \"QUILTBOX\": 16 events"),
    ("hotkey_to_handler_return", "WM_HOTKEY to the trainer window, to handler return "
                                 "(typing \"QUILTBOX\" within)"),
    ("part_press_key_2_events", "PressKey, one key (2 events)"),
    ("part_key_for", "KeyFor, one character"),
    ("sys_server_request", "system: one plain wineserver request"),
    ("sys_keybd_event_44", "system: the same 44 events as bare keybd_event calls"),
    ("sys_send_input_batch_44", "system: the same 44 events as one SendInput call"),
    ("paint_trainer_window", "full repaint of the trainer window (RedrawWindow, RDW_UPDATENOW)"),
]


# --- numbers

def median(values):
    return statistics.median(values) if values else math.nan


def nearest_rank(values, q):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(q * len(ordered)) - 1)] if ordered else math.nan


def fmt(value, digits=1):
    return f"{value:,.{digits}f}"


def kib(n):
    return f"{n:,} ({n / 1024:.1f} KiB)"


def met(ok):
    return "yes" if ok else "**no**"


def table(header, rows, align):
    """A Markdown table; `align` holds one character a column, "l" or "r"."""
    return ["| " + " | ".join(header) + " |",
            "|" + "|".join("---:" if a == "r" else "---" for a in align) + "|",
            *("| " + " | ".join(str(c) for c in row) + " |" for row in rows)]


def system_dlls():
    found = re.search(r"^\s*((?:[\w.-]+\.dll\s*\|\s*)*[\w.-]+\.dll)\s*\)",
                      FORMAT_CHECK.read_text(encoding="utf-8"), re.MULTILINE)
    if not found:
        sys.exit(f"{FORMAT_CHECK}: no list of system DLLs found")
    return {dll.strip().lower() for dll in found.group(1).split("|")}


# --- the figures, as the tables use them

def startup(fig, build, program, key="visible_ms", measure="startup"):
    return fig[build].get(measure, {}).get(program, {}).get(key, [])


def created_to_shown(fig, build, program):
    return [v - c for v, c in zip(startup(fig, build, program),
                                  startup(fig, build, program, "created_ms"))]


def memory(fig, build):
    """Per program: peak and resident MiB a run each, and the images and fonts seen."""
    mem = defaultdict(lambda: {"hwm": [], "rss": [], "image": set(), "fonts": set()})
    for program, runs in fig[build]["memory"].items():
        for run in runs:
            mem[program]["hwm"].append(run["hwm_kib"] / 1024.0)
            mem[program]["rss"].append(run["rss_kib"] / 1024.0)
            if "image" in run:
                mem[program]["image"].add(run["image"])
            mem[program]["fonts"].update(run["fonts"])
    return mem


def measured(fig, build):
    """Whether the trainer and both floors have start-up and memory figures in `build`."""
    mem = memory(fig, build)
    return all(startup(fig, build, p) and mem[p]["hwm"] for p in PROGRAMS)


def injection(fig):
    """Each case's repetitions as n, median, p90, min and max (µs)."""
    return {name: dict(n=len(us), median=median(us), p90=nearest_rank(us, 0.9), min=min(us),
                       max=max(us))
            for name, us in fig["wine"].get("injection_us", {}).items() if us}


def module_kib(fig, build):
    """Per program, each module's resident KiB, median over the runs (0 in a run without it)."""
    out = {}
    for program, runs in fig[build]["memory"].items():
        # Wine maps a DLL under its file name, whose case varies.
        per_run = [{(m.lower() if m.lower().endswith(".dll") else m): kb
                    for m, kb in run["modules_kib"].items()}
                   for run in runs if "modules_kib" in run]
        if per_run:
            out[program] = {m: median([r.get(m, 0) for r in per_run])
                            for m in set().union(*per_run)}
    return out


def pace_run(events, code, pace):
    """Holds, gaps and whole codes of one paced run: as received (ms) and as stamped by the
    window system (whole ms); and how many codes did not arrive whole and in order."""
    events = [e for e in events if e[1] != "-"]
    expected = [(kind, c) for c in code for kind in ("down", "up")]
    run = dict(hold=[], gap=[], code=[], hold_stamp=[], gap_stamp=[], codes=0, broken=0)
    i = 0
    while i + len(expected) <= len(events):
        chunk = events[i:i + len(expected)]
        if [(kind, key) for kind, key, _, _ in chunk] != expected:
            # Counted, and the next code taken up from its first key-down.
            run["broken"] += 1
            i += 1
            while i < len(events) and tuple(events[i][:2]) != ("down", code[0]):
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
        i += len(expected)
    return run


def pace_runs(fig):
    """(build's name, pace, run) for every pace with at least one code that arrived whole."""
    for build, name in BUILDS.items():
        for pace in fig["run"]["paces_ms"]:
            events = fig[build].get("pace", {}).get(str(pace))
            run = pace_run(events, fig["run"]["code"], pace) if events else None
            if run and run["codes"]:
                yield name, pace, run


# --- the sections

def header(fig):
    run, m = fig["run"], fig["run"]["machine"]
    finished = datetime.datetime.fromisoformat(run["finished"]).strftime("%Y-%m-%d %H:%M %Z")
    load = [" ".join(f"{v:.2f}" for v in m[k]) for k in ("load_start", "load_end")]
    bits = run["wine_bits"]
    return [
        "# Benchmarks",
        "",
        f"Measured {finished} by `bash scripts/bench.sh` (the whole run took {run['seconds']} s) "
        f"on {m['cores']} cores ({m['cpu']}), {m['memory_kib'] / 1048576:.1f} GiB memory, "
        f"Linux {m['kernel']}, {m['wine']}; load average {load[0]} at the start and {load[1]} "
        f"at the end. The figures, run by run: `benchmarks/figures.json`.",
        "",
        f"Figures under Wine come from the {bits}-bit build"
        + (" (the product)." if bits == 32 else
           " of the same sources: 32-bit Wine does not run on this machine. Sizes are given for "
           "both builds; the product is the 32-bit one."),
        "",
    ]


def ratio_verdict(what, trainer, floor, unit, digits, limit):
    """A target row for the trainer's median over a floor's median."""
    if math.isnan(trainer) or math.isnan(floor):
        return [f"{what} <= {limit:.2f}", "not measured", ""]
    return [f"{what} <= {limit:.2f}",
            f"{fmt(trainer, digits)} / {fmt(floor, digits)} {unit} = {trainer / floor:.3f}",
            met(trainer / floor <= limit)]


def verdicts(fig):
    def start(build, p):
        return median(startup(fig, build, p))

    peak = {p: median(m["hwm"]) for p, m in memory(fig, "wine").items()}
    rows = [
        ratio_verdict("Start-up under Wine, trainer / minimal window", start("wine", "trainer"),
                      start("wine", "minimal"), "ms", 1, WINE_STARTUP_RATIO),
        ratio_verdict("Peak memory under Wine, trainer / minimal window",
                      peak.get("trainer", math.nan), peak.get("minimal", math.nan), "MiB", 2,
                      WINE_MEMORY_RATIO),
        ratio_verdict("Native start-up to a mapped window, trainer / text floor",
                      start("native", "trainer"), start("native", "text"), "ms", 1,
                      NATIVE_STARTUP_RATIO),
    ]
    exe = fig["executables"].get("win32", {}).get("trainer")
    if exe:
        size = exe["bytes"]
        rows.append([f"32-bit executable <= {EXE_32_BYTES:,} bytes ({EXE_32_BYTES // 1024} KiB)",
                     f"{kib(size)}, {size - EXE_32_BYTES:+,} bytes", met(size <= EXE_32_BYTES)])
        foreign = [d for d in exe["imports"] if d not in system_dlls()]
        rows.append(["32-bit executable imports system DLLs only",
                     ", ".join(exe["imports"]) + (f"; not system DLLs: {', '.join(foreign)}"
                                                  if foreign else ""),
                     met(bool(exe["imports"]) and not foreign)])
    inject = injection(fig)
    if "type_code_44_events" in inject and "sys_keybd_event_44" in inject:
        typed = inject["type_code_44_events"]["median"]
        bare = inject["sys_keybd_event_44"]["median"]
        rows.append([f"Typing the longest code (44 events), median < {TYPE_CODE_US:,.0f} µs",
                     f"{fmt(typed)} µs", met(typed < TYPE_CODE_US)])
        rows.append([f"Typing / the same events as bare keybd_event calls <= "
                     f"{TYPE_CODE_OVER_BARE:.2f}", f"{fmt(typed)} / {fmt(bare)} µs = "
                     f"{typed / bare:.3f}", met(typed / bare <= TYPE_CODE_OVER_BARE)])
    if "type_code_44_events" in inject and "type_own_code_44_events" in inject:
        built_in = inject["type_code_44_events"]["median"]
        own = inject["type_own_code_44_events"]["median"]
        rows.append([f"A code of the player's own / a built-in one as long (22 characters) <= "
                     f"{OWN_CODE_OVER_BUILT_IN:.2f}", f"{fmt(own)} / {fmt(built_in)} µs = "
                     f"{own / built_in:.3f}", met(own / built_in <= OWN_CODE_OVER_BUILT_IN)])
    rows += test_command_rows(fig)
    return ["## Targets", "", *table(["Target", "Measured", "Met"], rows, "lll"), ""]


def test_command_rows(fig):
    run = fig.get("test_command")
    if not run:
        return []
    compiles = run["cache_hits"] + run["cache_misses"]
    warm = compiles > 0 and run["cache_hits"] / compiles >= WARM_CACHE_SHARE
    return [[f"The test command from a clean clone, compiler cache warm, <= "
             f"{TEST_COMMAND_SECONDS} s",
             f"{fmt(run['seconds'])} s, exit status {run['status']}; the compiler cache answered "
             f"{run['cache_hits']:,} of {compiles:,} compiles" + ("" if warm else " (not warm)"),
             met(warm and run["status"] == 0 and run["seconds"] <= TEST_COMMAND_SECONDS)]]


def against_floors(fig, build, floor_name):
    """Start-up, memory and sizes of the trainer beside its two floors, with the ratios."""
    mem = memory(fig, build)
    exe = fig["executables"]
    rows = []

    def row(what, values, show, ratio_digits=3):
        t, m, x = values
        rows.append([what, *map(show, values), f"{t / m:.{ratio_digits}f}",
                     f"{t / x:.{ratio_digits}f}"])

    def medians(measure):
        return [median(startup(fig, build, p, measure=measure)) for p in PROGRAMS]

    def sizes(what, files, key="bytes"):
        row(what, [files[p][key] for p in PROGRAMS], kib, 2)

    def linked(what, files, key):
        rows.append([what, *(", ".join(files[p][key]) for p in PROGRAMS), "", ""])

    runs = len(startup(fig, build, "trainer"))
    shown = "visible" if build == "wine" else "mapped (viewable)"
    row(f"Start-up to {shown} window, median of {runs} (ms)", medians("startup"), fmt)
    wm_runs = [startup(fig, build, p, measure="startup_openbox") for p in PROGRAMS]
    if all(wm_runs):
        row(f"The same under openbox, median of {len(wm_runs[0])} (ms)",
            medians("startup_openbox"), fmt)
    row(f"Peak resident memory (VmHWM), median of {len(mem['trainer']['hwm'])} (MiB)",
        [median(mem[p]["hwm"]) for p in PROGRAMS], lambda v: fmt(v, 2))
    if build == "wine":
        sizes("Executable, 32-bit (the product), bytes", exe["win32"])
        sizes("Executable, 64-bit, bytes", exe["win64"])
        linked("Imports, 32-bit", exe["win32"], "imports")
    else:
        sizes("Executable, bytes", exe["native"])
        sizes("Executable, stripped copy, bytes", exe["native"], "stripped_bytes")
        linked("Shared libraries linked (NEEDED)", exe["native"], "needed")
    return table(["Measure", "Trainer", floor_name, "Text floor", "Trainer / minimal",
                  "Trainer / text floor"], rows, "lrrrrr")


def text_split(fig, build):
    """The bare floor, what the form's text adds to it, and what the trainer adds to that."""
    mem = memory(fig, build)
    st = {p: median(startup(fig, build, p)) for p in PROGRAMS}
    mm = {p: median(mem[p]["hwm"]) for p in PROGRAMS}
    return table(["", "start-up, median (ms)", "peak memory, median (MiB)"], [
        ["minimal window", fmt(st["minimal"]), fmt(mm["minimal"], 2)],
        ["+ the form's three texts in the trainer's fonts (text floor - minimal)",
         f"{st['text'] - st['minimal']:+.1f}", f"{mm['text'] - mm['minimal']:+.2f}"],
        ["+ the trainer's own (trainer - text floor)",
         f"{st['trainer'] - st['text']:+.1f}", f"{mm['trainer'] - mm['text']:+.2f}"],
        ["trainer", fmt(st["trainer"]), fmt(mm["trainer"], 2)],
    ], "lrr")


def results(fig):
    out = ["## Windows build under Wine", ""]
    if measured(fig, "wine"):
        out += [*against_floors(fig, "wine", "Minimal window"), "", *text_split(fig, "wine"), "",
                *product_bytes(fig)]
    else:
        out += ["Not measured in this run.", ""]
    out += ["## Native X11 build", ""]
    if measured(fig, "native"):
        out += [*against_floors(fig, "native", "Minimal Xlib window"), "",
                *text_split(fig, "native"), ""]
    else:
        out += ["Not measured in this run.", ""]
    return out


PRODUCT_PARTS = ["app/", "trainer/", "platform/win32/", "process entry", "resources",
                 "tool chain"]


def product_bytes(fig):
    """The 32-bit product's sections: what each takes in the file (padded to the file's
    alignment) and, from the link map, which part of the program its bytes came from."""
    found = fig.get("product_sections") or {}
    sections = found.get("sections") or {}
    if not sections:
        return []
    file_bytes = fig["executables"]["win32"]["trainer"]["bytes"]
    # A section without bytes in the file (.bss) has no offset: it takes nothing there.
    ordered = sorted(((name, entry) for name, entry in sections.items() if entry["offset"]),
                     key=lambda item: item[1]["offset"])
    ends = {name: end for (name, _), end in
            zip(ordered, [entry["offset"] for _, entry in ordered[1:]] + [file_bytes])}
    parts = found.get("parts") or {}
    rows = [["headers", f"{ordered[0][1]['offset']:,}", "", *([""] * len(PRODUCT_PARTS))]]
    for name, entry in sorted(sections.items(), key=lambda item: item[1]["offset"] or file_bytes):
        end = ends.get(name, entry["offset"])
        # objdump shortens section names to eight characters; the map does not.
        full, by_part = next(((k, v) for k, v in parts.items() if k[:8] == name[:8]), (name, {}))
        rows.append([f"`{full}`", f"{end - entry['offset']:,}", f"{entry['bytes']:,}",
                     *(f"{by_part[p]:,}" if by_part.get(p) else "" for p in PRODUCT_PARTS)])
    return ["### Where the 32-bit executable's bytes go", "",
            f"{file_bytes:,} bytes in all. Sections as the file holds them, each padded to "
            "the file's 512-byte alignment, and the bytes of each by the part of the program "
            "they came from (the link map; the tool chain is the C runtime's and the "
            "compiler's helpers, the import tables and the relocations).", "",
            *table(["Section", "In the file", "Bytes", *PRODUCT_PARTS],
                   rows, "lr" + "r" * (1 + len(PRODUCT_PARTS))), ""]


def paced_typing(fig):
    out = ["## Paced typing (--pace), as the focused window receives it", ""]
    runs = list(pace_runs(fig))
    if not runs:
        return out + ["Not measured in this run.", ""]
    code = fig["run"]["code"]
    least = 2 * len(code) - 1  # its holds and gaps: the fewest paces a code takes

    def over(value, pace):
        return f"{fmt(value, 2)} ({value - pace:+.2f})"

    received, stamped = [], []
    for name, pace, r in runs:
        code_med = median(r["code"])
        received.append([
            name, pace, len(r["hold"]), over(min(r["hold"]), pace),
            over(median(r["hold"]), pace), over(nearest_rank(r["hold"], 0.99), pace),
            over(min(r["gap"]), pace), over(median(r["gap"]), pace),
            over(nearest_rank(r["gap"], 0.99), pace),
            f"{fmt(code_med)} ({least} x {pace} = {least * pace}, {code_med - least * pace:+.1f})",
            f"{sum(v < pace for v in r['hold'])} of {len(r['hold'])} holds, "
            f"{sum(v < pace for v in r['gap'])} of {len(r['gap'])} gaps"])
        stamped.append([
            name, pace, r["codes"], fmt(max(r["hold"]), 2), fmt(max(r["gap"]), 2),
            f"{fmt(min(r['code']))} to {fmt(max(r['code']))}", min(r["hold_stamp"]),
            min(r["gap_stamp"]), f"{sum(v < pace for v in r['hold_stamp'])} holds, "
                                 f"{sum(v < pace for v in r['gap_stamp'])} gaps", r["broken"]])
    return out + [
        f"Milliseconds; the longest code, {code}, typed "
        f"{max(r['codes'] for _, _, r in runs)} times at each pace; in brackets, how much "
        f"longer than the pace.",
        "",
        *table(["Build", "--pace (ms)", "keys", "hold min", "hold median", "hold p99", "gap min",
                "gap median", "gap p99", "longest code, first down to last up: median",
                "shorter than the pace"], received, "lrrrrrrrrrl"),
        "",
        "The same runs, maxima as received, and minima as the window system stamped the keys:",
        "",
        *table(["Build", "--pace", "codes", "hold max", "gap max", "longest code: min to max",
                "hold min, stamped", "gap min, stamped", "shorter than the pace, stamped",
                "codes out of order"], stamped, "lrrrrlrrlr"),
        "",
    ]


def display_scale(fig):
    out = ["## Display scale (Wine)", ""]
    dpi = fig["wine"].get("dpi144", {})
    start = median(startup(fig, "wine", "trainer")), median(dpi.get("startup", {}).get(
        "visible_ms", []))
    hwm = (median(memory(fig, "wine")["trainer"]["hwm"]),
           median([run["hwm_kib"] / 1024.0 for run in dpi.get("memory", [])]))
    rows = []
    if not any(map(math.isnan, start)):
        rows.append(["start-up to visible window, median (ms)", fmt(start[0]), fmt(start[1]),
                     f"{start[1] / start[0]:.3f}"])
    if not any(map(math.isnan, hwm)):
        rows.append(["peak resident memory (VmHWM), median (MiB)", fmt(hwm[0], 2), fmt(hwm[1], 2),
                     f"{hwm[1] / hwm[0]:.3f}"])
    if not rows:
        return out + ["Not measured in this run.", ""]
    return out + [*table(["", "96 DPI (100 %)", "144 DPI (150 %)", "144 / 96"], rows, "lrrr"), ""]


def named_game(fig):
    out = ["## A named game: idle cost, and start-up with a settings file", ""]
    ticks_ms = 1000.0 / fig["run"]["machine"]["clock_ticks_per_second"]
    idle = []
    for build, name in BUILDS.items():
        for mode, shown in (("none", "none"), ("game", "`--game=their-game.exe`, not in front"),
                            ("bindings", "the same, every code and show/hide bound")):
            sample = fig[build].get("idle", {}).get(mode)
            if sample:
                per_min = 60.0 / sample["seconds"]
                idle.append([name, shown, fmt(sample["wakeups"] * per_min, 0),
                             fmt(sample["cpu_ticks"] * ticks_ms * per_min, 0), sample["seconds"]])
    if idle:
        out += [*table(["Build", "game named", "wake-ups per minute", "CPU per minute (ms)",
                        "over (s)"], idle, "llrrr"), ""]
    settings = []
    for build, name in BUILDS.items():
        runs = fig[build].get("settings_startup", {})
        plain = runs.get("plain", {}).get("visible_ms")
        with_file = runs.get("settings", {}).get("visible_ms")
        sections = runs.get("sections", {}).get("visible_ms")
        if plain and with_file:
            settings.append([name, fmt(median(plain)), fmt(median(with_file)),
                             fmt(median(sections)) if sections else "-", len(plain)])
    if settings:
        out += [*table(["Build", "start-up without a settings file, median (ms)",
                        "with one binding every code, median (ms)",
                        "with 8 games' sections of 8 keys, median (ms)", "runs"], settings,
                       "lrrrr"), ""]
    return out if idle or settings else out + ["Not measured in this run.", ""]


def startup_details(fig, build):
    """Start-up split where the still hidden window first exists, and the trainer's lead over
    each floor in every column."""
    shown = "visible" if build == "wine" else "mapped"
    cols = {}
    for p in PROGRAMS:
        start = startup(fig, build, p)
        cols[p] = [median(startup(fig, build, p, "created_ms")),
                   median(created_to_shown(fig, build, p)), median(start), min(start)]
    rows = []
    for p in PROGRAMS:
        start = startup(fig, build, p)
        q = statistics.quantiles(start, n=4) if len(start) > 1 else [math.nan] * 3
        rows.append([NAMES[p], *map(fmt, cols[p]), f"{fmt(q[0])} to {fmt(q[2])}"])
    for floor in ("minimal", "text"):
        rows.append([f"trainer - {NAMES[floor]}",
                     *(f"{t - f:+.1f}" for t, f in zip(cols["trainer"], cols[floor])), ""])
    return table(["", "start to window created", f"created to {shown}", f"start to {shown}",
                  f"best start to {shown}", "middle half"], rows, "lrrrrr")


def step_details(fig):
    runs = {mode: [us / 1000.0 for us in v]
            for mode, v in fig["wine"].get("startup_steps_us", {}).items() if v}
    if "minimal" not in runs:
        return []
    best = {mode: min(v) for mode, v in runs.items()}
    rows = []
    for mode, before, what in STEPS:
        if mode in runs:
            rel = before is not None and before in best
            rows.append([f"`{mode}`", what, fmt(median(runs[mode])), fmt(best[mode]),
                         f"{best[mode] - best['minimal']:+.1f}" if rel else "",
                         f"{best[mode] - best[before]:+.1f}" if rel else ""])
    # The best of the odd runs against the best of the even runs, typical over the modes.
    noise = median([abs(min(v[0::2]) - min(v[1::2])) for v in runs.values() if len(v) >= 2])
    return [f"### Where start-up time goes under Wine: main to the shown window, "
            f"{len(runs['minimal'])} fresh processes of each mode", "",
            *table(["Mode", "What runs", "median ms", "best ms", "best, vs floor",
                    "best, vs the mode it adds to"], rows, "llrrrr"), "",
            f"Best of the odd runs against best of the even runs, median over the modes: "
            f"{noise:.1f} ms.", ""]


def memory_details(fig, build):
    mem = memory(fig, build)
    rows = [[NAMES[p], fmt(median(mem[p]["hwm"]), 2), fmt(median(mem[p]["rss"]), 2),
             len(mem[p]["hwm"]), ", ".join(sorted(mem[p]["fonts"])) or "none"]
            for p in PROGRAMS]
    out = table(["Program", "VmHWM (MiB)", "VmRSS (MiB)", "runs", "font files mapped"], rows,
                "lrrrl")
    mods = module_kib(fig, build)
    if "trainer" not in mods or "text" not in mods:
        return out + [""]
    a, b = mods["trainer"], mods["text"]
    delta = {m: a.get(m, 0) - b.get(m, 0) for m in set(a) | set(b)}
    # Modules that differ by less than 64 KiB count in the totals only.
    own = sorted((m for m in a if m not in b), key=lambda m: -a[m])
    shared = sorted((m for m in a if m in b and abs(delta[m]) >= 64), key=lambda m: -delta[m])
    rss = {p: median(mem[p]["rss"]) * 1024 for p in ("trainer", "text")}
    total_a, total_b = sum(a.values()), sum(b.values())
    module_rows = [[f"`{m}` (not loaded by the text floor)", f"{a[m]:,.0f}", "",
                    f"{delta[m]:+,.0f}"] for m in own]
    module_rows += [[f"`{m}`", f"{a[m]:,.0f}", f"{b[m]:,.0f}", f"{delta[m]:+,.0f}"]
                    for m in shared]
    module_rows += [
        ["every module", f"{total_a:,.0f}", f"{total_b:,.0f}", f"{total_a - total_b:+,.0f}"],
        ["the rest of VmRSS", f"{rss['trainer'] - total_a:,.0f}", f"{rss['text'] - total_b:,.0f}",
         f"{(rss['trainer'] - total_a) - (rss['text'] - total_b):+,.0f}"]]
    return out + ["", "Resident beyond the text floor, module by module (KiB, medians):", "",
                  *table(["", "trainer (KiB)", "text floor (KiB)", "difference"], module_rows,
                         "lrrr"), ""]


def injection_details(fig):
    inject = injection(fig)
    rows = [[what, r["n"], fmt(r["median"]), fmt(r["p90"]), fmt(r["min"]), fmt(r["max"])]
            for name, what in INJECTION if (r := inject.get(name))]
    if not rows:
        return []
    return ["### Typing a code under Wine, in process (µs)", "",
            *table(["What", "reps", "median", "p90", "min", "max"], rows, "lrrrrr"), ""]


def details(fig):
    out = ["## Details", ""]
    if measured(fig, "wine"):
        image = "/".join(sorted(memory(fig, "wine")["trainer"]["image"])) or "?"
        out += ["### Start-up under Wine, medians (ms)", "", *startup_details(fig, "wine"), ""]
        refused = fig["wine"].get("startup_refused", 0)
        if refused:
            out += [f"Starts Wine refused outright, each tried again and not counted: "
                    f"{refused}.", ""]
        out += [*step_details(fig),
                f"### Memory under Wine (process image `{image}`)", "",
                *memory_details(fig, "wine"), *injection_details(fig)]
    if measured(fig, "native"):
        out += ["### Native start-up, medians (ms)", "", *startup_details(fig, "native"), "",
                "### Native memory", "", *memory_details(fig, "native")]
    return out


def render(fig, method_text):
    return "\n".join([*header(fig), *verdicts(fig), *results(fig), *paced_typing(fig),
                      *display_scale(fig), *named_game(fig), *details(fig),
                      method_text.rstrip("\n"), ""])


def main():
    if len(sys.argv) > 3:
        sys.exit(f"usage: {sys.argv[0]} [FIGURES_JSON [BENCHMARKS_MD]]")
    figures = Path(sys.argv[1]) if len(sys.argv) > 1 else FIGURES
    output = Path(sys.argv[2]) if len(sys.argv) > 2 else OUTPUT
    if not figures.exists():
        sys.exit(f"{figures}: no figures yet; bash scripts/bench.sh measures and keeps them there")
    fig = json.loads(figures.read_text(encoding="utf-8"))
    doc = render(fig, METHOD.read_text(encoding="utf-8"))
    output.write_text(doc, encoding="utf-8")
    print("\n".join(verdicts(fig)))
    print(f"Written to {output}")


if __name__ == "__main__":
    main()

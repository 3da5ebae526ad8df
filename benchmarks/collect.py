#!/usr/bin/env python3
"""Gathers what scripts/bench.sh's measuring programs wrote to build/bench/*.txt into one JSON
document, kept as benchmarks/figures.json, which benchmarks/report.py turns into BENCHMARKS.md.

    collect.py OUT_DIR --began EPOCH --load-start "1 5 15" --wine-bits 32|64 --paces "20 40"
               --code CODE --wine-version TEXT  >figures.json

Nothing is summarised here: every figure is kept as measured, one value per run, so that the
report (or anyone with the file) can take medians, spreads and outliers from the same numbers.
Programs are named by their part in the comparison: "trainer", "minimal" (the bare window),
"text" (the bare window with the form's texts). The document:

  run          finished (ISO 8601), seconds, wine_bits (the Windows build that gave the run-time
               figures), paces_ms, code (the code typed at each pace), machine: cores, cpu,
               memory_kib, kernel, wine, clock_ticks_per_second, load_start and load_end
               (the 1, 5 and 15 minute load averages)
  executables  win32 / win64: program -> {file, bytes, imports (DLL names, lower case)}
               native: program -> {file, bytes, stripped_bytes, needed (NEEDED libraries)}
  product_sections  the 32-bit product: sections: name -> {bytes (in memory), offset (in the
               file)}; parts: section -> part -> bytes, from the link map (app/, trainer/,
               platform/win32/, process entry, resources, tool chain)
  wine, native one build's run-time figures:
    startup           program -> {visible_ms: [...], created_ms: [...]}, one start each
    memory            program -> [{hwm_kib, rss_kib, fonts, modules_kib, image (wine)}, ...]
    settings_startup  plain | settings -> {visible_ms, created_ms}: without and with a
                      settings file
    idle              none | game | bindings -> {seconds, cpu_ticks, wakeups}: no game named,
                      one named, and one named with every code and show/hide bound
    pace              "MS" -> [[down|up, KEY, received_us, stamp_ms], ...], every key event
                      in the order the receiving window took it (KEY "-": not a letter)
  wine only:
    startup_refused   starts Wine refused outright (each tried again, not counted)
    startup_steps_us  mode -> [...], from main to the shown window, a fresh process each
    injection_us      case -> [...], one in-process repetition each
    dpi144            {startup: {visible_ms, created_ms}, memory: [...]}: the trainer at 150 %
  native only:
    startup_openbox   as startup, with openbox managing the display
"""

import argparse
import datetime
import json
import os
import platform
import re
import sys
from collections import defaultdict
from pathlib import Path


def rows(out, name):
    """The whitespace-separated fields of each line of a raw file; none if it is missing."""
    path = os.path.join(out, name)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.split() for line in f if line.strip()]


def startups(out, name):
    """"startup LABEL VISIBLE_MS CREATED_MS" lines, by label."""
    runs = defaultdict(lambda: {"visible_ms": [], "created_ms": []})
    for row in rows(out, name):
        if row[0] == "startup":
            runs[row[1]]["visible_ms"].append(float(row[2]))
            runs[row[1]]["created_ms"].append(float(row[3]))
    return dict(runs)


def modules(row):
    """A "modules LABEL NAME:KB,..." line's resident KiB by module."""
    kib = {}
    for item in (row[2] if len(row) > 2 else "").split(","):
        if ":" in item:
            module, kb = item.rsplit(":", 1)
            kib[module] = int(kb)
    return kib


def memories(out, name, modules_name=None, image=True):
    """"memory LABEL HWM_KB RSS_KB [IMAGE] FONTS" lines, by label, each with the "modules" line
    of the same label and turn (in the same file, or in modules_name)."""
    runs = defaultdict(list)
    module_runs = defaultdict(list)
    for row in rows(out, name) + (rows(out, modules_name) if modules_name else []):
        if row[0] == "modules":
            module_runs[row[1]].append(modules(row))
        elif row[0] == "memory":
            rest = row[4:]
            run = {"hwm_kib": int(row[2]), "rss_kib": int(row[3])}
            if image:
                run["image"], rest = rest[0], rest[1:]
            run["fonts"] = [f for f in (rest[0].split(",") if rest else []) if f and f != "-"]
            runs[row[1]].append(run)
    for label, per_run in runs.items():
        for run, kib in zip(per_run, module_runs.get(label, [])):
            run["modules_kib"] = kib
    return dict(runs)


def idles(out, build):
    """"idle BUILD-MODE SECONDS CPU_TICKS WAKEUPS" lines of one build, by mode."""
    found = {}
    for _, label, seconds, ticks, wakeups in rows(out, "idle.txt"):
        who, mode = label.split("-", 1)
        if who == build:
            found[mode] = {"seconds": int(seconds), "cpu_ticks": int(ticks),
                           "wakeups": int(wakeups)}
    return found


def paces(out, build, paces_ms):
    """Each pace's key events as the receiving window took them; a failed run has no file."""
    found = {}
    for pace in paces_ms:
        events = [[kind, key, float(us), int(stamp)]
                  for kind, key, us, stamp in rows(out, f"pace_{build}_{pace}.txt")]
        if events:
            found[str(pace)] = events
    return found


def executables(out):
    windows = defaultdict(dict)
    for _, bits, program, file, size, *imports in rows(out, "size.txt"):
        windows[f"win{bits}"][program] = {
            "file": file, "bytes": int(size), "imports": imports[0].split(",") if imports else []}
    native = {}
    for _, program, file, size, stripped, *needed in rows(out, "native_size.txt"):
        native[program] = {"file": file, "bytes": int(size), "stripped_bytes": int(stripped),
                           "needed": needed[0].split(",") if needed else []}
    return {**windows, "native": native}


# Which part of the program an input section in the link map came from, by its archive or
# object; anything else is the tool chain's (the C runtime, the compiler's helpers, the import
# libraries' tables).
MAP_PARTS = [("libvt_app.a", "app/"), ("libvt_trainer.a", "trainer/"),
             ("libvt_platform_win32.a", "platform/win32/"), ("entry_win32.cpp", "process entry"),
             ("trainer.rc.res", "resources")]


def map_parts(path):
    """Bytes by output section and part of the program, from a GNU ld map's memory map."""
    parts = defaultdict(lambda: defaultdict(int))
    section, pending, started = None, False, False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Linker script and memory map"):
                started = True
                continue
            if not started:
                continue
            if (m := re.match(r"^(\.[\w$]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)):
                section = m.group(1)
                continue
            # An input section's line: its name (alone on a line when long), address, size, file.
            m = re.match(r"^ (\.[\w.$]+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if re.match(r"^ \.[\w.$]+\s*$", line):
                pending = True
                continue
            if not m or not section or not (m.group(1) or pending):
                pending = False
                continue
            pending = False
            origin = m.group(4)
            part = next((name for key, name in MAP_PARTS if key in origin), "tool chain")
            parts[section][part] += int(m.group(3), 16)
    return {sec: dict(by_part) for sec, by_part in parts.items()}


def product_sections(out):
    """The 32-bit product's sections (bytes in memory, file offset) and their parts."""
    sections = {name: {"bytes": int(size, 16), "offset": int(offset, 16)}
                for _, name, size, offset in rows(out, "sections.txt")}
    path = Path(out) / "product.map"
    return {"sections": sections, "parts": map_parts(path) if path.exists() else {}}


def machine(args):
    def first(path, key):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith(key):
                    return line.split(":", 1)[1].strip()
        return ""

    with open("/proc/loadavg", encoding="utf-8") as f:
        load_end = [float(v) for v in f.read().split()[:3]]
    return {
        "cores": len(os.sched_getaffinity(0)),
        "cpu": first("/proc/cpuinfo", "model name"),
        "memory_kib": int(first("/proc/meminfo", "MemTotal").split()[0]),
        "kernel": platform.release(),
        "wine": args.wine_version,
        "clock_ticks_per_second": os.sysconf("SC_CLK_TCK"),
        "load_start": [float(v) for v in args.load_start.split()],
        "load_end": load_end,
    }


def dump(value, depth=0):
    """JSON a person can read too: objects and lists of objects or lists one item a line, lists
    of numbers on one line."""
    inner = "\n" + " " * (depth + 1)
    if isinstance(value, dict) and value:
        items = (f"{json.dumps(k)}: {dump(v, depth + 1)}" for k, v in value.items())
        return "{" + inner + ("," + inner).join(items) + "\n" + " " * depth + "}"
    if isinstance(value, list) and any(isinstance(v, (dict, list)) for v in value):
        return "[" + inner + ("," + inner).join(dump(v, depth + 1) for v in value) + "\n" + \
            " " * depth + "]"
    return json.dumps(value, ensure_ascii=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out", help="the directory bench.sh's raw figures are in")
    parser.add_argument("--began", type=int, required=True, help="the run's start, epoch seconds")
    parser.add_argument("--load-start", required=True)
    parser.add_argument("--wine-bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--paces", required=True, help="the paces typed, in ms")
    parser.add_argument("--code", required=True, help="the code typed at each pace")
    parser.add_argument("--wine-version", required=True)
    args = parser.parse_args()
    out = args.out
    paces_ms = [int(p) for p in args.paces.split()]
    finished = datetime.datetime.now().astimezone()

    steps = defaultdict(list)
    for _, mode, us in rows(out, "steps.txt"):
        steps[mode].append(int(us))
    injection = {row[1]: [float(v) for v in row[2:]]
                 for row in rows(out, "inject.txt") if row[0] == "samples"}
    refused = sum(1 for row in rows(out, "startup.err") if row[:2] == ["CreateProcessW", "failed:"])
    dpi144 = {"startup": startups(out, "startup_dpi144.txt").get("dpi144", {}),
              "memory": memories(out, "memory_dpi144.txt", "modules.txt").get("trainer_dpi144", [])}

    test_command = None
    for row in rows(out, "test_command.txt"):
        test_command = {"seconds": int(row[1]) / 1000, "status": int(row[2]),
                        "cache_hits": int(row[3]), "cache_misses": int(row[4])}

    figures = {
        "run": {
            "finished": finished.isoformat(timespec="seconds"),
            "seconds": int(finished.timestamp()) - args.began,
            "wine_bits": args.wine_bits,
            "paces_ms": paces_ms,
            "code": args.code,
            "machine": machine(args),
        },
        "executables": executables(out),
        "product_sections": product_sections(out),
        "wine": {
            "startup": startups(out, "startup.txt"),
            "startup_refused": refused,
            "startup_steps_us": dict(steps),
            "memory": memories(out, "memory.txt", "modules.txt"),
            "injection_us": injection,
            "settings_startup": startups(out, "startup_settings.txt"),
            "idle": idles(out, "wine"),
            "dpi144": dpi144,
            "pace": paces(out, "wine", paces_ms),
        },
        "test_command": test_command,
        "native": {
            "startup": startups(out, "native_startup.txt"),
            "startup_openbox": startups(out, "native_startup_openbox.txt"),
            "memory": memories(out, "native_memory.txt", image=False),
            "settings_startup": startups(out, "native_startup_settings.txt"),
            "idle": idles(out, "native"),
            "pace": paces(out, "native", paces_ms),
        },
    }
    sys.stdout.write(dump(figures) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The application manifest as the built executable carries it: a malformed one stops the
program from starting on Windows (a side-by-side error), and a wrong one changes how Windows
treats it. Reads the manifest resource (type 24, id 1) from the PE file's resource directory
and checks that it is well-formed XML saying what the program needs: per-monitor DPI awareness
with the older setting as the fallback, run as invoked, and the systems it was made for.

usage: check_manifest.py EXE
"""

import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
WS2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
WS2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SYSTEMS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def resource_section(data):
    """The resource directory's file offset and virtual address."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit("FAIL: not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size
    for i in range(sections):
        va, size, raw = struct.unpack_from("<I I I", data, table + 40 * i + 12)
        if va <= rva < va + max(size, 1):
            return raw + (rva - va), va - raw
    sys.exit("FAIL: no resource section")


def entries(data, base, offset):
    named, ids = struct.unpack_from("<12xHH", data, base + offset)
    for i in range(named + ids):
        name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
        yield name, target


def manifest_bytes(data):
    base, delta = resource_section(data)
    for type_id, type_dir in entries(data, base, 0):
        if type_id != RT_MANIFEST:
            continue
        for name_id, name_dir in entries(data, base, type_dir & 0x7FFFFFFF):
            if name_id != 1:
                continue
            _, leaf = next(entries(data, base, name_dir & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            return data[rva - delta:rva - delta + size]
    return None


def main():
    data = open(sys.argv[1], "rb").read()
    raw = manifest_bytes(data)
    if raw is None:
        sys.exit("FAIL: no application manifest (resource type 24, id 1)")
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as error:
        sys.exit(f"FAIL: the manifest is not well-formed XML: {error}")
    problems = []

    def expect(ok, what):
        print(("ok: " if ok else "FAIL: ") + what)
        if not ok:
            problems.append(what)

    expect(root.tag == f"{{{ASM_V1}}}assembly" and root.get("manifestVersion") == "1.0",
           "an assembly of asm.v1, manifestVersion 1.0")
    level = root.find(f"{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/{{{ASM_V3}}}requestedPrivileges/"
                      f"{{{ASM_V3}}}requestedExecutionLevel")
    expect(level is not None and level.get("level") == "asInvoker" and
           level.get("uiAccess") == "false", "requestedExecutionLevel asInvoker, no uiAccess")
    systems = {e.get("Id") for e in root.iter(f"{{{COMPAT}}}supportedOS")}
    expect(systems == set(SYSTEMS), "supportedOS: " + ", ".join(
        SYSTEMS.get(s, s) for s in sorted(systems, key=lambda s: list(SYSTEMS).index(s)
                                          if s in SYSTEMS else 99)))
    settings = root.find(f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings")
    aware = settings.find(f"{{{WS2005}}}dpiAware") if settings is not None else None
    awareness = settings.find(f"{{{WS2016}}}dpiAwareness") if settings is not None else None
    expect(awareness is not None and
           [p.strip() for p in awareness.text.split(",")] == ["PerMonitorV2", "PerMonitor"],
           "dpiAwareness PerMonitorV2, falling back to PerMonitor")
    expect(aware is not None and aware.text.strip() == "true/pm", "dpiAware true/pm before that")
    # Nothing else that would change how Windows runs the program.
    known = {f"{{{ASM_V3}}}trustInfo", f"{{{COMPAT}}}compatibility", f"{{{ASM_V3}}}application"}
    extra = [child.tag for child in root if child.tag not in known]
    expect(not extra, "nothing else in the manifest" + (f" (found {extra})" if extra else ""))
    if problems:
        sys.exit(1)


main()

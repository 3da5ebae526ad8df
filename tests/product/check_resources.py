#!/usr/bin/env python3
"""What the built executable carries in its resources, read from the PE file's bytes, so that
any build (the 32-bit product on a machine that cannot run it too) is checked by its own:

- the application manifest (type 24, id 1): a malformed one stops the program from starting on
  Windows (a side-by-side error), and a wrong one changes how Windows treats it; it must be
  well-formed XML saying what the program needs: per-monitor DPI awareness with the older
  setting as the fallback, run as invoked, the systems it was made for, and version 6 of the
  common controls, without which its message boxes draw the old unthemed buttons;
- the icon group DEFAULT_ICON: one 32x32 image in 32-bit colour, the image itself present;
- the version resource, in Chinese (PRC) only: 1.0.0.0, a 32-bit Windows application.

usage: check_resources.py EXE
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
# The side-by-side assembly of the themed common controls, attribute by attribute.
COMMON_CONTROLS = {
    "type": "win32",
    "name": "Microsoft.Windows.Common-Controls",
    "version": "6.0.0.0",
    "processorArchitecture": "*",
    "publicKeyToken": "6595b64144ccf1df",
    "language": "*",
}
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
    """A directory's entries: (name, target), a name given as a string when it is one."""
    named, ids = struct.unpack_from("<12xHH", data, base + offset)
    for i in range(named + ids):
        name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
        if name & 0x80000000:
            at = base + (name & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, at)[0]
            name = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        yield name, target & 0x7FFFFFFF


def resources(data):
    """Every resource: {(type, name, language): bytes}."""
    base, delta = resource_section(data)
    found = {}
    for type_id, type_dir in entries(data, base, 0):
        for name, name_dir in entries(data, base, type_dir):
            for language, leaf in entries(data, base, name_dir):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found[(type_id, name, language)] = data[rva - delta:rva - delta + size]
    return found


RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
CHINESE_PRC = 0x0804


def check_icon(found, expect):
    group = found.get((RT_GROUP_ICON, "DEFAULT_ICON", CHINESE_PRC))
    expect(group is not None, "an icon group DEFAULT_ICON in Chinese (PRC)")
    if group is None:
        return
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    expect(kind == 1 and count == 1, f"the group holds one icon (type {kind}, {count} images)")
    width, height, _, _, _, bits, size, image_id = struct.unpack_from("<BBBBHHIH", group, 6)
    expect((width, height, bits) == (32, 32, 32),
           f"its image is 32x32 in 32-bit colour ({width}x{height}, {bits} bits)")
    # The icon file is 4286 bytes: its 22-byte header and directory, then this image.
    image = found.get((RT_ICON, image_id, CHINESE_PRC))
    expect(size == 4286 - 22 and image is not None and len(image) == size,
           f"the image is there, {size} bytes as the group says")


def check_version(found, expect):
    versions = {key: value for key, value in found.items() if key[0] == RT_VERSION}
    expect(list(versions) == [(RT_VERSION, 1, CHINESE_PRC)],
           f"one version resource, in Chinese (PRC) only ({[hex(k[2]) for k in versions]})")
    raw = versions.get((RT_VERSION, 1, CHINESE_PRC), b"")
    at = raw.find(struct.pack("<I", 0xFEEF04BD))
    expect(at >= 0, "a fixed file information block")
    if at < 0:
        return
    (_, _, file_ms, file_ls, product_ms, product_ls, _, _, file_os, file_type) = \
        struct.unpack_from("<10I", raw, at)
    expect((file_ms, file_ls, product_ms, product_ls) == (0x10000, 0, 0x10000, 0),
           "file and product version 1.0.0.0")
    expect(file_os == 0x4 and file_type == 0x1, "a 32-bit Windows application")


def main():
    data = open(sys.argv[1], "rb").read()
    found = resources(data)
    problems = []

    def expect(ok, what):
        print(("ok: " if ok else "FAIL: ") + what)
        if not ok:
            problems.append(what)

    check_icon(found, expect)
    check_version(found, expect)
    manifests = [value for key, value in found.items() if key[:2] == (RT_MANIFEST, 1)]
    if not manifests:
        sys.exit("FAIL: no application manifest (resource type 24, id 1)")
    try:
        root = ET.fromstring(manifests[0])
    except ET.ParseError as error:
        sys.exit(f"FAIL: the manifest is not well-formed XML: {error}")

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
    path = f"{{{ASM_V1}}}dependency/{{{ASM_V1}}}dependentAssembly/{{{ASM_V1}}}assemblyIdentity"
    identities = [{name: identity.get(name) for name in COMMON_CONTROLS}
                  for identity in root.findall(path)]
    expect(identities == [COMMON_CONTROLS],
           "one dependency: the common controls 6.0.0.0, for themed buttons" +
           ("" if identities == [COMMON_CONTROLS] else f" (found {identities})"))
    # Nothing else that would change how Windows runs the program.
    known = {f"{{{ASM_V3}}}trustInfo", f"{{{COMPAT}}}compatibility", f"{{{ASM_V3}}}application",
             f"{{{ASM_V1}}}dependency"}
    extra = [child.tag for child in root if child.tag not in known]
    expect(not extra, "nothing else in the manifest" + (f" (found {extra})" if extra else ""))
    if problems:
        sys.exit(1)


main()

#!/usr/bin/env python3
"""Make a package CPack wrote independent of the machine: normalize_package.py PACKAGE...

CPack leaves two things to the file system it stages on. A zip's members come in directory
order, which differs between file systems, and carry the builder's user and group ids; so the
zip is written again with its members sorted by name, dated SOURCE_DATE_EPOCH (when set) and
without owners. A Debian package's Installed-Size counts the staged directories' sizes, which
differ between file systems; so it is computed again in dpkg-gencontrol's manner (a file's size
in KiB rounded up, one for anything else) from the package's own data, and only that field of
the control file changes.
"""
import gzip
import io
import lzma
import os
import re
import sys
import tarfile
import time
import zipfile


def normalize_zip(path):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    with zipfile.ZipFile(path) as old:
        members = sorted(((info, old.read(info)) for info in old.infolist() if not info.is_dir()),
                         key=lambda member: member[0].filename)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as new:
        for info, data in members:
            date = time.gmtime(max(int(epoch), 315532800))[:6] if epoch else info.date_time
            clean = zipfile.ZipInfo(info.filename, date)
            clean.create_system = 3  # Unix, so the mode bits below mean what they say
            clean.external_attr = (0o100000 | (info.external_attr >> 16) & 0o777) << 16
            clean.compress_type = zipfile.ZIP_DEFLATED
            new.writestr(clean, data, compresslevel=9)
    with open(path, "wb") as f:
        f.write(out.getvalue())


def ar_members(data):
    if not data.startswith(b"!<arch>\n"):
        raise SystemExit("not a Debian package")
    at = 8
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        yield header, data[at + 60:at + 60 + size]
        at += 60 + size + (size & 1)


def ar_member(header, body):
    header = header[:48] + f"{len(body):<10}".encode() + header[58:]
    return header + body + (b"\n" if len(body) & 1 else b"")


def open_tar(name, body):
    return tarfile.open(fileobj=io.BytesIO(body), mode="r:*")


def compress(name, raw):
    if name.endswith(".gz"):
        out = io.BytesIO()
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as f:
            f.write(raw)
        return out.getvalue()
    if name.endswith(".xz"):
        return lzma.compress(raw, preset=6, check=lzma.CHECK_CRC64)
    if name.endswith(".tar"):
        return raw
    raise SystemExit(f"cannot write {name}")


def installed_size(data_tar):
    total = 0
    for member in data_tar.getmembers():
        if member.name in (".", "./"):
            continue
        total += (member.size + 1023) // 1024 if member.isfile() else 1
    return total


def normalize_deb(path):
    with open(path, "rb") as f:
        members = list(ar_members(f.read()))
    names = [header[:16].decode().strip().rstrip("/") for header, _ in members]
    data_at = next(i for i, n in enumerate(names) if n.startswith("data.tar"))
    control_at = next(i for i, n in enumerate(names) if n.startswith("control.tar"))
    with open_tar(names[data_at], members[data_at][1]) as data_tar:
        size = installed_size(data_tar)

    raw = io.BytesIO()
    with open_tar(names[control_at], members[control_at][1]) as old, \
            tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as new:
        for member in old.getmembers():
            body = old.extractfile(member).read() if member.isfile() else None
            if member.name.lstrip("./") == "control":
                text = re.sub(r"(?m)^Installed-Size: .*$", f"Installed-Size: {size}",
                              body.decode())
                body = text.encode()
                member.size = len(body)
            new.addfile(member, io.BytesIO(body) if body is not None else None)
    header, _ = members[control_at]
    members[control_at] = (header, compress(names[control_at], raw.getvalue()))
    with open(path, "wb") as f:
        f.write(b"!<arch>\n" + b"".join(ar_member(h, b) for h, b in members))


def main():
    for path in sys.argv[1:]:
        if path.endswith(".zip"):
            normalize_zip(path)
        elif path.endswith(".deb"):
            normalize_deb(path)


if __name__ == "__main__":
    main()

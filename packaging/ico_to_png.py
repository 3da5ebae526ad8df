#!/usr/bin/env python3
"""Write one image of a Windows .ico file as a PNG: ico_to_png.py INPUT.ico SIZE OUTPUT.png

Desktops on Linux take their icons as PNG files in the hicolor theme; the program's one icon
lives in the .ico, so the PNGs are drawn from it rather than kept as copies that could drift.
Standard library only, and the same input always gives the same bytes (no dates, no names).
"""
import struct
import sys
import zlib


def images(ico):
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    if reserved != 0 or kind != 1:
        raise SystemExit("not an icon file")
    for i in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        yield (width or 256), (height or 256), bits, ico[offset:offset + size]


def rgba_rows(image, size):
    """Rows top-down of RGBA bytes from a 32-bit DIB, whose own alpha is the transparency."""
    header_size, width, height2, _, bits = struct.unpack_from("<IiiHH", image, 0)
    if bits != 32 or width != size or height2 != 2 * size:
        raise SystemExit(f"unsupported {size}x{size} image: {bits} bits per pixel")
    stride = 4 * size
    pixels = image[header_size:header_size + stride * size]
    rows = []
    for y in reversed(range(size)):  # a DIB is stored bottom-up
        bgra = pixels[y * stride:(y + 1) * stride]
        row = bytearray(bgra)
        row[0::4], row[2::4] = bgra[2::4], bgra[0::4]
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    source, size, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(source, "rb") as f:
        ico = f.read()
    for width, height, _, image in images(ico):
        if width == height == size:
            data = image if image.startswith(b"\x89PNG") else png(size, rgba_rows(image, size))
            with open(target, "wb") as f:
                f.write(data)
            return
    raise SystemExit(f"{source} has no {size}x{size} image")


if __name__ == "__main__":
    main()

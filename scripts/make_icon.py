#!/usr/bin/env python3
"""Draw the trainer's program icon: 32x32 as a Windows .ico file, and larger sizes as PNG files.

Regenerate with:  python3 scripts/make_icon.py [output directory]
(default: app/res). Writes trainer.ico, the executable's icon resource, and trainer-N.png for
each size in PNG_SIZES: the Linux desktop's menus, docks and title bars take those on scaled
screens (the package installs them in the hicolor theme), where a 32x32 image blown up looks
blurred. trainer-window.ico holds the 32 and 48 pixel images the X11 build gives its window. Standard library only; the output is byte-for-byte
identical on every run, so the files can stay under version control.
"""
import os
import struct
import sys
import zlib

SIZE = 32  # the drawing's own grid: every coordinate below is in its pixels
PNG_SIZES = (48, 64, 128, 256)
WINDOW_SIZE = 48  # drawn into the X11 window's icon file beside the 32-pixel image
SS = 4  # supersamples per axis; gives smooth anti-aliased edges with real alpha

PINK, VIOLET, GREEN = (255, 80, 128), (88, 48, 224), (0, 255, 0)
WHITE, INK = (255, 255, 255), (24, 10, 48)

# Lightning bolt, clockwise, in pixel units.
BOLT = [(19.0, 3.5), (24.0, 3.5), (19.5, 12.5), (25.0, 12.5),
        (12.5, 28.5), (15.0, 17.5), (8.0, 17.5)]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def gradient(y):
    # Pink at the top, violet through the middle, a touch of green at the bottom.
    t = y / SIZE
    if t < 0.55:
        return mix(PINK, VIOLET, t / 0.55)
    return mix(VIOLET, GREEN, (t - 0.55) / 0.45 * 0.55)


def in_rrect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_poly(x, y, pts):
    inside = False
    for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def shifted(pts, dx, dy):
    return [(px + dx, py + dy) for px, py in pts]


BOLT_SHADOW = shifted(BOLT, 0.9, 1.1)


def sample(x, y):
    """Colour and alpha of one sub-pixel sample, painted back to front."""
    if not in_rrect(x, y, 0.5, 0.5, 31.5, 31.5, 7.0):
        return (0, 0, 0), 0.0
    base = gradient(y)
    col = mix(base, INK, 0.55)                      # dark rim so the cap reads on any background
    if in_rrect(x, y, 1.6, 1.6, 30.4, 30.4, 6.0):
        col = mix(base, INK, 0.25)                  # keycap skirt, slightly shaded
    if in_rrect(x, y, 3.5, 2.5, 28.5, 27.0, 4.5):
        col = mix(base, WHITE, 0.12)                # raised top face catches the light
    if in_poly(x, y, BOLT_SHADOW):
        col = mix(col, INK, 0.6)
    if in_poly(x, y, BOLT):
        col = WHITE
    return col, 1.0


def render(size=SIZE):
    """Return rows top-down of (r, g, b, a) byte tuples, the drawing scaled to size pixels."""
    rows = []
    n = SS * SS
    scale = SIZE / size
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c, a = sample((px + (sx + 0.5) / SS) * scale, (py + (sy + 0.5) / SS) * scale)
                    for i in range(3):
                        acc[i] += c[i] * a      # premultiplied, so edges don't darken
                    acc[3] += a
            a = acc[3] / n
            rgb = [round(acc[i] / acc[3]) if acc[3] else 0 for i in range(3)]
            row.append((*[min(255, max(0, v)) for v in rgb], round(a * 255)))
        rows.append(row)
    return rows


def bitmap_bytes(rows):
    """One image of an icon file: a 32-bit bitmap, bottom row first, then its 1-bit mask."""
    size = len(rows)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask = bytearray()
    stride = (size + 31) // 32 * 4  # mask rows are padded to whole DWORDs
    for row in reversed(rows):
        bits = 0
        for r, g, b, a in row:
            bits = (bits << 1) | (a == 0)
        mask += (bits << (stride * 8 - size)).to_bytes(stride, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + bytes(mask)


def ico_bytes(*images):
    """An icon file holding each image (rows of RGBA pixels) as an uncompressed bitmap."""
    bitmaps = [bitmap_bytes(rows) for rows in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for rows, bitmap in zip(images, bitmaps):
        out += struct.pack("<BBBBHHII", len(rows), len(rows), 0, 0, 1, 32, len(bitmap), offset)
        offset += len(bitmap)
    return out + b"".join(bitmaps)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(kind, row, prior):
    """One PNG scanline under filter `kind` (0-4), 4 bytes a pixel."""
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - 4] if i >= 4 else 0
        b = prior[i]
        c = prior[i - 4] if i >= 4 else 0
        out[i] = (x - (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
    return bytes(out)


def png_bytes(rows):
    """An 8-bit RGBA PNG. Each line takes the filter whose bytes are smallest as signed values,
    the usual rule of thumb: the gradient compresses to a fraction of its unfiltered size, and
    the X11 program carries these files inside it."""
    size = len(rows)
    raw = bytearray()
    prior = bytes(4 * size)
    for row in rows:
        line = bytes(v for pixel in row for v in pixel)
        candidates = [filtered(kind, line, prior) for kind in range(5)]
        cost = [sum(v if v < 128 else 256 - v for v in c) for c in candidates]
        kind = cost.index(min(cost))
        raw += bytes((kind,)) + candidates[kind]
        prior = line

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    print(f"wrote {path} ({len(data)} bytes)")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "app", "res")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "trainer.ico"), ico_bytes(render()))
    # The sizes the X11 program gives its window, what title bars and task switchers draw: as
    # bitmaps, so it reads them at start-up without a PNG decoder.
    write(os.path.join(out, "trainer-window.ico"), ico_bytes(render(), render(WINDOW_SIZE)))
    for size in PNG_SIZES:
        write(os.path.join(out, f"trainer-{size}.png"), png_bytes(render(size)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draw the trainer's 32x32 program icon and write it as a Windows .ico file.

Regenerate with:  python3 scripts/make_icon.py [output.ico]
(default output: app/res/trainer.ico). Standard library only; the output is
byte-for-byte identical on every run, so the .ico can stay under version control.
"""
import os
import struct
import sys

SIZE = 32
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


def render():
    """Return rows top-down of (r, g, b, a) byte tuples."""
    rows = []
    n = SS * SS
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c, a = sample(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    for i in range(3):
                        acc[i] += c[i] * a      # premultiplied, so edges don't darken
                    acc[3] += a
            a = acc[3] / n
            rgb = [round(acc[i] / acc[3]) if acc[3] else 0 for i in range(3)]
            row.append((*[min(255, max(0, v)) for v in rgb], round(a * 255)))
        rows.append(row)
    return rows


def ico_bytes(rows):
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask = bytearray()
    for row in reversed(rows):
        bits = 0
        for r, g, b, a in row:
            bits = (bits << 1) | (a == 0)
        mask += bits.to_bytes(SIZE // 8, "big")  # 32 px = 4 bytes, already DWORD aligned
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + bytes(mask)
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return icondir + entry + image


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "app", "res", "trainer.ico")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    data = ico_bytes(render())
    with open(out, "wb") as f:
        f.write(data)
    print(f"wrote {out} ({len(data)} bytes)")


if __name__ == "__main__":
    main()

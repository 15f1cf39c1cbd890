#!/usr/bin/env python3
"""Draws the program's images and writes them as PNG files.

    tools/gen_images.py [--root DIR]

Writes, under DIR (default: the checkout this script lives in):
  desktop/assets/app.png          1024 x 1024, hard edges, three pixel values
  desktop/assets/tray.png         64 x 64, hard edges, two pixel values
  desktop/resources/icon-N.png    N = 256, 64, 48, 32, 16: the app design with smoothed edges
  desktop/resources/vesperlin.ico the five icon PNGs, largest first

The design: a rounded square in #1F3F73 filling the canvas, with a white disc in the middle whose
left half is solid and whose right half is a ring around a blue half-disc. The tray glyph is the
same half-filled circle in black on a transparent canvas.

Every PNG has exactly IHDR, one IDAT and IEND: 8-bit RGBA, not interlaced. The output depends
only on this script and zlib, so a test can regenerate it and compare bytes with the committed
files.
"""

import argparse
import os
import struct
import zlib

CLEAR = (0, 0, 0, 0)
BLUE = (0x1F, 0x3F, 0x73, 255)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)

# The application image, in its own pixels.
SIDE = 1024.0
CORNER = SIDE / 5  # radius of the square's rounded corners
DISC = 328.0  # the white disc
RING = 61.0  # width of the white ring on the right
INNER = DISC - RING  # the blue half-disc inside the ring

# The tray glyph, in its own pixels.
TRAY_SIDE = 64
TRAY_DISC = 21.0  # 42 across, 11 free pixels on each side
TRAY_OUTLINE = 3.0

ICON_SIZES = (256, 64, 48, 32, 16)
SUPERSAMPLE = 8  # samples per axis on a pixel that an edge crosses


def app_at(x, y):
    """The design's colour at point (x, y) of the 1024-pixel canvas."""
    nearest_x = min(max(x, CORNER), SIDE - CORNER)
    nearest_y = min(max(y, CORNER), SIDE - CORNER)
    if (x - nearest_x) ** 2 + (y - nearest_y) ** 2 > CORNER * CORNER:
        return CLEAR
    dx = x - SIDE / 2
    dy = y - SIDE / 2
    d2 = dx * dx + dy * dy
    if d2 >= DISC * DISC:
        return BLUE
    if dx < 0 or d2 >= INNER * INNER:
        return WHITE
    return BLUE


def tray_at(x, y):
    """The tray glyph's colour at point (x, y) of the 64-pixel canvas."""
    dx = x - TRAY_SIDE / 2
    dy = y - TRAY_SIDE / 2
    d2 = dx * dx + dy * dy
    if d2 >= TRAY_DISC * TRAY_DISC:
        return CLEAR
    if dx < 0:
        return BLACK
    hole = TRAY_DISC - TRAY_OUTLINE
    return BLACK if d2 >= hole * hole else CLEAR


def draw_hard(side, colour_at):
    """One sample at each pixel's centre: a pixel belongs to the shape its centre lies in."""
    return [[colour_at(px + 0.5, py + 0.5) for px in range(side)] for py in range(side)]


def edge_distance(x, y):
    """The distance from (x, y) to the nearest outline of the app design."""
    qx = abs(x - SIDE / 2) - (SIDE / 2 - CORNER)
    qy = abs(y - SIDE / 2) - (SIDE / 2 - CORNER)
    outside = (max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2) ** 0.5
    square = abs(outside + min(max(qx, qy), 0.0) - CORNER)
    dx = x - SIDE / 2
    d = (dx * dx + (y - SIDE / 2) ** 2) ** 0.5
    return min(square, abs(d - DISC), abs(d - INNER), abs(dx) if d < DISC + 1 else SIDE)


def draw_smooth(size):
    """The app design at `size` pixels, each pixel the average of its area.

    Pixels far from every outline take their centre's colour; the others average a grid of
    samples, with colour weighted by coverage so that a half-covered edge pixel keeps the
    shape's colour at half alpha.
    """
    scale = SIDE / size
    half_diagonal = scale * 0.7072
    n = SUPERSAMPLE
    offsets = [(i + 0.5) / n for i in range(n)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            cx = (px + 0.5) * scale
            cy = (py + 0.5) * scale
            if edge_distance(cx, cy) > half_diagonal:
                row.append(app_at(cx, cy))
                continue
            r = g = b = covered = 0
            for oy in offsets:
                for ox in offsets:
                    sr, sg, sb, sa = app_at((px + ox) * scale, (py + oy) * scale)
                    if sa:
                        r += sr
                        g += sg
                        b += sb
                        covered += 1
            if not covered:
                row.append(CLEAR)
                continue
            half = covered // 2
            row.append(((r + half) // covered, (g + half) // covered, (b + half) // covered,
                        (covered * 255 + n * n // 2) // (n * n)))
        rows.append(row)
    return rows


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def filter_rows(pixels):
    """Each row filtered with None, Sub or Up, whichever leaves the smallest sum of bytes.

    Small signed residues compress better than raw colours, so the usual heuristic counts each
    byte as its distance from zero.
    """
    out = bytearray()
    previous = None
    for row in pixels:
        raw = bytes(channel for pixel in row for channel in pixel)
        sub = bytes(raw[:4]) + bytes((raw[i] - raw[i - 4]) & 0xFF for i in range(4, len(raw)))
        candidates = [(0, raw), (1, sub)]
        if previous is not None:
            candidates.append((2, bytes((a - b) & 0xFF for a, b in zip(raw, previous))))
        cost = lambda line: sum(v if v < 128 else 256 - v for v in line)
        kind, line = min(candidates, key=lambda c: (cost(c[1]), c[0]))
        out.append(kind)
        out += line
        previous = raw
    return bytes(out)


def encode_png(pixels):
    height = len(pixels)
    width = len(pixels[0])
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(filter_rows(pixels), 9)) + png_chunk(b"IEND", b""))


def encode_ico(images):
    """An icon file of PNG entries; `images` is a list of (size, png bytes)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, data in images:
        stored = 0 if size == 256 else size  # 0 means 256 in a one-byte field
        entries += struct.pack("<BBBBHHII", stored, stored, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + entries + b"".join(data for _, data in images)


def outputs():
    """Every file this script makes, as (path under the root, bytes)."""
    icons = [(size, encode_png(draw_smooth(size))) for size in ICON_SIZES]
    files = [
        ("desktop/assets/app.png", encode_png(draw_hard(int(SIDE), app_at))),
        ("desktop/assets/tray.png", encode_png(draw_hard(TRAY_SIDE, tray_at))),
    ]
    files += [(f"desktop/resources/icon-{size}.png", data) for size, data in icons]
    files.append(("desktop/resources/vesperlin.ico", encode_ico(icons)))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="folder that receives desktop/assets and desktop/resources")
    args = parser.parse_args()
    for path, data in outputs():
        target = os.path.join(args.root, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the application icon (a small grid of hex byte cells with one highlighted cell) and writes
it as one .ico holding 16, 32, 48 and 256 pixel images: BMP entries for the small sizes, PNG for 256.

    python3 tools/make_icon.py src/app/Zantor.ico
"""
import struct
import sys
import zlib

BACKGROUND = (0x1F, 0x3B, 0x5C)
OFFSET_COLUMN = (0x9A, 0xA8, 0xB8)
CELL = (0x7F, 0xB8, 0xF0)
HIGHLIGHT = (0xFF, 0xC2, 0x3D)
SUPERSAMPLE = 4


def inside_rounded(x, y, left, top, right, bottom, radius):
    if x < left or x >= right or y < top or y >= bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def shapes(size):
    """Shapes in unit coordinates (0..1), painted in order; later shapes cover earlier ones."""
    result = [((0.03, 0.03, 0.97, 0.97, 0.18), BACKGROUND)]
    rows, cols = 3, 3
    left, top, right, bottom = 0.36, 0.20, 0.86, 0.80
    gap = 0.06 if size >= 32 else 0.08
    cell_w = (right - left - gap * (cols - 1)) / cols
    cell_h = (bottom - top - gap * (rows - 1)) / rows
    for r in range(rows):
        y0 = top + r * (cell_h + gap)
        # The offset column: one narrow bar per row.
        result.append(((0.14, y0, 0.28, y0 + cell_h, 0.02), OFFSET_COLUMN))
        for c in range(cols):
            x0 = left + c * (cell_w + gap)
            colour = HIGHLIGHT if (r, c) == (1, 1) else CELL
            result.append(((x0, y0, x0 + cell_w, y0 + cell_h, 0.03), colour))
    return result


def render(size):
    """Returns rows of RGBA tuples, top row first."""
    shape_list = shapes(size)
    n = size * SUPERSAMPLE
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px * SUPERSAMPLE + sx + 0.5) / n
                    y = (py * SUPERSAMPLE + sy + 0.5) / n
                    colour = None
                    for (l, t, r, b, rad), c in shape_list:
                        if inside_rounded(x, y, l, t, r, b, rad):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            samples = SUPERSAMPLE * SUPERSAMPLE
            alpha = acc[3] // samples
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                covered = acc[3] // 255
                row.append((acc[0] // covered, acc[1] // covered, acc[2] // covered, alpha))
        pixels.append(row)
    return pixels


def png_bytes(pixels):
    size = len(pixels)
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp_bytes(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(pixels) for p in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "Zantor.ico"
    images = []
    for size in (16, 32, 48, 256):
        pixels = render(size)
        images.append((size, png_bytes(pixels) if size == 256 else bmp_bytes(pixels)))
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, blob in images:
        dim = 0 if size == 256 else size
        data += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    data += b"".join(blob for _, blob in images)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

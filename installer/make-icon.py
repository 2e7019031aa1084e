#!/usr/bin/env python3
"""Writes tessarin.ico, the program's and the installer's icon.

The picture is the one of resources/icons/tessarin.svg: a rounded blue tile with
three rising bars. It is drawn here at each size a Windows icon carries, with
4x4 supersampling for the rounded corners, and stored as 32-bit images with an
alpha channel.
"""
import struct
import sys

SIZES = (16, 24, 32, 48, 64, 256)
# In the 64-unit square of the SVG: (x, y, width, height, corner radius, RGB).
SHAPES = (
    (4, 4, 56, 56, 10, (0x2F, 0x6F, 0xB3)),
    (14, 34, 8, 18, 0, (0xFF, 0xFF, 0xFF)),
    (28, 24, 8, 28, 0, (0xFF, 0xFF, 0xFF)),
    (42, 14, 8, 38, 0, (0xF2, 0xC1, 0x4E)),
)
SAMPLES = 4


def inside(shape, px, py):
    x, y, w, h, r, _ = shape
    if not (x <= px < x + w and y <= py < y + h):
        return False
    # Distance to the nearest corner centre decides inside the rounded corners.
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def render(size):
    """Rows of BGRA pixels, top row first."""
    rows = []
    scale = 64.0 / size
    for row in range(size):
        pixels = bytearray()
        for col in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = (col + (sx + 0.5) / SAMPLES) * scale
                    py = (row + (sy + 0.5) / SAMPLES) * scale
                    colour = None
                    for shape in SHAPES:
                        if inside(shape, px, py):
                            colour = shape[5]
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = acc[3]
            if n:
                r, g, b = (round(c / n) for c in acc[:3])
                pixels += bytes((b, g, r, round(255 * n / SAMPLES**2)))
            else:
                pixels += bytes(4)
        rows.append(bytes(pixels))
    return rows


def dib(size):
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(reversed(rows))  # bottom-up
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # the alpha channel decides
    return header + xor + mask


def main(path):
    images = [dib(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tessarin.ico")

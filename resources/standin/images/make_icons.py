#!/usr/bin/env python3
"""Draws the plain round icons of the task and welfare samples (PNG, since the client decodes PNG and
JPEG only): a coloured disc with a white ring. Run from this folder."""
import struct
import zlib

SIZE = 106


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def icon(path, colour):
    c = (SIZE - 1) / 2
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= 52:
                rgb = (255, 255, 255) if 22 <= d <= 28 else colour
                row += [*rgb, 255]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    png(path, rows)


for name, colour in {"task_newbie": (230, 126, 34), "task_invest": (191, 46, 46), "task_invite": (52, 152, 219),
                     "welfare_coffee": (121, 85, 72), "welfare_movie": (142, 68, 173)}.items():
    icon(name + ".png", colour)

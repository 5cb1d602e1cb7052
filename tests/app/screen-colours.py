#!/usr/bin/python3
# Watches a band of a window on the display for a colour, as fast as the display can be read.
#   screen-colours.py X Y WIDTH TOP BOTTOM R G B
# X Y WIDTH: the window's place on the display and its width; TOP BOTTOM: the band, in the window's rows.
# Prints "sampling" once it has read the band once, then reads it again and again until a line comes on
# its standard input (or two minutes have passed), and prints "samples N coloured M": M of the N readings
# had the colour over most of the band (four in five of a grid of points across it).
import select
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

x, y, width, top, bottom, r, g, b = (int(v) for v in sys.argv[1:9])
root = Gdk.get_default_root_window()
height = bottom - top


def coloured():
    shown = Gdk.pixbuf_get_from_window(root, x, y + top, width, height)
    pixels, stride, channels = shown.get_pixels(), shown.get_rowstride(), shown.get_n_channels()
    points = hits = 0
    for row in range(height // 20, height, max(1, height // 10)):
        for column in range(width // 20, width, max(1, width // 10)):
            at = row * stride + column * channels
            points += 1
            hits += max(abs(pixels[at] - r), abs(pixels[at + 1] - g), abs(pixels[at + 2] - b)) <= 8
    return hits * 5 >= points * 4


samples = found = 0
deadline = time.monotonic() + 120
first = True
while time.monotonic() < deadline:
    samples += 1
    found += coloured()
    if first:
        print("sampling", flush=True)
        first = False
    if select.select([sys.stdin], [], [], 0)[0]:
        break
print("samples", samples, "coloured", found, flush=True)

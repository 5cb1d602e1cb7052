#!/usr/bin/python3
# Compares what the display shows of a window with a picture of it.
#   shown-pixels.py X Y WIDTH HEIGHT PICTURE ROWS
# X Y WIDTH HEIGHT: the window's place on the display. PICTURE: a PNG of the window's content, its
# top-left corner at the window's. Compared are the first ROWS rows of both. Prints "differing N" (the
# pixels whose colour differs by more than a rounding's worth) and the box they lie in.
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf  # noqa: E402

x, y, width, height = (int(v) for v in sys.argv[1:5])
shown = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, width, height)
picture = GdkPixbuf.Pixbuf.new_from_file(sys.argv[5])
rows = min(int(sys.argv[6]), shown.get_height(), picture.get_height())
columns = min(shown.get_width(), picture.get_width())
a, b = shown.get_pixels(), picture.get_pixels()
sa, sb = shown.get_rowstride(), picture.get_rowstride()
na, nb = shown.get_n_channels(), picture.get_n_channels()
differing = 0
box = [columns, rows, -1, -1]
for row in range(rows):
    for column in range(columns):
        pa, pb = row * sa + column * na, row * sb + column * nb
        if max(abs(a[pa + i] - b[pb + i]) for i in range(3)) > 8:
            differing += 1
            box = [min(box[0], column), min(box[1], row), max(box[2], column), max(box[3], row)]
print("differing", differing, "box", *box)

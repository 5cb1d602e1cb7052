#!/usr/bin/python3
# X11's primary selection as another application sees it.
#   primary-selection.py read        prints the text the selection's owner gives ("none" for none)
#   primary-selection.py own TEXT    owns the selection with TEXT: prints "owned", then answers for it
#                                    until a line comes on its standard input (or two minutes pass)
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

primary = Gtk.Clipboard.get(Gdk.SELECTION_PRIMARY)
if sys.argv[1] == "read":
    text = primary.wait_for_text()
    print("text " + text if text is not None else "none", flush=True)
    sys.exit(0)

primary.set_text(sys.argv[2], -1)
primary.store()
print("owned", flush=True)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                  lambda *args: Gtk.main_quit())
GLib.timeout_add_seconds(120, Gtk.main_quit)
Gtk.main()

#!/usr/bin/python3
"""A small window that a file can be dragged from, as from a file manager: it offers URI as
text/uri-list to whatever it is dropped on.
    drag_source.py X Y URI
Shows a 100 x 100 window at X, Y, prints "ready" once it is on screen, then one line per drag:
"dropped" when the drop target took it, "failed RESULT" when it did not. Runs until killed."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    x, y, uri = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    window = Gtk.Window(title="drag source")
    window.set_decorated(False)
    window.set_default_size(100, 100)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    window.add(box)
    targets = [Gtk.TargetEntry.new("text/uri-list", 0, 0)]
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, targets, Gdk.DragAction.COPY)

    def data_get(_widget, _context, selection, _info, _time):
        selection.set_uris([uri])

    def say(text):
        print(text, flush=True)

    box.connect("drag-data-get", data_get)
    box.connect("drag-failed", lambda _w, _c, result: say(f"failed {result.value_nick}") or False)
    box.connect("drag-end", lambda *_: say("ended"))
    window.connect("map-event", lambda *_: say("ready"))
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# Says when the display server moves, maps and unmaps the window that bears
# MARK, as X tells it: one line an event, "MICROSECONDS configure X Y",
# "MICROSECONDS map" or "MICROSECONDS unmap", the time on the monotonic clock
# (the driver's steady_clock), taken as soon as the event is read. It writes
# "ready" once it listens, and runs until it is ended.
#
# On i3 the window's frame is an X window of i3's own, a child of the root:
# i3 moves, maps and unmaps the frame. Xwayland's windows (sway) have no
# frame: the window itself is the root's child. Either way the root's
# SubstructureNotify reports it, at once: the recorder blocks on the X
# connection rather than polling it, so a stamp is late by the wake-up alone.
# Usage: frames.py MARK
import sys
import time

import i3ipc
from Xlib import X, display, error

mark = sys.argv[1]
node = next(n for n in i3ipc.Connection().get_tree().descendants() if mark in n.marks)
d = display.Display()
root = d.screen().root
window = d.create_resource_object("window", node.window)
parent = window.query_tree().parent
frame = window if parent.id == root.id else parent
root.change_attributes(event_mask=X.SubstructureNotifyMask)
d.sync()
print("ready", flush=True)
while True:
    try:
        e = d.next_event()
    except error.ConnectionClosedError:
        sys.exit(0)  # the display server has gone, at the end of a run
    us = time.monotonic_ns() // 1000
    if getattr(e, "window", None) is None or e.window.id != frame.id:
        continue
    if e.type == X.ConfigureNotify:
        print(us, "configure", e.x, e.y, flush=True)
    elif e.type == X.MapNotify:
        print(us, "map", flush=True)
    elif e.type == X.UnmapNotify:
        print(us, "unmap", flush=True)

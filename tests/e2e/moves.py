#!/usr/bin/python3
# Records where the windows that bear the given marks stand, as the display
# server has them, for SECONDS or until it is ended: one line per change,
# "MICROSECONDS MARK X Y WIDTH HEIGHT" (the window's frame, title bar
# included) or "MICROSECONDS MARK hidden", the time on the monotonic clock.
# It writes "ready" once it listens.
#
# On i3 each window's frame is an X window of i3's own, a child of the root:
# its ConfigureNotify says where the frame stands, and its UnmapNotify that
# it is hidden. A frame is known by the tree once its window bears a mark, so
# a window that a launch makes a drop-down is followed from its mark on.
# sway's tree is read again and again, a few times in each sixtieth of a
# second: its frames, and hidden windows in __i3_scratch.
# Usage: moves.py i3|sway SECONDS MARK...
import signal
import sys
import time

import i3ipc

on_sway, seconds, marks = sys.argv[1] == "sway", float(sys.argv[2]), sys.argv[3:]
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
end = time.monotonic() + seconds
ipc = i3ipc.Connection()


def stamp():
    return time.monotonic_ns() // 1000


def record_sway():
    last = {}
    print("ready", flush=True)
    while time.monotonic() < end:
        tree = ipc.get_tree()
        for node in tree.descendants():
            mark = next((m for m in marks if m in node.marks), None)
            if mark is None:
                continue
            workspace = node.workspace()
            if workspace is None or workspace.name == "__i3_scratch":
                now = "hidden"
            else:
                r, title = node.rect, node.deco_rect.height
                now = f"{r.x} {r.y - title} {r.width} {r.height + title}"
            if last.get(mark) != now:
                print(stamp(), mark, now, flush=True)
                last[mark] = now


def record_i3():
    from Xlib import X, display

    d = display.Display()
    d.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
    frames = {}  # a frame's X id -> the mark its window bears

    def mark_of(frame_id):
        if frame_id not in frames:
            for node in ipc.get_tree().descendants():
                mark = next((m for m in marks if m in node.marks), None)
                if mark is not None and node.window:
                    frames[d.create_resource_object("window", node.window).query_tree().parent.id] = mark
        return frames.get(frame_id)

    mark_of(None)
    d.sync()
    print("ready", flush=True)
    while time.monotonic() < end:
        while d.pending_events():
            e = d.next_event()
            if e.type not in (X.ConfigureNotify, X.UnmapNotify):
                continue
            mark = mark_of(e.window.id)
            if mark is None:
                continue
            if e.type == X.ConfigureNotify:
                print(stamp(), mark, e.x, e.y, e.width, e.height, flush=True)
            else:
                print(stamp(), mark, "hidden", flush=True)
        time.sleep(0.0002)


record_sway() if on_sway else record_i3()

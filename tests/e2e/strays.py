#!/usr/bin/python3
# A program that sizes its own window late, as some do once they have read
# their settings: it maps a window of the class given, and DELAY seconds
# after the window is mapped asks for WIDTHxHEIGHT at 0,0 of its own accord,
# then creates the file DONE. It stays up until it is killed.
# Usage: strays.py CLASS DELAY WIDTH HEIGHT DONE
import sys
import time

from Xlib import X, display

wm_class, delay, width, height, done = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
d = display.Display()
screen = d.screen()
w = screen.root.create_window(0, 0, 300, 200, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                              background_pixel=screen.white_pixel, event_mask=X.StructureNotifyMask)
w.set_wm_class(wm_class.lower(), wm_class)
w.set_wm_name(wm_class)
w.map()
d.flush()
while d.next_event().type != X.MapNotify:
    pass
time.sleep(delay)
w.configure(x=0, y=0, width=width, height=height)
d.sync()
open(done, "w").close()
while True:
    d.next_event()

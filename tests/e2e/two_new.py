#!/usr/bin/python3
# A program whose windows make i3 send two "new" window events in a row: it
# maps a window of class "First" and, after a pause, one of class "Quiet"
# that asks not to be focused (_NET_WM_USER_TIME 0, so no "focus" event
# follows its "new") together with one of the class given as the argument.
# It stays up until it is killed.
import sys
import time

from Xlib import X, Xatom, display

d = display.Display()
screen = d.screen()


def window(wm_class, quiet=False):
    w = screen.root.create_window(0, 0, 300, 200, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                                  background_pixel=screen.white_pixel)
    w.set_wm_class(wm_class.lower(), wm_class)
    w.set_wm_name(wm_class)
    if quiet:
        w.change_property(d.intern_atom("_NET_WM_USER_TIME"), Xatom.CARDINAL, 32, [0])
    return w


window("First").map()
d.flush()
time.sleep(0.5)
quiet, own = window("Quiet", quiet=True), window(sys.argv[1])
quiet.map()
own.map()
d.flush()
while True:
    d.next_event()

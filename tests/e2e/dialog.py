#!/usr/bin/python3
# A dialog for the end-to-end tests: a small window transient for the X
# window given as the argument (decimal), as a program's dialog is for its
# main window. It stays up until it is killed.
import sys

from Xlib import X, display

d = display.Display()
screen = d.screen()
owner = d.create_resource_object("window", int(sys.argv[1]))
w = screen.root.create_window(0, 0, 200, 100, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                              background_pixel=screen.white_pixel)
w.set_wm_class("dialog", "Dialog")
w.set_wm_name("dialog")
w.set_wm_transient_for(owner)
w.map()
d.flush()
while True:
    d.next_event()

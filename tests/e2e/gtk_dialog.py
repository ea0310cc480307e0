#!/usr/bin/python3
# A GTK program for the end-to-end tests on sway: its main window, and a
# second later a dialog transient for it, as a program's own dialog is. On
# Wayland sway's tree names no owner of the dialog. It runs until it is
# killed.
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

GLib.set_prgname("gtkdialog")
main = Gtk.Window(title="main")
main.show_all()


def dialog():
    d = Gtk.Window(title="dialog")
    d.set_transient_for(main)
    d.set_default_size(200, 100)
    d.show_all()
    return False


GLib.timeout_add(1000, dialog)
Gtk.main()

#!/usr/bin/python3
"""What a screen reader reads of a program's windows, through the desktop's accessibility bus
(AT-SPI), as Orca finds it: an object's role, its name, the labels it is labelled by, its text
and its states.

  screen_reader.py window TITLE    every object of the window TITLE that shows, depth first
  screen_reader.py focus [START]   the object that has the keyboard focus (once its line starts
                                   with START, when given)
  screen_reader.py locale TITLE    the language the window TITLE says it speaks (what a reader
                                   picks its voice by)

Each object is one line: role|name|labelled by|text|states (states: focused, checked, disabled;
a window's objects are listed without the focus, which `focus` reports).
Waits for the window or the focus as a reader does, on the bus's events (a window created or
activated, the focus moved, children added), looking again at each event and a few times a
second; exit status 2 when it has not come after KVL_READER_LIMIT seconds (default 120).
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

LIMIT = float(os.environ.get("KVL_READER_LIMIT", "120"))
# What makes a reader look again.
EVENTS = ("window:create", "window:activate", "object:state-changed:focused",
          "object:state-changed:showing", "object:children-changed")


def states(obj):
    state_set = obj.get_state_set()
    found = []
    if state_set.contains(Atspi.StateType.FOCUSED):
        found.append("focused")
    if state_set.contains(Atspi.StateType.CHECKED):
        found.append("checked")
    if not state_set.contains(Atspi.StateType.ENABLED):
        found.append("disabled")
    return ",".join(found)


def labelled_by(obj):
    names = []
    for relation in obj.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                names.append(relation.get_target(i).get_name() or "")
    return ",".join(names)


def text_of(obj):
    if "Text" not in (obj.get_interfaces() or []):
        return ""
    count = Atspi.Text.get_character_count(obj)
    return Atspi.Text.get_text(obj, 0, count) or ""


def line(obj, with_focus=True):
    found = states(obj)
    if not with_focus:
        found = ",".join(s for s in found.split(",") if s and s != "focused")
    fields = [obj.get_role_name() or "", obj.get_name() or "", labelled_by(obj), text_of(obj),
              found]
    # One object, one line: the line ends of a text are written as \n.
    return "|".join(f.replace("\\", "\\\\").replace("\n", "\\n") for f in fields)


def windows():
    desktop = Atspi.get_desktop(0)
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        if app is None:
            continue
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            if window is not None:
                yield window


def application_locale(window):
    """The language of messages that the window's application reports on the accessibility bus
    (org.a11y.atspi.Application.GetLocale), which a reader takes when an object names none."""
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1,
                                None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    lc_messages = 5
    reply = bus.call_sync(window.get_application().app.bus_name, "/org/a11y/atspi/accessible/root",
                          "org.a11y.atspi.Application", "GetLocale",
                          GLib.Variant("(u)", (lc_messages,)), GLib.VariantType("(s)"),
                          Gio.DBusCallFlags.NONE, -1, None)
    return window.get_object_locale() or reply.unpack()[0]


def walk(obj, out):
    if obj is None:
        return
    state_set = obj.get_state_set()
    if not state_set.contains(Atspi.StateType.SHOWING):
        return
    # What says something: a name or a text; and every control that takes the focus, so that an
    # unnamed one shows. Containers without a name say nothing of their own.
    if obj.get_name() or text_of(obj) or state_set.contains(Atspi.StateType.FOCUSABLE):
        out.append(line(obj, with_focus=False))
    for i in range(obj.get_child_count()):
        walk(obj.get_child_at_index(i), out)


def find_focus(obj):
    if obj is None:
        return None
    if obj.get_state_set().contains(Atspi.StateType.FOCUSED):
        return obj
    for i in range(obj.get_child_count()):
        found = find_focus(obj.get_child_at_index(i))
        if found is not None:
            return found
    return None


def until(what):
    """What `what` finds, once it finds something; None after LIMIT seconds. The bus's events run
    meanwhile: they are what keeps this reader's picture of the desktop current (a window that
    came after the first look is known from its event)."""
    deadline = time.monotonic() + LIMIT
    loop = GLib.MainLoop()
    found = []

    def look(*_):
        if loop.is_running() and not found:
            try:
                result = what()
            except GLib.Error:
                result = None
            if result is not None:
                found.append(result)
            if found or time.monotonic() > deadline:
                loop.quit()
        return True

    listener = Atspi.EventListener.new(look)
    for kind in EVENTS:
        listener.register(kind)
    GLib.timeout_add(250, look)
    GLib.idle_add(lambda: look() and False)
    loop.run()
    for kind in EVENTS:
        listener.deregister(kind)
    return found[0] if found else None


def main(argv):
    if len(argv) >= 3 and argv[1] in ("window", "locale"):
        title = argv[2]

        def window():
            for w in windows():
                if w.get_name() == title:
                    return w
            return None

        found = until(window)
        if found is None:
            print("no window named %r on the accessibility bus" % title, file=sys.stderr)
            return 2
        if argv[1] == "locale":
            print(application_locale(found))
            return 0
        out = []
        walk(found, out)
        print("\n".join(out))
        return 0
    if len(argv) in (2, 3) and argv[1] == "focus":
        start = argv[2] if len(argv) == 3 else ""
        last = []

        def focus():
            for w in windows():
                if w.get_state_set().contains(Atspi.StateType.ACTIVE):
                    found = find_focus(w)
                    if found is not None:
                        last[:] = [line(found)]
                        return found if last[0].startswith(start) else None
            return None

        found = until(focus)
        if found is None:
            print("no object that starts %r has the focus%s" % (
                start, " (it is on %s)" % last[0] if last else ""), file=sys.stderr)
            # What has the focus, for the test's message.
            if last:
                print(last[0])
            return 2
        print(line(found))
        return 0
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

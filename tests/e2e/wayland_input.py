#!/usr/bin/python3
"""A person at the keyboard of GNOME's compositor (mutter), through its session bus: key presses
by their physical position, and what the desktop's accessibility bus says is the active window.

  wayland_input.py wait-bus        waits until mutter's remote desktop is on the bus
  wayland_input.py serve ANSWERS   reads commands from standard input, one a line, and answers
                                   each with one line appended to the file ANSWERS: "ok", or
                                   "error: " and why:
      keys KEY...     presses KEYs in turn: names as xdotool gives them ("Tab", "Return",
                      "Down", "space", "a", "alt+n", "shift+Tab")
      type TEXT       types TEXT by the keys of the US English layout
      active TITLE    waits until the window TITLE is the active window

Keys go through org.gnome.Mutter.RemoteDesktop as evdev key codes, so the program reads the
positions it would read from a real keyboard. One remote desktop session serves every command:
the keys of a new session's first moments are lost (its virtual keyboard is still being set
up), so the session starts with a lone Shift, well before the program shows. The first answer,
"ok", says the session is up. Waits are bounded (20 seconds).
"""
import sys
import time

import dbus

LIMIT = 20.0
SERVICE = "org.gnome.Mutter.RemoteDesktop"

# evdev key codes (linux/input-event-codes.h) of the keys the tests press.
CODES = {
    "Escape": 1, "minus": 12, "BackSpace": 14, "Tab": 15, "Return": 28, "ctrl": 29,
    "shift": 42, "comma": 51, "period": 52, "slash": 53, "alt": 56, "space": 57,
    "F1": 59, "Home": 102, "Up": 103, "Left": 105, "Right": 106, "End": 107, "Down": 108,
}
for row, letters in ((16, "qwertyuiop"), (30, "asdfghjkl"), (44, "zxcvbnm")):
    for i, letter in enumerate(letters):
        CODES[letter] = row + i
for i, digit in enumerate("1234567890"):
    CODES[digit] = 2 + i


def key_of(char):
    """The key and whether Shift is held for one character of the US English layout."""
    if char == " ":
        return CODES["space"], False
    if char.isalpha() and char.lower() in CODES:
        return CODES[char.lower()], char.isupper()
    if char in CODES:
        return CODES[char], False
    shifted = {"!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
               "(": "9", ")": "0", "_": "minus", "<": "comma", ">": "period", "?": "slash"}
    named = {"-": "minus", ",": "comma", ".": "period", "/": "slash"}
    if char in shifted:
        return CODES[shifted[char]], True
    if char in named:
        return CODES[named[char]], False
    raise ValueError("no key for %r on the US English layout" % char)


class Keyboard:
    def __init__(self):
        bus = dbus.SessionBus()
        desktop = dbus.Interface(bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop"),
                                 "org.gnome.Mutter.RemoteDesktop")
        path = desktop.CreateSession()
        self.session = dbus.Interface(bus.get_object(SERVICE, path),
                                      "org.gnome.Mutter.RemoteDesktop.Session")
        self.session.Start()
        self.press(CODES["shift"])  # the new session's first key, which mutter drops

    def event(self, code, down):
        self.session.NotifyKeyboardKeycode(dbus.UInt32(code), dbus.Boolean(down))

    def press(self, code, modifiers=()):
        for modifier in modifiers:
            self.event(modifier, True)
        self.event(code, True)
        self.event(code, False)
        for modifier in reversed(modifiers):
            self.event(modifier, False)
        # A person's pace: each key is its own event for the program.
        time.sleep(0.03)

    def close(self):
        self.session.Stop()


def keys(keyboard, names):
    for name in names:
        parts = name.split("+")
        modifiers = [CODES[m] for m in parts[:-1]]
        keyboard.press(CODES[parts[-1]], modifiers)


def type_text(keyboard, text):
    for char in text:
        code, shifted = key_of(char)
        keyboard.press(code, [CODES["shift"]] if shifted else [])


def until(what):
    deadline = time.monotonic() + LIMIT
    while True:
        found = what()
        if found or time.monotonic() > deadline:
            return found
        time.sleep(0.1)


def active_window_name():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    desktop = Atspi.get_desktop(0)
    # Windows come and go between two looks: what was read before is not kept.
    desktop.clear_cache()
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        if app is None:
            continue
        app.clear_cache()
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            try:
                if window is not None and window.get_state_set().contains(Atspi.StateType.ACTIVE):
                    return window.get_name()
            except gi.repository.GLib.Error:
                pass
    return None


def bus_ready():
    try:
        dbus.SessionBus().get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop").Introspect(
            dbus_interface="org.freedesktop.DBus.Introspectable")
        return True
    except dbus.DBusException:
        return False


def serve(answers):
    def answer(text):
        with open(answers, "a") as out:
            out.write(text + "\n")

    try:
        keyboard = Keyboard()
    except dbus.DBusException as error:
        answer("error: remote desktop: %s" % error.get_dbus_message())
        return 1
    answer("ok")
    for line in sys.stdin:
        command, _, rest = line.rstrip("\n").partition(" ")
        try:
            if command == "keys":
                keys(keyboard, rest.split())
            elif command == "type":
                type_text(keyboard, rest)
            elif command == "active":
                if not until(lambda: active_window_name() == rest):
                    raise RuntimeError("the active window is %r, not %r"
                                       % (active_window_name(), rest))
            else:
                raise RuntimeError("unknown command %r" % command)
            answer("ok")
        except (RuntimeError, ValueError, KeyError, dbus.DBusException) as error:
            answer("error: %s" % error)
    keyboard.close()
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "wait-bus":
        if until(bus_ready):
            return 0
        print("mutter's remote desktop did not come on the bus", file=sys.stderr)
        return 2
    if len(argv) == 3 and argv[1] == "serve":
        return serve(argv[2])
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""A person at the keyboard and mouse of a Wayland compositor: key presses by their physical
position, clicks, and what the desktop's accessibility bus says is the active window.

  wayland_input.py wait-bus        waits until mutter's remote desktop is on the bus
  wayland_input.py serve ANSWERS [--wlroots SOCKET | --kwin SOCKET LOG]
                                   reads commands from standard input, one a line, and answers
                                   each with one line appended to the file ANSWERS: "ok" (and
                                   what was asked for), or "error: " and why:
      keys KEY...     presses KEYs in turn: names as xdotool gives them ("Tab", "Return",
                      "Down", "space", "a", "alt+n", "shift+Tab")
      type TEXT       types TEXT by the keys of the US English layout
      active TITLE    waits until the window TITLE is the active window; fails at once when
                      another window, not the active one when the wait began, has been active
                      for two seconds instead (a message box other than the one awaited)
      click TITLE     clicks the left button on a point of the window TITLE that no other
                      window covers (not on mutter)
      focus-moves     answers "ok" and the titles of the windows the compositor has given the
                      keyboard to, in order, each after a "|" (not on mutter)
      stacking        answers "ok" and the titles of the program's windows from the bottom
                      one to the top one, each after a "|" (not on mutter)
      title-bar TITLE answers "ok" and, each after a "|", the name of the title bar that the
                      accessibility bus shows in the window TITLE and the names of its buttons
      press TITLE|NAME  presses the button NAME of the title bar of the window TITLE through
                      the accessibility bus (its default action)

On mutter (the default), keys go through org.gnome.Mutter.RemoteDesktop as evdev key codes, so
the program reads the positions it would read from a real keyboard. One remote desktop session
serves every command: the keys of a new session's first moments are lost (its virtual keyboard
is still being set up), so the session starts with a lone Shift, well before the program shows.
On a wlroots compositor (sway, its Wayland socket SOCKET and its IPC socket in SWAYSOCK), they
go through a virtual keyboard and a virtual pointer; on KWin (SOCKET; LOG the file its output
goes to, with its scripts' debug lines) through its fake input, and a script of KWin's tells
the windows' places and where the keyboard goes. The first answer, "ok", says the devices are
up. Waits are bounded (20 seconds).
"""
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

import dbus

import wayland_wire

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

    def click(self, title):
        raise RuntimeError("no pointer on mutter's remote desktop without a screen cast")

    def focus_moves(self):
        raise RuntimeError("mutter's own log tells its focus moves")

    def stacking(self):
        raise RuntimeError("mutter tells no stacking order")


def uncovered_point(rects, title):
    """A point inside the window `title` that no other window covers, rects being title ->
    (x, y, width, height) in the screen's coordinates."""
    if title not in rects:
        raise RuntimeError("no window %r among %r" % (title, sorted(rects)))
    x, y, width, height = rects[title]
    inset = 8
    candidates = [(x + inset, y + height - inset), (x + width - inset, y + height - inset),
                  (x + inset, y + inset), (x + width - inset, y + inset),
                  (x + width // 2, y + height - inset), (x + inset, y + height // 2)]
    for px, py in candidates:
        if not any(ox <= px < ox + ow and oy <= py < oy + oh
                   for other, (ox, oy, ow, oh) in rects.items() if other != title):
            return px, py
    raise RuntimeError("every point of %r is covered: %r" % (title, rects))


class DeviceKeyboard:
    """Presses for the devices of wayland_wire, which take each key going down and up."""

    def press(self, code, modifiers=()):
        for modifier in modifiers:
            self.devices.key(modifier, True)
        self.devices.key(code, True)
        self.devices.key(code, False)
        for modifier in reversed(modifiers):
            self.devices.key(modifier, False)
        time.sleep(0.03)

    def close(self):
        pass


class Sway(DeviceKeyboard):
    def __init__(self, socket_path):
        self.devices = wayland_wire.WlrootsDevices(socket_path)
        self.moves = []
        # Where sway puts the keyboard, as its IPC tells it.
        self.events = subprocess.Popen(["swaymsg", "-t", "subscribe", "-m", '["window"]'],
                                       stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self.follow, daemon=True).start()

    def follow(self):
        for line in self.events.stdout:
            try:
                event = json.loads(line)
            except ValueError:
                continue
            if event.get("change") == "focus":
                self.moves.append(event.get("container", {}).get("name") or "")

    def windows(self):
        tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], check=True,
                                         capture_output=True, text=True).stdout)
        rects, output = {}, None
        def walk(node):
            nonlocal output
            if node.get("type") == "output":
                output = node["rect"]
            if node.get("pid") and node.get("name"):
                r, w = node["rect"], node["window_rect"]
                rects[node["name"]] = (r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(tree)
        return rects, output

    def click(self, title):
        rects, output = self.windows()
        x, y = uncovered_point(rects, title)
        self.devices.click(x, y, output["x"] + output["width"], output["y"] + output["height"])

    def focus_moves(self):
        return list(self.moves)

    def stacking(self):
        # Floating windows (dialogs, fixed-size windows) are drawn in the tree's order, the last
        # on top; a window that takes the focus goes to the end.
        return list(self.windows()[0])

    def close(self):
        self.events.terminate()


class KWin(DeviceKeyboard):
    # Lines of KWin's scripts in its output: "js: " and what the script printed.
    FOCUS = "KVLFOCUS "
    WINDOW = "KVLWINDOW "
    STACK = "KVLSTACK "

    def __init__(self, socket_path, log):
        self.devices = wayland_wire.KWinDevices(socket_path)
        self.log = log
        self.scripts = 0
        self.run_script("workspace.clientActivated.connect(function (c) { "
                        "print('%s' + (c ? c.caption : '')); });" % self.FOCUS, keep=True)

    def run_script(self, text, keep=False):
        bus = dbus.SessionBus()
        scripting = dbus.Interface(bus.get_object("org.kde.KWin", "/Scripting"),
                                   "org.kde.kwin.Scripting")
        self.scripts += 1
        name = "kvl%d" % self.scripts
        with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False) as script:
            script.write(text)
        try:
            scripting.loadScript(script.name, name, signature="ss")
            scripting.start()
            if not keep:
                time.sleep(0.2)
                scripting.unloadScript(name)
        finally:
            if not keep:
                os.unlink(script.name)

    def printed(self, mark):
        with open(self.log, errors="replace") as log:
            return [line.split(mark, 1)[1].rstrip("\n") for line in log if mark in line]

    def click(self, title):
        before = len(self.printed(self.WINDOW))
        self.run_script("workspace.clientList().forEach(function (c) { print('%s' + "
                        "JSON.stringify([c.caption, c.frameGeometry.x, c.frameGeometry.y, "
                        "c.frameGeometry.width, c.frameGeometry.height])); });" % self.WINDOW)
        lines = until(lambda: self.printed(self.WINDOW)[before:])
        rects = {}
        for line in lines or []:
            caption, x, y, width, height = json.loads(line)
            rects[caption] = (int(x), int(y), int(width), int(height))
        x, y = uncovered_point(rects, title)
        self.devices.click(x, y, 0, 0)

    def focus_moves(self):
        return self.printed(self.FOCUS)

    def stacking(self):
        before = len(self.printed(self.STACK))
        # Each window knows its place in the stack (0 the bottom one).
        self.run_script("print('%s' + JSON.stringify(workspace.clientList().map("
                        "function (c) { return [c.stackingOrder, c.caption]; })));" % self.STACK)
        lines = until(lambda: self.printed(self.STACK)[before:])
        if not lines:
            raise RuntimeError("KWin's script told no stacking order")
        return [title for _, title in sorted(json.loads(lines[0])) if title]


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


def until_active(title):
    before = active_window_name()
    other, since = None, None
    deadline = time.monotonic() + LIMIT
    while True:
        name = active_window_name()
        if name == title:
            return
        now = time.monotonic()
        if name is not None and name != before:
            if name != other:
                other, since = name, now
            elif now - since >= 2:
                raise RuntimeError("the window %r is active instead of %r" % (name, title))
        else:
            other = None
        if now > deadline:
            raise RuntimeError("the active window is %r, not %r" % (name, title))
        time.sleep(0.1)


def top_level_windows():
    """Every application's windows on the accessibility bus, read afresh: windows come and go
    between two looks, so what was read before is not kept."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        if app is None:
            continue
        app.clear_cache()
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            if window is not None:
                yield window


def active_window_name():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    for window in top_level_windows():
        try:
            if window.get_state_set().contains(Atspi.StateType.ACTIVE):
                return window.get_name()
        except gi.repository.GLib.Error:
            pass
    return None


def window_named(title):
    for window in top_level_windows():
        if window.get_name() == title:
            return window
    raise RuntimeError("no window %r on the accessibility bus" % title)


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def title_bar(title):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    window = window_named(title)
    parts = children(window)
    # The toolkit has no title bar role of the bus's to give: the title bar is the window's
    # first part, named by its caption, and its buttons are its boxes.
    for part in parts[:1]:
        if part.get_name() == title:
            return part, [box for box in children(part)
                          if box.get_role() == Atspi.Role.PUSH_BUTTON]
    raise RuntimeError("the window %r has no title bar; its parts: %s" % (
        title, ", ".join("%s %r" % (part.get_role_name(), part.get_name()) for part in parts)))


def on_the_bus(call):
    """What `call` reads of the accessibility bus; a failure of the bus as a RuntimeError."""
    try:
        return call()
    except RuntimeError:
        raise
    except Exception as error:  # the bus's own errors (GLib.Error) are of the bindings' making
        raise RuntimeError("accessibility bus: %s" % error)


def bus_ready():
    try:
        dbus.SessionBus().get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop").Introspect(
            dbus_interface="org.freedesktop.DBus.Introspectable")
        return True
    except dbus.DBusException:
        return False


def serve(answers, backend):
    def answer(text):
        with open(answers, "a") as out:
            out.write(text + "\n")

    try:
        if backend[:1] == ["--wlroots"] and len(backend) == 2:
            keyboard = Sway(backend[1])
        elif backend[:1] == ["--kwin"] and len(backend) == 3:
            keyboard = KWin(backend[1], backend[2])
        else:
            keyboard = Keyboard()
    except dbus.DBusException as error:
        answer("error: remote desktop: %s" % error.get_dbus_message())
        return 1
    except Exception as error:  # whatever stops the devices is the answer
        answer("error: input devices: %s" % error)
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
                until_active(rest)
            elif command == "click":
                keyboard.click(rest)
            elif command == "focus-moves":
                answer("ok" + "".join("|" + title for title in keyboard.focus_moves()))
                continue
            elif command == "title-bar":
                bar, boxes = on_the_bus(lambda: title_bar(rest))
                answer("ok|" + "|".join([bar.get_name()] + [box.get_name() for box in boxes]))
                continue
            elif command == "press":
                title, _, name = rest.rpartition("|")
                named = [box for box in on_the_bus(lambda: title_bar(title))[1]
                         if box.get_name() == name]
                if not named:
                    raise RuntimeError("the title bar of %r has no button %r" % (title, name))
                on_the_bus(lambda: named[0].do_action(0))
            elif command == "stacking":
                answer("ok" + "".join("|" + title for title in keyboard.stacking()))
                continue
            else:
                raise RuntimeError("unknown command %r" % command)
            answer("ok")
        except (RuntimeError, ValueError, KeyError, OSError, subprocess.SubprocessError,
                wayland_wire.WaylandError, dbus.DBusException) as error:
            answer("error: %s" % error)
    keyboard.close()
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "wait-bus":
        if until(bus_ready):
            return 0
        print("mutter's remote desktop did not come on the bus", file=sys.stderr)
        return 2
    if len(argv) >= 3 and argv[1] == "serve":
        return serve(argv[2], argv[3:])
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))

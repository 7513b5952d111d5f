"""A Wayland client that speaks the wire protocol itself, for the input devices a compositor lets a
client add: a wlroots compositor's (sway's) virtual keyboard and virtual pointer, and KWin's fake
input. Python has no Wayland library on Debian 12; the few requests these devices need are written
by hand here (the protocols' requests and events in the order of their XML files).
"""
import os
import socket
import struct
import time

# evdev button code of the left mouse button (linux/input-event-codes.h).
BTN_LEFT = 0x110

# The keyboard map a virtual keyboard hands the compositor: the US English layout, whose
# modifier bits are Shift 1, Control 4 and Alt (Mod1) 8. The compositor resolves the includes.
KEYMAP = """xkb_keymap {
    xkb_keycodes  { include "evdev+aliases(qwerty)" };
    xkb_types     { include "complete" };
    xkb_compat    { include "complete" };
    xkb_symbols   { include "pc+us+inet(evdev)" };
};
"""
MODIFIER_BITS = {42: 1, 29: 4, 56: 8}  # Shift_L, Control_L, Alt_L (evdev codes)


class WaylandError(RuntimeError):
    pass


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def _fixed(value):
    return struct.pack("<i", int(round(value * 256)))


class Connection:
    """One connection to a compositor: its globals, requests, and a round trip that reads events."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.globals = {}  # interface -> (name, version)
        self.registry = self.new_id()
        self.send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b"", fds=()):
        message = struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload
        if fds:
            self.sock.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                           struct.pack("<%di" % len(fds), *fds))])
        else:
            self.sock.sendall(message)

    def bind(self, interface, version):
        if interface not in self.globals:
            raise WaylandError("the compositor offers no %s" % interface)
        name, offered = self.globals[interface]
        new = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", name) + _string(interface) +
                  struct.pack("<II", min(version, offered), new))
        return new

    def roundtrip(self, limit=10.0):
        """Sends wl_display.sync and reads events until its callback is done."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        deadline = time.monotonic() + limit
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size, opcode = word >> 16, word & 0xffff
                if len(self.buffer) < size:
                    break
                body = self.buffer[8:size]
                self.buffer = self.buffer[size:]
                if obj == 1 and opcode == 0:  # wl_display.error
                    _, code, length = struct.unpack_from("<III", body)
                    raise WaylandError("protocol error %d: %s"
                                       % (code, body[12:12 + length - 1].decode()))
                if obj == self.registry and opcode == 0:  # wl_registry.global
                    name, length = struct.unpack_from("<II", body)
                    interface = body[8:8 + length - 1].decode()
                    (version,) = struct.unpack_from("<I", body, 8 + length + (-length % 4))
                    self.globals[interface] = (name, version)
                if obj == callback and opcode == 0:  # wl_callback.done
                    return
            if time.monotonic() > deadline:
                raise WaylandError("the compositor did not answer")
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            data = self.sock.recv(65536)
            if not data:
                raise WaylandError("the compositor closed the connection")
            self.buffer += data


def _millis():
    return int(time.monotonic() * 1000) & 0xffffffff


class WlrootsDevices:
    """A virtual keyboard and a virtual pointer on a wlroots compositor's seat."""

    def __init__(self, path):
        self.wire = Connection(path)
        seat = self.wire.bind("wl_seat", 1)
        keyboards = self.wire.bind("zwp_virtual_keyboard_manager_v1", 1)
        pointers = self.wire.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.keyboard = self.wire.new_id()
        self.wire.send(keyboards, 0, struct.pack("<II", seat, self.keyboard))
        keymap = KEYMAP.encode() + b"\0"
        fd = os.memfd_create("keymap")
        os.write(fd, keymap)
        self.wire.send(self.keyboard, 0, struct.pack("<II", 1, len(keymap)), fds=(fd,))
        os.close(fd)
        self.pointer = self.wire.new_id()
        self.wire.send(pointers, 0, struct.pack("<II", seat, self.pointer))
        self.modifiers = 0
        self.wire.roundtrip()

    def key(self, code, down):
        self.wire.send(self.keyboard, 1, struct.pack("<III", _millis(), code, 1 if down else 0))
        bit = MODIFIER_BITS.get(code, 0)
        if bit:
            self.modifiers = self.modifiers | bit if down else self.modifiers & ~bit
            self.wire.send(self.keyboard, 2, struct.pack("<IIII", self.modifiers, 0, 0, 0))
        self.wire.roundtrip()

    def click(self, x, y, width, height):
        self.wire.send(self.pointer, 1, struct.pack("<IIIII", _millis(), x, y, width, height))
        self.wire.send(self.pointer, 4, struct.pack("<I", _millis()))  # frame
        for state in (1, 0):
            self.wire.send(self.pointer, 2, struct.pack("<III", _millis(), BTN_LEFT, state))
            self.wire.send(self.pointer, 4, struct.pack("<I", _millis()))
            self.wire.roundtrip()


class KWinDevices:
    """KWin's fake input: keys by their evdev codes and a pointer in the screen's coordinates."""

    def __init__(self, path):
        self.wire = Connection(path)
        self.input = self.wire.bind("org_kde_kwin_fake_input", 4)
        self.wire.send(self.input, 0, _string("Markwise tests") + _string("a person's keys"))
        self.wire.roundtrip()

    def key(self, code, down):
        self.wire.send(self.input, 10, struct.pack("<II", code, 1 if down else 0))
        self.wire.roundtrip()

    def click(self, x, y, width, height):
        del width, height
        self.wire.send(self.input, 9, _fixed(x) + _fixed(y))
        for state in (1, 0):
            self.wire.send(self.input, 2, struct.pack("<II", BTN_LEFT, state))
            self.wire.roundtrip()

#!/usr/bin/python3
"""The screen, keyboard and pointer of a headless GNOME compositor (mutter), for the tests.

mutter has no X display to read and no input devices here: its screen is recorded through its
ScreenCast interface into a PipeWire stream, and keys and pointer motion go in through its
RemoteDesktop interface.
Both sessions live only as long as the D-Bus connection that made them, so this one process holds
them and answers requests, one a line on the FIFO named by the first argument:

    grab PATH LEFT TOP WIDTH HEIGHT   that area of the newest frame, as a binary PPM, to PATH
    keys PATH KEYSYM...               the keys pressed in order and released in reverse, then an
                                      empty PATH
    pointer DX DY                     the pointer moved by (DX, DY) pixels, not answered (mutter
                                      keeps it on the screen)

Each answer is written beside PATH and then renamed to it, so that PATH appears complete. Before
the first frame has come, a grab is not answered.
"""

import os
import sys

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

SCREEN_CAST = "org.gnome.Mutter.ScreenCast"
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
HIDDEN_CURSOR = 0  # the pointer is not drawn into the frames


def main():
    Gst.init(None)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(name, path, interface, method, args=None, reply=None):
        reply_type = GLib.VariantType(reply) if reply else None
        return bus.call_sync(name, path, interface, method, args, reply_type,
                             Gio.DBusCallFlags.NONE, -1, None)

    session = call(SCREEN_CAST, "/org/gnome/Mutter/ScreenCast", SCREEN_CAST, "CreateSession",
                   GLib.Variant("(a{sv})", ({},)), "(o)")[0]
    stream = call(SCREEN_CAST, session, SCREEN_CAST + ".Session", "RecordMonitor",
                  GLib.Variant("(sa{sv})",
                               ("", {"cursor-mode": GLib.Variant("u", HIDDEN_CURSOR)})),
                  "(o)")[0]
    state = {"sink": None, "pipeline": None, "sample": None}

    def stream_added(_connection, _sender, _path, _interface, _signal, parameters):
        # The newest frame only, as RGB bytes: the screen's own pixels, converted without loss.
        pipeline = Gst.parse_launch(
            "pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB ! "
            "appsink name=sink max-buffers=1 drop=true sync=false" % parameters[0])
        state["pipeline"] = pipeline
        state["sink"] = pipeline.get_by_name("sink")
        pipeline.set_state(Gst.State.PLAYING)

    bus.signal_subscribe(SCREEN_CAST, SCREEN_CAST + ".Stream", "PipeWireStreamAdded", stream,
                         None, Gio.DBusSignalFlags.NONE, stream_added)
    call(SCREEN_CAST, session, SCREEN_CAST + ".Session", "Start")
    keyboard = call(REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP,
                    "CreateSession", None, "(o)")[0]
    call(REMOTE_DESKTOP, keyboard, REMOTE_DESKTOP + ".Session", "Start")

    def newest():
        if state["sink"] is not None:
            sample = state["sink"].emit("try-pull-sample", 0)
            if sample is not None:
                state["sample"] = sample
        return state["sample"]

    def answer(path, data):
        with open(path + ".part", "wb") as out:
            out.write(data)
        os.rename(path + ".part", path)

    def grab(path, left, top, width, height):
        sample = newest()
        if sample is None:
            return
        caps = sample.get_caps().get_structure(0)
        frame_width = caps.get_value("width")
        frame_height = caps.get_value("height")
        if left < 0 or top < 0 or left + width > frame_width or top + height > frame_height:
            return
        buffer = sample.get_buffer()
        mapped, info = buffer.map(Gst.MapFlags.READ)
        if not mapped:
            return
        stride = len(info.data) // frame_height
        rows = [bytes(info.data[y * stride + left * 3:y * stride + (left + width) * 3])
                for y in range(top, top + height)]
        buffer.unmap(info)
        answer(path, b"P6\n%d %d\n255\n" % (width, height) + b"".join(rows))

    def press(path, keysyms):
        for down in (True, False):
            for keysym in keysyms if down else reversed(keysyms):
                call(REMOTE_DESKTOP, keyboard, REMOTE_DESKTOP + ".Session",
                     "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, down)))
        answer(path, b"")

    def move(dx, dy):
        # Not waited for: a hand moves a hundred times a second, and grabs must not queue behind it.
        bus.call(REMOTE_DESKTOP, keyboard, REMOTE_DESKTOP + ".Session", "NotifyPointerMotion",
                 GLib.Variant("(dd)", (dx, dy)), None, Gio.DBusCallFlags.NONE, -1, None, None)

    # The FIFO is kept open for writing too, so that it never reads as ended between requests.
    requests = os.open(sys.argv[1], os.O_RDWR)
    pending = [b""]

    def on_request(_channel, _condition):
        pending[0] += os.read(requests, 4096)
        *lines, pending[0] = pending[0].split(b"\n")
        # The moves that came together go in as one, where they meet no other request.
        moved = [0.0, 0.0]
        for line in lines:
            words = line.decode().split()
            if len(words) == 3 and words[0] == "pointer":
                moved = [moved[0] + float(words[1]), moved[1] + float(words[2])]
                continue
            if moved != [0.0, 0.0]:
                move(*moved)
                moved = [0.0, 0.0]
            if len(words) == 6 and words[0] == "grab":
                grab(words[1], *(int(word) for word in words[2:]))
            elif len(words) >= 2 and words[0] == "keys":
                press(words[1], [int(word, 16) for word in words[2:]])
        if moved != [0.0, 0.0]:
            move(*moved)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(requests), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN, on_request)

    GLib.MainLoop().run()


if __name__ == "__main__":
    main()

"""An X connection for the tests (python3-xlib): the windows as the X server's events describe them,
real input through XTest, geometry and frames, and the screen's pixels.

The connection selects structure, property and focus events on the root window and on every window
below it, and keeps from them which windows exist, their parents, which are mapped and which are
override-redirect (popups). Its file descriptor wakes the session's waits, so a wait for a window
to appear, go, take the focus or change a property returns as soon as the server says so.

    x = session.x()
    scene = x.wait_window(title)              # the one viewable window with this title
    x.geometry(scene)                         # Rect of its client area on the screen
    x.click(100, 200); x.key("Return")        # XTest, synchronised with the server
    popup = x.wait_popup(before)              # a new viewable override-redirect window
    x.grab(rect)                              # a Picture of the screen's pixels there
    x.close_window(scene)                     # WM_DELETE_WINDOW, as a frame's close box sends it
"""

from __future__ import annotations

import struct
import zlib
from array import array
from dataclasses import dataclass, field

from Xlib import X, XK, Xatom
from Xlib import display as xdisplay
from Xlib import error as xerror
from Xlib.ext import damage, xtest
from Xlib.protocol import display as xprotocol
from Xlib.protocol import event as xevent

from .session import Failure, fail
from .walkthrough import Rect

GONE = (xerror.BadWindow, xerror.BadDrawable, xerror.BadMatch, xerror.BadValue)


@dataclass
class Known:
    """What the events told of one window."""
    parent: int
    mapped: bool = False
    override: bool = False
    destroyed: bool = False


@dataclass
class Picture:
    """Pixels of the screen, 0xRRGGBB, row by row."""
    width: int
    height: int
    pixels: array = field(repr=False)

    def at(self, x: int, y: int) -> int:
        return self.pixels[y * self.width + x]

    def row(self, y: int) -> array:
        return self.pixels[y * self.width:(y + 1) * self.width]

    def colours(self) -> int:
        return len(set(self.pixels))

    def png(self) -> bytes:
        rows = b"".join(b"\0" + b"".join(struct.pack(">I", p)[1:] for p in self.row(y)) for y in range(self.height))

        def chunk(kind: bytes, data: bytes) -> bytes:
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def connect(name: str) -> xdisplay.Display:
    """A python-xlib connection with tables of its own: python-xlib keeps the extensions' event
    codes and request numbers in one table for every connection, and two servers number their
    extensions apart (a server of 8 bits a pixel has no Composite, and gives DAMAGE the number
    another gives Composite)."""
    xprotocol.Display.event_classes = xevent.event_class.copy()
    xprotocol.Display.extension_major_opcodes = {}
    display = xdisplay.Display(name)
    display.display.event_classes = xprotocol.Display.event_classes
    display.display.extension_major_opcodes = xprotocol.Display.extension_major_opcodes
    return display


class XConnection:
    EVENTS = X.SubstructureNotifyMask | X.StructureNotifyMask | X.PropertyChangeMask | X.FocusChangeMask

    def __init__(self, session, name: str):
        self.session = session
        self.name = name
        try:
            self.display = connect(name)
        except Exception as error:
            fail(f"cannot open the X display {name}: {error}")
        # Errors about windows that went while the driver asked about them are expected; others show.
        self.display.set_error_handler(self._error)
        self.screen = self.display.screen()
        self.root = self.screen.root
        self.known: dict[int, Known] = {}
        self.focus_changes = 0
        self.property_changes: dict[tuple[int, int], int] = {}
        if not self.display.has_extension("XTEST"):
            fail(f"the X server on {name} has no XTEST extension")
        # DAMAGE tells when a window is drawn on; a server without it leaves waits to look again.
        self.damage_event = None
        self.drawings: dict[int, int] = {}
        # The rectangles drawn on a watched window (in its own pixels) since a test asked, by
        # `note_drawn_areas`; only such windows keep them.
        self.drawn_areas: dict[int, list[Rect]] = {}
        if self.display.has_extension("DAMAGE"):
            self.display.damage_query_version()
            self.damage_event = self.display.extension_event.DamageNotify
        self._track(self.root.id, 0)
        self.display.sync()

    def fileno(self) -> int:
        return self.display.fileno()

    def disconnect(self):
        try:
            self.display.close()
        except Exception:
            pass

    def _error(self, error, request):
        if not isinstance(error, GONE):
            print(f"X error: {error}")

    # --- What the events say.

    def _track(self, window: int, parent: int):
        """Listens to a window and everything in it, and learns their state as it is now."""
        if window in self.known and not self.known[window].destroyed:
            return
        self.known[window] = Known(parent)
        resource = self.display.create_resource_object("window", window)
        try:
            resource.change_attributes(event_mask=self.EVENTS)
            attributes = resource.get_attributes()
            self.known[window].mapped = attributes.map_state != X.IsUnmapped
            self.known[window].override = bool(attributes.override_redirect)
            children = resource.query_tree().children
        except GONE:
            self.known[window].destroyed = True
            return
        for child in children:
            self._track(child.id, window)

    def take_in(self):
        """Takes in every event that has arrived (called by the session's waits)."""
        while self.display.pending_events():
            self._take(self.display.next_event())

    def _take(self, event):
        kind = event.type
        if self.damage_event is not None and kind == self.damage_event:
            self.drawings[event.drawable.id] = self.drawings.get(event.drawable.id, 0) + 1
            areas = self.drawn_areas.get(event.drawable.id)
            if areas is not None:
                areas.append(Rect(event.area.x, event.area.y, event.area.width, event.area.height))
            return
        if kind == X.CreateNotify:
            self._track(event.window.id, event.parent.id)
            self.known[event.window.id].override = bool(event.override)
            if event.override:  # a popup: its drawings are followed from before it is shown
                self.watch_drawing(event.window.id)
        elif kind == X.MapNotify:
            known = self.known.get(event.window.id)
            if known:
                known.mapped = True
                known.override = bool(event.override)
        elif kind == X.UnmapNotify:
            if event.window.id in self.known:
                self.known[event.window.id].mapped = False
        elif kind == X.DestroyNotify:
            if event.window.id in self.known:
                self.known[event.window.id].destroyed = True
                self.known[event.window.id].mapped = False
        elif kind == X.ReparentNotify:
            known = self.known.get(event.window.id)
            if known:
                known.parent = event.parent.id
            else:
                self._track(event.window.id, event.parent.id)
        elif kind in (X.FocusIn, X.FocusOut):
            self.focus_changes += 1
        elif kind == X.PropertyNotify:
            key = (event.window.id, event.atom)
            self.property_changes[key] = self.property_changes.get(key, 0) + 1

    def viewable(self, window: int) -> bool:
        while window != self.root.id:
            known = self.known.get(window)
            if not known or known.destroyed or not known.mapped:
                return False
            window = known.parent
        return True

    # --- Properties.

    def atom(self, name: str) -> int:
        return self.display.intern_atom(name)

    def resource(self, window: int):
        return self.display.create_resource_object("window", window)

    def property(self, window: int, name: str, kind: int = X.AnyPropertyType):
        """The property's value: a str for text, a list of numbers otherwise; None if unset."""
        try:
            reply = self.resource(window).get_full_property(self.atom(name), kind)
        except GONE:
            return None
        if reply is None:
            return None
        if reply.format == 8:
            return reply.value.decode("utf-8", "replace") if isinstance(reply.value, bytes) else str(reply.value)
        return list(reply.value)

    def title(self, window: int) -> str | None:
        name = self.property(window, "_NET_WM_NAME", self.atom("UTF8_STRING"))
        return name if name is not None else self.property(window, "WM_NAME")

    def wm_class(self, window: int) -> list[str] | None:
        value = self.property(window, "WM_CLASS", Xatom.STRING)
        return None if value is None else value.rstrip("\0").split("\0")

    def window_manager(self) -> int | None:
        """The window that a running window manager names on the root window (EWMH), or None."""
        value = self.property(self.root.id, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
        return value[0] if value else None

    def frame_extents(self, window: int) -> tuple[int, int, int, int] | None:
        """left, right, top, bottom of the window manager's frame around the window."""
        value = self.property(window, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(value) if value and len(value) == 4 else None

    def wm_state(self, window: int) -> list[str]:
        value = self.property(window, "_NET_WM_STATE", Xatom.ATOM) or []
        return [self.display.get_atom_name(atom) for atom in value]

    # --- Windows.

    def windows(self) -> list[int]:
        """The viewable windows of the X clients (each with a WM_CLASS), in the order they were made;
        the window manager's frames and its own windows left out."""
        manager = self.window_manager()
        mask = self.display.display.info.resource_id_mask
        return [w for w, known in self.known.items()
                if w != self.root.id and self.viewable(w) and self.wm_class(w) is not None
                and (manager is None or w & ~mask != manager & ~mask)]

    def describe(self, windows: list[int] | None = None) -> str:
        """The windows as a person reads them, for failure messages."""
        shown = []
        for w in self.windows() if windows is None else windows:
            try:
                kind = "popup " if self.known[w].override else ""
                shown.append(f"{kind}0x{w:x} '{self.title(w)}' at {self.geometry(w)}")
            except Failure:
                shown.append(f"0x{w:x} (gone)")
        return "; ".join(shown) or "no window"

    def find(self, title: str | None = None, wm_class: str | None = None) -> list[int]:
        return [w for w in self.windows()
                if (title is None or self.title(w) == title)
                and (wm_class is None or wm_class in (self.wm_class(w) or []))]

    def wait_window(self, title: str, what: str | None = None) -> int:
        """The one viewable window with this exact title, once it is there."""
        def found():
            ids = self.find(title=title)
            if len(ids) > 1:
                fail(f"more than one window titled '{title}': {self.describe(ids)}")
            return ids[0] if ids else None
        return self.session.wait(what or f"a window titled '{title}'", found, seen=self.describe)

    def wait_gone(self, window: int, what: str | None = None):
        """Waits until the window is no longer viewable (unmapped or destroyed)."""
        self.session.wait(what or f"window 0x{window:x} ('{self.title(window)}') leaving the screen",
                          lambda: not self.viewable(window), alive=False, seen=self.describe)

    def focus(self) -> int:
        focus = self.display.get_input_focus().focus
        return focus.id if hasattr(focus, "id") else 0  # PointerRoot or None: no window

    def wait_focus(self, window: int, what: str | None = None):
        """Waits until the window holds the keyboard focus."""
        self.session.wait(what or f"window 0x{window:x} ('{self.title(window)}') taking the focus",
                          lambda: self.focus() == window,
                          seen=lambda: f"the focus is on 0x{self.focus():x}; windows: {self.describe()}")

    def active(self) -> int | None:
        """The window the window manager calls active (_NET_ACTIVE_WINDOW), if it says."""
        value = self.property(self.root.id, "_NET_ACTIVE_WINDOW", Xatom.WINDOW)
        return value[0] if value else None

    def wait_active(self, window: int, what: str | None = None):
        """Waits until the window manager has activated the window and it holds the keyboard."""
        self.session.wait(what or f"window 0x{window:x} ('{self.title(window)}') being activated",
                          lambda: self.active() == window and self.focus() == window,
                          seen=lambda: f"the active window is {self.active()}, the focus on 0x{self.focus():x}")

    def popups(self) -> list[int]:
        return [w for w in self.windows() if self.known[w].override]

    def wait_popup(self, before: list[int], what: str) -> int:
        """A new viewable override-redirect window: a popup, which no window manager frames."""
        def new():
            fresh = [w for w in self.popups() if w not in before]
            return fresh[0] if fresh else None
        return self.session.wait(what, new, seen=self.describe)

    def geometry(self, window: int) -> Rect:
        """The window's client area on the screen."""
        try:
            resource = self.resource(window)
            size = resource.get_geometry()
            place = self.root.translate_coords(resource, 0, 0)
        except GONE:
            fail(f"window 0x{window:x} is gone")
        return Rect(place.x, place.y, size.width, size.height)

    def stacking(self) -> list[int]:
        """The window manager's clients, bottom first (_NET_CLIENT_LIST_STACKING)."""
        return self.property(self.root.id, "_NET_CLIENT_LIST_STACKING", Xatom.WINDOW) or []

    # --- Input: XTest events, each synchronised with the server.

    def move(self, x: int, y: int):
        xtest.fake_input(self.display, X.MotionNotify, x=int(x), y=int(y))
        self.display.sync()

    def pointer(self) -> tuple[int, int]:
        reply = self.root.query_pointer()
        return reply.root_x, reply.root_y

    def click(self, x: int | None = None, y: int | None = None, button: int = 1, times: int = 1):
        if x is not None:
            self.move(x, y)
        for _ in range(times):
            xtest.fake_input(self.display, X.ButtonPress, button)
            xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def click_in(self, window: int, x: int, y: int, button: int = 1):
        """A press at x, y of a window, wherever the server has it as it takes the request: the
        pointer is warped there relative to the window, then the button pressed through XTest."""
        self.resource(window).warp_pointer(int(x), int(y))
        xtest.fake_input(self.display, X.ButtonPress, button)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def key(self, name: str):
        """Presses and lets go of a key by its keysym name ("Return", "Tab", "Down", "a"); with
        modifiers before it, joined by "+" ("shift+Tab"), those are held down around it."""
        codes = []
        for part in name.split("+"):
            part = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}.get(part, part)
            keysym = XK.string_to_keysym(part)
            code = self.display.keysym_to_keycode(keysym)
            if not keysym or not code:
                fail(f"the X server has no key for '{part}'")
            codes.append(code)
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    def close_window(self, window: int):
        """Asks the window to close, as a window manager's close box does: WM_DELETE_WINDOW."""
        message = xevent.ClientMessage(window=self.resource(window), client_type=self.atom("WM_PROTOCOLS"),
                                       data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        self.resource(window).send_event(message, event_mask=0)
        self.display.sync()

    def make_window(self, title: str, width: int, height: int):
        """A plain white top-level window of the driver's own, with this title (WM_NAME and
        _NET_WM_NAME) and the class "quib-driver", shown."""
        window = self.root.create_window(0, 0, width, height, 0, X.CopyFromParent, X.InputOutput,
                                         X.CopyFromParent, background_pixel=self.screen.white_pixel)
        window.set_wm_name(title)
        window.change_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"), 8, title.encode())
        window.set_wm_class("quib-driver", "QuibDriver")
        window.map()
        self.display.sync()
        return window

    def managed(self, window: int) -> bool:
        """Whether a window manager has taken the window in (it set WM_STATE on it)."""
        return self.property(window, "WM_STATE") is not None

    def give_focus(self, window: int):
        """Sets the keyboard focus on the window, as a window manager would (no error if it cannot)."""
        try:
            self.resource(window).set_input_focus(X.RevertToParent, X.CurrentTime)
            self.display.sync()
        except GONE:
            pass

    def activate(self, window: int):
        """Asks the window manager to raise and focus the window (_NET_ACTIVE_WINDOW)."""
        message = xevent.ClientMessage(window=self.resource(window), client_type=self.atom("_NET_ACTIVE_WINDOW"),
                                       data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.sync()

    # --- The screen's pixels.

    def watch_drawing(self, window: int):
        """Counts in self.drawings[window] each drawing on the window, so that waits on what it shows
        wake as it is drawn."""
        if self.damage_event is None or window in self.drawings:
            return
        self.drawings[window] = 0
        try:
            self.resource(window).damage_create(damage.DamageReportRawRectangles)
        except GONE:
            pass

    def note_drawn_areas(self, window: int):
        """Keeps the rectangles drawn on a watched window from now on, forgetting earlier ones."""
        self.drawn_areas[window] = []

    def drawn_over(self, window: int, area: Rect) -> bool:
        """Whether every pixel of `area` (in the window's pixels) has been drawn on since
        `note_drawn_areas(window)`."""
        left, right = area.left, area.left + area.width
        for y in range(area.top, area.top + area.height):
            spans = sorted((r.left, r.left + r.width) for r in self.drawn_areas.get(window, [])
                           if r.top <= y < r.top + r.height)
            reached = left
            for start, end in spans:
                if start > reached:
                    break
                reached = max(reached, end)
            if reached < right:
                return False
        return True

    def grab(self, area: Rect) -> Picture:
        """The screen's pixels in this rectangle (from the root window: what is shown there)."""
        screen = Rect(0, 0, self.screen.width_in_pixels, self.screen.height_in_pixels)
        if (area.width <= 0 or area.height <= 0 or not screen.contains(area.left, area.top)
                or not screen.contains(area.left + area.width - 1, area.top + area.height - 1)):
            fail(f"cannot read {area}: the screen is {screen.width}x{screen.height}")
        return self._image(self.root, area, self.screen.root_visual)

    def grab_window(self, window: int) -> Picture:
        """What a window itself holds: on a server that keeps each window's pixels apart (XWayland)
        the root window shows nothing, and a window on top shows the same either way."""
        resource = self.resource(window)
        try:
            size = resource.get_geometry()
            visual = resource.get_attributes().visual
        except GONE:
            fail(f"window 0x{window:x} is gone")
        return self._image(resource, Rect(0, 0, size.width, size.height), visual)

    def _image(self, drawable, area: Rect, visual_id: int) -> Picture:
        try:
            image = drawable.get_image(area.left, area.top, area.width, area.height, X.ZPixmap, 0xFFFFFFFF)
        except GONE as error:
            fail(f"cannot read the pixels of 0x{drawable.id:x}: {error}")
        visual = next(v for d in self.screen.allowed_depths for v in d.visuals if v.visual_id == visual_id)
        bits = next(f.bits_per_pixel for f in self.display.display.info.pixmap_formats if f.depth == image.depth)
        if bits not in (16, 32):
            fail(f"cannot read a screen of {bits} bits a pixel")
        data = bytearray(image.data)
        stride = len(data) // area.height  # rows are padded to whole words
        if bits == 32 and (visual.red_mask, visual.green_mask, visual.blue_mask) == (0xFF0000, 0xFF00, 0xFF):
            data[3::4] = bytes(len(data) // 4)  # the byte beyond blue, red and green
            pixels = array("I")
            for y in range(area.height):
                pixels.frombytes(data[y * stride:y * stride + 4 * area.width])
            return Picture(area.width, area.height, pixels)
        raw = array("I" if bits == 32 else "H")
        shifts = []
        for mask, at in ((visual.red_mask, 16), (visual.green_mask, 8), (visual.blue_mask, 0)):
            shifts.append((mask, (mask & -mask).bit_length() - 1, (1 << bin(mask).count("1")) - 1, at))
        pixels = array("I")
        for y in range(area.height):
            raw = array("I" if bits == 32 else "H", data[y * stride:y * stride + bits // 8 * area.width])
            for value in raw:
                colour = 0
                for mask, low, top, at in shifts:
                    colour |= ((value & mask) >> low) * 255 // top << at
                pixels.append(colour)
        return Picture(area.width, area.height, pixels)

    def screenshot(self, path: str):
        with open(path, "wb") as out:
            out.write(self.grab(Rect(0, 0, self.screen.width_in_pixels, self.screen.height_in_pixels)).png())

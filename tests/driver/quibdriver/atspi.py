"""The accessibility bus: a session's own session bus and AT-SPI bus, and a driver that plays the
walkthrough through pyatspi alone, as a screen reader's user does: everything found by role and name,
read through the Text interface and pressed through the Action interface, no pointer or key event.

    buses = start_buses(session, launcher)     # DBUS_SESSION_BUS_ADDRESS and the bus, in session.env
    set_flags(session, False)                 # org.a11y.Status IsEnabled and ScreenReaderEnabled
    bus = Bus(session)                        # listens before the game starts, as a screen reader
    session.start_game([doreruda])
    player = AtspiPlayer(session, bus)
    player.open_intro(); player.begin(); walk(player); player.end_of_game()

pyatspi is imported once the buses are up: it joins the session bus of the environment it starts in.
The bus's events wake the session's waits: the sockets pyatspi opens to the buses are listened to.
"""

import os
import subprocess

from .session import Session, fail
from .walkthrough import Box, Choose, Things, Walkthrough, load

A11Y_BUS = "org.a11y.Bus"


def _dbus(session: Session, *words: str) -> str:
    run = subprocess.run(["dbus-send", "--session", "--print-reply", *words], env=session.env,
                         capture_output=True, text=True)
    return run.stdout if run.returncode == 0 else ""


def a11y_bus_up(session: Session) -> bool:
    return "boolean true" in _dbus(session, "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus.NameHasOwner", f"string:{A11Y_BUS}")


def start_session_bus(session: Session):
    """A session bus of the session's own; its address in session.env and in this process's."""
    bus = session.start("session-bus", ["dbus-daemon", "--session", "--nofork", "--print-address=1"], lines=True)
    _, found = bus.wait_line(r"^\S+:\S+", what="the address of the session bus")
    session.env["DBUS_SESSION_BUS_ADDRESS"] = found.group(0)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = found.group(0)
    return bus


def start_a11y_bus(session: Session, launcher: str):
    """The AT-SPI bus, launched at once rather than on the first request; returned once it is there."""
    process = session.start("a11y-bus", [launcher, "--launch-immediately"])
    session.wait("the start of the accessibility bus", lambda: a11y_bus_up(session), alive=process,
                 look_again=0.05)
    return process


def start_buses(session: Session, launcher: str):
    """A session bus and an AT-SPI bus of the session's own, as under a desktop: XDG_RUNTIME_DIR a
    folder of the session's, no AT_SPI_BUS_ADDRESS, the game on xcb."""
    for name in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
        session.env.pop(name, None)
        os.environ.pop(name, None)
    runtime = os.path.join(session.work, "run")
    os.mkdir(runtime, 0o700)
    session.env["XDG_RUNTIME_DIR"] = os.environ["XDG_RUNTIME_DIR"] = runtime
    session.env["QT_QPA_PLATFORM"] = "xcb"
    start_session_bus(session)
    return start_a11y_bus(session, launcher)


def set_flags(session: Session, on: bool, flags=("IsEnabled", "ScreenReaderEnabled")):
    """The bus's flags, as a screen reader sets them as it starts (on) or the desktop leaves them."""
    for flag in flags:
        if not _dbus(session, f"--dest={A11Y_BUS}", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                     "string:org.a11y.Status", f"string:{flag}", f"variant:boolean:{'true' if on else 'false'}"):
            fail(f"the accessibility bus did not take {flag} {on}")


class Bus:
    """pyatspi's view of the bus, listening to what the game announces from now on."""

    def __init__(self, session: Session,
                 kinds=("object:state-changed:showing", "object:state-changed:focused", "object:children-changed")):
        before = _sockets()
        import pyatspi
        from gi.repository import GLib

        self.session = session
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        # What the game announced, in order: (event type, source, detail1, any_data).
        self.heard: list[tuple] = []
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self._listen, kind)
        pyatspi.Registry.getDesktop(0).childCount
        # The connections pyatspi opened to the buses: what comes there wakes every wait.
        self.fds = sorted(_sockets() - before)
        for fd in self.fds:
            session.listen(fd, self.take_in)

    def _listen(self, event):
        self.heard.append((event.type, event.source, event.detail1, event.any_data))

    def take_in(self):
        while self.context.pending():
            self.context.iteration(False)

    def wait(self, what: str, condition, **options):
        """Waits, with the bus's events delivered, and shows the last events heard on failure."""
        def seen():
            told = "; ".join(f"{kind} {describe(source)} {detail} {describe(data)}"
                             for kind, source, detail, data in self.heard[-12:])
            return f"the last events heard: {told}"

        def ready():
            self.take_in()
            return condition()

        return self.session.wait(what, ready, seen=seen, **options)

    def application(self, title: str):
        for app in children(self.pyatspi.Registry.getDesktop(0)):
            if app.name == title:
                return app
        return None


def _sockets() -> set[int]:
    """This process's open sockets."""
    found = set()
    for name in os.listdir("/proc/self/fd"):
        try:
            if os.readlink(f"/proc/self/fd/{name}").startswith("socket:"):
                found.add(int(name))
        except OSError:  # the descriptor of the listing itself, gone
            pass
    return found


def describe(obj) -> str:
    try:
        return f"{obj.getRoleName()} '{obj.name}'"
    except Exception:  # not an accessible object, or one that is gone
        return repr(obj)


def children(obj) -> list:
    return [child for child in obj if child is not None]


def descendants(obj):
    for child in children(obj):
        yield child
        yield from descendants(child)


def role(obj) -> str:
    return obj.getRoleName()


def expect(what: str, got, wanted):
    if got != wanted:
        fail(f"{what}: got {got!r}, expected {wanted!r}")


class AtspiPlayer:
    """Plays through the bus alone; each step checked against the walkthrough as it goes: the windows'
    names, the story, the things in reading order with their roles, places and actions, each popup's
    name, place and items as it opens, each box's title, prompt and button, nothing pressable behind
    a popup or a box, and every thing that comes or goes announced."""

    def __init__(self, session: Session, bus: Bus, game: Walkthrough | None = None):
        self.session = session
        self.bus = bus
        self.pyatspi = bus.pyatspi
        self.game = game or load()
        self.menus = {name: thing.menu for name, thing in self.game.things.items()}
        boxes = [step for step in self.game.steps if isinstance(step, Box)]
        self.last_box = boxes[-1]
        self.app = None
        self.scene = self.pane = None
        self.shown = None  # the things as last checked
        self.pending = None  # a change of the things not yet checked: (start, before, after, in_box)
        self.start = 0

    # --- Finding things.

    def showing(self, obj) -> bool:
        return obj.getState().contains(self.pyatspi.STATE_SHOWING)

    def extents(self, obj):
        box = obj.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def middle(self, obj):
        x, y, width, height = self.extents(obj)
        return x + width // 2, y + height // 2

    @staticmethod
    def actions(obj) -> list[str]:
        try:
            action = obj.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def act(self, obj, name: str):
        names = self.actions(obj)
        if name not in names:
            fail(f"{role(obj)} '{obj.name}' offers {names}, not '{name}'")
        if not obj.queryAction().doAction(names.index(name)):
            fail(f"'{name}' on '{obj.name}' was refused")

    @staticmethod
    def text_of(obj) -> str:
        text = obj.queryText()
        return text.getText(0, text.characterCount)

    def shown_frames(self):
        return [frame for frame in children(self.app) if role(frame) == "frame" and self.showing(frame)]

    def scene_pane(self):
        """The scene window and its surface: the panel that holds the things."""
        for frame in self.shown_frames():
            for child in children(frame):
                if role(child) == "panel" and children(child):
                    return frame, child
        return None

    def things_now(self) -> dict:
        """The scene's things as a screen reader lists them: name -> object, in reading order."""
        return {thing.name: thing for thing in children(self.pane)}

    def focusable(self) -> list[str]:
        return [name for name, thing in self.things_now().items()
                if thing.getState().contains(self.pyatspi.STATE_FOCUSABLE)]

    def expect_nothing_pressable(self, why: str):
        for name, thing in self.things_now().items():
            if self.actions(thing):
                fail(f"'{name}' can be pressed while {why}")

    def told(self, kind: str, source=None, detail1=None, name=None) -> bool:
        for event_kind, event_source, event_detail, data in self.bus.heard[self.start:]:
            if not event_kind.startswith(kind) or (source is not None and event_source != source):
                continue
            if detail1 is not None and event_detail != detail1:
                continue
            if name is not None and (data is None or data.name != name):
                continue
            return True
        return False

    # --- The intro and the hand-over.

    def open_intro(self):
        title = self.game.app.title
        self.app = self.bus.wait("the game on the accessibility bus", lambda: self.bus.application(title))
        intro = self.bus.wait("the intro window", self.shown_frames)[0]
        expect("the intro window's name", intro.name, self.game.windows["intro"].caption)
        story = [obj for obj in descendants(intro) if role(obj) == "text"]
        expect("the story", [self.text_of(obj) for obj in story], [self.game.story])
        return intro

    def begin(self):
        intro = self.shown_frames()[0]
        begin = [obj for obj in descendants(intro) if role(obj) == "push button"]
        expect("the intro's buttons", [obj.name for obj in begin], [self.game.button("intro", "BEGIN >").name])
        self.act(begin[0], "Press")
        self.bus.wait("the scene window", lambda: not self.showing(intro) and self.scene_pane())
        self.scene, self.pane = self.scene_pane()
        expect("the scene window's name", self.scene.name, self.game.windows["scene"].caption)

    def keyboard_path_waits_for_a_reader(self):
        """With the flags off no thing is on the keyboard path; once a screen reader turns them on,
        the things that open a popup are."""
        expect("the things on the keyboard path with no screen reader", self.focusable(), [])
        set_flags(self.session, True)
        on_path = [name for name in self.things_now() if self.menus[name] is not None]
        self.bus.wait("the things on the keyboard path once a screen reader came",
                      lambda: self.focusable() == on_path)

    def tab_round(self, x, first: list[str]):
        """The keyboard path by real keys (XTest on the display `x`, the scene holding the keyboard):
        from "Quit", each Tab tells exactly the next stop focused, round to "Quit", and each
        Shift+Tab the previous one, round again: the buttons, then the things that open a popup, in
        reading order."""
        path = ["Quit", "About"] + [name for name in first if self.menus[name] is not None]

        def last_focused():
            told = [source for kind, source, detail, _ in self.bus.heard
                    if kind == "object:state-changed:focused" and detail == 1]
            return told[-1] if told else None

        # The scene took the keyboard: "Quit" is told focused first.
        self.bus.wait("'Quit' told focused", lambda: (last_focused() or self.pane).name == "Quit")
        for forward in (True, False):
            at = 0
            for _ in path:
                at = (at + (1 if forward else -1)) % len(path)
                mark = len(self.bus.heard)
                key = "Tab" if forward else "shift+Tab"
                x.key(key)

                def focused():
                    for kind, source, detail, _ in self.bus.heard[mark:]:
                        if kind == "object:state-changed:focused" and detail == 1:
                            return source
                    return None

                source = self.bus.wait(f"a stop told focused after {key}", focused)
                expect(f"the stop {key} reached", (role(source), source.name), ("push button", path[at]))

    def expect_pane_never_focused(self):
        """Nothing on the bus said the scene's pane took the focus."""
        for kind, source, detail, _ in self.bus.heard:
            if kind == "object:state-changed:focused" and detail == 1 and source == self.pane:
                fail("the scene's pane was told focused")

    # --- The walkthrough.

    def things(self, step: Things):
        wanted = list(step.names)
        if self.shown is None:
            self.check_scene(wanted)
        else:
            self.pending = (self.start, self.shown, wanted)
        self.shown = wanted

    def settle(self, in_box: bool):
        """A change of the things: while the box that follows it is open they are so; screen readers
        are told of it once the verb is done, before the next verb. Where no box follows, they are
        so, and told, before the next verb, and no box opened."""
        if not self.pending:
            return
        start, before, after = self.pending
        if in_box:
            expect("the scene's things", list(self.things_now()), after)
            return
        for name in after:
            if name not in before:
                self.bus.wait(f"'{name}' announced", lambda name=name: self.told_shown(start, name))
        for name in before:
            if name not in after:
                self.bus.wait(f"the going of '{name}' announced", lambda name=name: self.told_gone(start, name))
        expect("the scene's things", list(self.things_now()), after)
        if any(role(child) == "alert" for child in children(self.app)):
            fail(f"a box opened as the things became {after}")
        self.pending = None

    def told_shown(self, start: int, name: str) -> bool:
        """Told as a new child of the pane, or, where the client library already knew the child from
        a reading of the tree and passes on no second "add", as shown."""
        saved, self.start = self.start, start
        try:
            return (self.told("object:children-changed:add", self.pane, name=name)
                    or self.told("object:state-changed:showing", None, 1, name))
        finally:
            self.start = saved

    def told_gone(self, start: int, name: str) -> bool:
        saved, self.start = self.start, start
        try:
            return (self.told("object:children-changed:remove", self.pane, name=name)
                    or self.told("object:state-changed:showing", None, 0, name))
        finally:
            self.start = saved

    def check_scene(self, wanted: list[str]):
        """The scene as it opens: its things in reading order, the hidden ones absent; pictures
        without a popup are plain images, the others buttons to press, each within the window and
        found at its middle; the turning thing turns and stays one object."""
        expect("the scene's things", list(self.things_now()), wanted)
        left, top, width, height = self.extents(self.scene)
        for name, thing in self.things_now().items():
            x, y, w, h = self.extents(thing)
            if w <= 0 or h <= 0 or x < left or y < top or x + w > left + width or y + h > top + height:
                fail(f"'{name}' stands at {x},{y} {w}x{h}, outside the scene window {left},{top} {width}x{height}")
            wanted_role = ("image", []) if self.menus[name] is None else ("push button", ["Press"])
            expect(f"the role and actions of '{name}'", (role(thing), self.actions(thing)), wanted_role)
            hit = self.pane.queryComponent().getAccessibleAtPoint(*self.middle(thing), self.pyatspi.DESKTOP_COORDS)
            expect(f"the thing at the middle of '{name}'", hit.name if hit else None, name)
        turning = self.things_now()[self.game.turning]
        before = self.extents(turning)
        self.bus.wait(f"a turn of '{self.game.turning}'", lambda: self.extents(turning) != before, timeout=10)
        if self.things_now()[self.game.turning] != turning:
            fail(f"a turn replaced the object of '{self.game.turning}'")

    def choose(self, step: Choose):
        self.settle(in_box=False)
        self.start = len(self.bus.heard)
        thing = self.things_now()[step.thing]
        at = self.middle(thing)
        self.act(thing, "Press")

        def popup():
            for kind, source, detail, _ in self.bus.heard[self.start:]:
                if kind == "object:state-changed:showing" and detail == 1 and role(source) == "popup menu":
                    return source
            return None

        menu = self.bus.wait(f"the popup of '{step.thing}'", popup)
        expect("the popup's name", menu.name, self.menus[step.thing])
        # The place the display gives the popup may come a moment after it is shown.
        self.bus.wait(f"the popup of '{step.thing}' at the middle of the thing, {at}",
                      lambda: all(abs(a - b) <= 1 for a, b in zip(self.extents(menu)[:2], at)), timeout=5,
                      look_again=0.02)
        items = [item for item in children(menu) if self.showing(item)]
        expect(f"the items of '{menu.name}'", [item.name for item in items], list(step.items))
        self.expect_nothing_pressable("a popup is open")
        chosen = [item for item in items if item.name == step.item]
        self.act(chosen[0], "Press")
        self.bus.wait(f"'{menu.name}' to close", lambda: not self.showing(menu))

    def open_box(self):
        def alert():
            for child in children(self.app):
                if role(child) == "alert" and self.showing(child):
                    return child
            return None

        return self.bus.wait("a message box", alert)

    def box(self, step: Box):
        box = self.open_box()
        self.settle(in_box=True)
        expect("the box's title", box.name, step.title)
        labels = [obj for obj in descendants(box) if role(obj) == "label" and self.showing(obj)]
        expect("the box's prompt", [self.text_of(label) for label in labels], [step.prompt])
        buttons = [obj for obj in descendants(box) if role(obj) == "push button" and self.showing(obj)]
        expect("the box's buttons", [button.name for button in buttons], ["OK"])
        self.expect_nothing_pressable("a box is open")
        self.act(buttons[0], "Press")
        if step is self.last_box:
            return
        self.bus.wait(f"the box '{step.title}' to close",
                      lambda: box not in children(self.app) or not self.showing(box))

    def end_of_game(self):
        self.session.game.wait_exit(0)

#!/usr/bin/env python3
"""The real game under a real window manager (openbox, with Debian's own configuration) on Xvfb,
driven by real pointer and key events through the frames the window manager draws.

    wm.py DORERUDA BUILD_DIR SCENARIO
    SCENARIO: win          both windows framed, captioned, at their places, with the icon; WM_CLASS
                           names the installed desktop entry; every box a modal transient above the
                           scene with the icon and its whole title in its title bar, every popup
                           without an icon; the win ends with status 0
              maximize     the scene maximized and restored through its title bar keeps its picture
                           in place with white beyond; its close box ends the game with status 0
              close-intro  the intro's close box ends the game with status 0
              drag-minimized  with the bucket in the slot, a drag of it is begun and the scene
                           minimized before the button is let go (the release goes elsewhere); once
                           restored, no outline is left and the game plays on to the win
QUIB_E2E_TITLE_POINTS sets openbox's title font to that many points, bold. Screenshots of each step
go to $QUIB_E2E_SHOTS when it names a folder.
"""

import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from Xlib import X, Xatom  # noqa: E402
from Xlib.ext import xtest  # noqa: E402
from Xlib.protocol import event as xevent  # noqa: E402

from quibdriver import pixels  # noqa: E402
from quibdriver.play import XPlayer, walk  # noqa: E402
from quibdriver.session import Session, fail  # noqa: E402
from quibdriver.sockets import listening_checked  # noqa: E402
from quibdriver.walkthrough import Box, Choose, Rect, Things, load  # noqa: E402

GAME = load()


class Frames:
    """What openbox draws around the game's windows, read from the X server and the screen."""

    def __init__(self, session: Session, x):
        self.session = session
        self.x = x
        self.titles: dict[str, pixels.Mask] = {}  # each box title's text, as a wide window shows it

    def extents(self, window: int) -> tuple[int, int, int, int]:
        extents = self.x.frame_extents(window)
        if not extents:
            fail(f"window 0x{window:x} has no frame extents")
        return extents

    def expect_framed(self, window: int):
        """Framed, with the caption in its title bar and the icon on it."""
        extents = self.x.frame_extents(window)
        if not extents or extents[2] < 10:
            fail(f"window 0x{window:x} has no title bar (frame extents: {extents})")
        caption = self.x.property(window, "_NET_WM_VISIBLE_NAME", self.x.atom("UTF8_STRING"))
        if caption != GAME.title:
            fail(f"window 0x{window:x}'s frame shows the caption '{caption}', not '{GAME.title}'")
        self.expect_icon(window)

    def icon_sizes(self, window: int) -> list[tuple[int, int]]:
        icon = self.x.property(window, "_NET_WM_ICON", Xatom.CARDINAL) or []
        sizes, at = [], 0
        while at + 2 <= len(icon):
            sizes.append((icon[at], icon[at + 1]))
            at += 2 + icon[at] * icon[at + 1]
        return sizes

    def expect_icon(self, window: int):
        """The game's icon, in both its sizes, for the frame's title bar and the task list."""
        sizes = self.icon_sizes(window)
        if (16, 16) not in sizes or (32, 32) not in sizes:
            fail(f"window 0x{window:x} carries no 16 x 16 and 32 x 32 icon (icons: {sizes})")

    def check_popup(self, window: int, step):
        """A popup carries no icon: no window manager frames it or lists it."""
        sizes = self.icon_sizes(window)
        if sizes:
            fail(f"the popup of '{step.thing}' carries an icon ({sizes})")

    def close_box(self, window: int) -> tuple[int, int]:
        """The close box at the right end of the title bar."""
        client = self.x.geometry(window)
        _, right, top, _ = self.extents(window)
        return client.left + client.width + right - 10, client.top - top // 2

    def title_middle(self, window: int) -> tuple[int, int]:
        client = self.x.geometry(window)
        return client.left + client.width // 2, client.top - self.extents(window)[2] // 2

    def title_bar(self, window: int) -> pixels.Mask:
        """The ink of the title bar; the frame's outer border, one or two pixels, left out."""
        client = self.x.geometry(window)
        left, right, top, _ = self.extents(window)
        bar = Rect(client.left - left + 2, client.top - top + 2, client.width + left + right - 4, top - 3)
        if bar.height < 8:
            fail(f"window 0x{window:x}'s frame has no title bar")
        return pixels.ink(self.x.grab(bar))

    def save_title(self, name: str):
        """The text of a title as the title bar of a wide reference window shows it while focused: a
        window of the driver's own, framed by the same window manager."""
        window = self.x.make_window(name, 1400, 60)
        try:
            self.x.wait_window(name, f"the reference window '{name}'")

            # Shown but not given the focus (the window manager may hold it back from a window that
            # comes while another goes): the reference asks for it, as its title is read as focused.
            # The keyboard's focus comes first; the window manager calls the window active, and draws
            # its frame as focused, only once it has seen the focus arrive: until then the title bar
            # still shows the unfocused title, steady enough under load for two readings to agree.
            def focused():
                if self.x.focus() == window.id and self.x.active() == window.id:
                    return True
                self.x.activate(window.id)
                return False
            self.session.wait(f"the reference window '{name}' taking the focus", focused, look_again=0.5)
            self.x.watch_drawing(window.id)
            last = None

            # The window manager redraws the frame once it has focused the window: the text is taken
            # once two readings agree.
            def read():
                nonlocal last
                try:
                    text = pixels.title_text(self.title_bar(window.id))
                except ValueError:
                    return None
                agreed, last = text == last, text
                return text if agreed else None
            self.titles[name] = self.session.wait(f"the reference title '{name}' being drawn", read,
                                                  look_again=0.1)
        finally:
            window.destroy()
            self.x.display.sync()
        self.session.wait(f"the reference window '{name}' going", lambda: not self.x.find(title=name),
                          alive=False)

    def check_box(self, window: int, step):
        """Each box: a modal transient of the scene, above it, its whole title in its title bar."""
        name = step.title
        scene = self.player.scene
        transient = self.x.property(window, "WM_TRANSIENT_FOR", Xatom.WINDOW)
        if transient != [scene]:
            fail(f"the box '{name}' is a transient of {transient}, not of the scene 0x{scene:x}")
        if "_NET_WM_STATE_MODAL" not in self.x.wm_state(window):
            fail(f"the box '{name}' is not modal: {self.x.wm_state(window)}")
        self.expect_icon(window)
        stacking = self.x.stacking()  # from the bottom
        if scene not in stacking or window not in stacking or stacking.index(scene) > stacking.index(window):
            fail(f"the box '{name}' is not above the scene (stacking: {[hex(w) for w in stacking]})")
        self.x.wait_focus(window, f"the box '{name}' taking the keyboard")
        self.x.watch_drawing(window)
        want = self.titles[name]
        found = None

        def whole():
            nonlocal found
            found = pixels.find_text(self.title_bar(window), want)
            return found[0] == found[1]
        self.session.wait(f"the box '{name}' showing its whole title", whole, look_again=0.1,
                          seen=lambda: f"best placement of the {want.width}x{want.height} title text:"
                                       f" {found[0]} of {found[1]} pixels agree at x {found[2]}")
        self.session.shot(name)


def drawn(session: Session, x, window: int, what: str):
    """Waits until the window's client area shows a picture (many colours)."""
    x.watch_drawing(window)
    session.wait(f"the {what} window being drawn", lambda: pixels.drawn(x.grab(x.geometry(window))),
                 look_again=0.1)


def main(game: str, build: str, scenario: str):
    with Session(f"openbox, {scenario}") as session:
        session.start_xvfb()
        x = session.x()
        session.start_openbox(x)
        frames = Frames(session, x)
        if scenario == "win":
            for name in GAME.box_titles():
                frames.save_title(name)

        session.start_game([game])
        player = frames.player = XPlayer(session, x)
        intro = player.open_intro()
        frames.expect_framed(intro)
        session.shot("intro")

        if scenario == "close-intro":
            x.click(*frames.close_box(intro))
            session.game.wait_exit(0)
            print("PASS: under openbox the intro's close box ends the game with status 0")
            return

        if scenario == "win":
            # The windows' class is the desktop entry's StartupWMClass, as installed.
            prefix = os.path.join(session.work, "prefix")
            subprocess.run(["cmake", "--install", build, "--component", "desktop", "--prefix", prefix],
                           check=True, stdout=subprocess.DEVNULL)
            entries = glob.glob(os.path.join(prefix, "**", f"{GAME.app.app_id}.desktop"), recursive=True)
            if not entries:
                fail("the desktop entry was not installed")
            with open(entries[0], encoding="utf-8") as entry:
                wm_class = [line.split("=", 1)[1].strip() for line in entry if line.startswith("StartupWMClass=")]
            if not wm_class:
                fail("the installed desktop entry has no StartupWMClass")
            got = x.wm_class(intro)
            if not got or len(got) != 2 or got[1] != wm_class[0]:
                fail(f"WM_CLASS is {got}, the desktop entry's StartupWMClass '{wm_class[0]}'")

        x.wait_focus(intro, "the intro taking the keyboard")
        drawn(session, x, intro, "intro")
        # "&BEGIN >" holds the focus: Enter clicks it. (A press on it is what the other end-to-end
        # tests do; under openbox on a loaded machine a first press on a newly framed window was at
        # times lost.)
        player.hand_over("key")
        scene = player.scene
        frames.expect_framed(scene)
        player.focus_scene()
        drawn(session, x, scene, "scene")
        session.shot("scene")

        if scenario == "maximize":
            maximize(session, x, player, frames)
            return
        if scenario == "drag-minimized":
            drag_minimized(session, x, player)
            return

        player.on_box = frames.check_box
        player.on_popup = frames.check_popup
        walk(player, note=listening_checked(session))
        player.end_of_game()
        print("PASS: under openbox, framed windows at their places, boxes with their whole titles, the win"
              " with status 0")


def maximize(session: Session, x, player: XPlayer, frames: Frames):
    scene = player.scene
    turns = GAME.things[GAME.turning].rect
    # The pointer leaves the scene, so that nothing but the fire changes while it is read.
    x.move(1500, 1100)
    before = x.grab(x.geometry(scene))

    def maximized():
        return "_NET_WM_STATE_MAXIMIZED_HORZ" in x.wm_state(scene)

    def unchanged(when: str):
        counts = None

        def same():
            nonlocal counts
            now = x.grab(x.geometry(scene))
            counts = pixels.unmoved(before, now, turns)
            return counts == (0, 0)
        session.wait(f"the scene {when} showing its picture in place", same, look_again=0.1,
                     seen=lambda: f"{counts[0]} pixels of the saved {before.width}x{before.height} changed,"
                                  f" {counts[1]} beyond it not white")

    # A double click on the title bar maximizes the window, another restores it.
    x.click(*frames.title_middle(scene), times=2)
    # The window manager sets the state, then the size.
    session.wait("maximizing the scene",
                 lambda: maximized() and x.geometry(scene).width > 1000 and x.geometry(scene).height > 1000,
                 seen=lambda: f"its state: {x.wm_state(scene)}; its size: {x.geometry(scene)}")
    x.move(1500, 1150)
    # Only the thing that turns on its own may change.
    unchanged("maximized")
    session.shot("maximized")
    x.click(*frames.title_middle(scene), times=2)
    session.wait("restoring the scene", lambda: not maximized(), seen=lambda: f"its state: {x.wm_state(scene)}")
    session.wait("the scene back in its place", lambda: player.in_place(scene, "scene")[0], look_again=0.1,
                 seen=lambda: f"it stands at {x.geometry(scene)}")
    player.expect_place(scene, "scene")
    x.move(1500, 1100)
    unchanged("restored")
    x.click(*frames.close_box(scene))
    session.game.wait_exit(0)
    print("PASS: under openbox the scene maximized and restored in place; its close box ends the game"
          " with status 0")


def drag_minimized(session: Session, x, player: XPlayer):
    scene = player.scene
    # To the bucket in the slot: the walkthrough up to the box that follows its coming there.
    held = next(number for number, step in enumerate(GAME.steps)
                if isinstance(step, Things) and any(name.endswith("in the inventory") for name in step.names))
    picked = next(number for number in range(held, len(GAME.steps)) if isinstance(GAME.steps[number], Box))
    # Where the last box stood (with its frame), in the scene's pixels: the scene must have drawn
    # itself there again before its picture is saved, or the saved picture holds the box.
    covered = None

    def remember_the_box(box: int, step: Box):
        nonlocal covered
        at, place = x.geometry(box), x.geometry(scene)
        left, right, top, bottom = x.frame_extents(box) or (0, 0, 0, 0)
        x0, y0 = max(at.left - left, place.left), max(at.top - top, place.top)
        x1 = min(at.left + at.width + right, place.left + place.width)
        y1 = min(at.top + at.height + bottom, place.top + place.height)
        covered = Rect(x0 - place.left, y0 - place.top, max(0, x1 - x0), max(0, y1 - y0))
        x.note_drawn_areas(scene)
    player.on_box = remember_the_box
    walk(player, boxes=sum(isinstance(step, Box) for step in GAME.steps[:picked + 1]), note=session.note)
    player.on_box = None
    session.wait("the scene drawn again where the last box stood", lambda: x.drawn_over(scene, covered),
                 seen=lambda: f"the box stood at {covered}; drawn since: {x.drawn_areas.get(scene)}")
    slot = next(thing for name, thing in GAME.things.items() if name.endswith("in the inventory")).rect
    turns = GAME.things[GAME.turning].rect
    x.move(1500, 1100)
    before = x.grab(x.geometry(scene))

    def changed():
        return pixels.unmoved(before, x.grab(x.geometry(scene)), turns) != (0, 0)
    # The button goes down on the slot and the pointer moves: the outline is drawn.
    x.move(*player.screen(slot.left + slot.width // 2, slot.top + slot.height // 2, scene))
    xtest.fake_input(x.display, X.ButtonPress, 1)
    x.display.sync()
    x.move(*player.screen(slot.left + slot.width + 60, slot.top + slot.height + 60, scene))
    session.wait("the outline of the drag drawn", changed, look_again=0.1)
    # Minimized (as a frame's button does, through the window manager) with the button still down.
    message = xevent.ClientMessage(window=x.resource(scene), client_type=x.atom("WM_CHANGE_STATE"),
                                   data=(32, [3, 0, 0, 0, 0]))  # IconicState
    x.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    x.display.sync()
    session.wait("the scene minimized", lambda: "_NET_WM_STATE_HIDDEN" in x.wm_state(scene),
                 seen=lambda: f"its state: {x.wm_state(scene)}")
    xtest.fake_input(x.display, X.ButtonRelease, 1)
    x.display.sync()
    x.activate(scene)
    session.wait("the scene restored", lambda: "_NET_WM_STATE_HIDDEN" not in x.wm_state(scene) and x.viewable(scene),
                 seen=lambda: f"its state: {x.wm_state(scene)}")
    x.move(1500, 1100)
    counts = None

    def clear():
        nonlocal counts
        counts = pixels.unmoved(before, x.grab(x.geometry(scene)), turns)
        return counts == (0, 0)
    session.wait("the scene without the drag's outline", clear, look_again=0.1,
                 seen=lambda: f"{counts[0]} pixels changed, {counts[1]} beyond it not white")
    player.focus_scene()
    # The next click counts: the rest of the walkthrough, to the win.
    for step in GAME.steps[picked + 1:]:
        session.note(f"line {step.line}: {step}")
        if isinstance(step, Choose):
            player.choose(step)
        elif isinstance(step, Box):
            player.box(step)
        elif isinstance(step, Things):
            pass
    player.end_of_game()
    print("PASS: under openbox a drag of the bucket cut short by minimizing the scene left no outline,"
          " and the game played on to the win with status 0")


if __name__ == "__main__":
    main(*sys.argv[1:])

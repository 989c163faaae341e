#!/usr/bin/env python3
"""The real game on a Wayland compositor (weston, nested in Xvfb through its X11 backend, so that
real pointer and key events reach it: XTest drives weston's X window, weston passes them on).

    wayland.py DORERUDA SCENARIO
    SCENARIO: native    the game in a Wayland session, on Qt's own choice of platform: it starts,
                        hands over, opens each popup at the pointer as an xdg_popup showing its items,
                        every box is a toplevel whose parent is the scene (xdg_toplevel.set_parent),
                        and the win ends it with status 0. Read from the game's own protocol log
                        (WAYLAND_DEBUG=1), line by line as it is written, and from weston's output
                        on the X server's screen.
              close     natively, with Qt's own title bars: the close box of the scene's ends the
                        game with status 0
              xwayland  the game through XWayland (QT_QPA_PLATFORM=xcb) to the win, status 0, each
                        popup with its items. Its events are XTest events of the XWayland server
                        itself: weston, started with XWayland, takes no pointer moves from its X
                        window.
A Wayland client cannot learn where the compositor put its windows; the test finds the scene by
moving the pointer onto it and reading the surface coordinates the compositor reports. Weston draws
no title bars for Wayland windows; Qt draws its own into the window's surface. Apart from the close
scenario they are left off (QT_WAYLAND_DISABLE_WINDOWDECORATION), so that a surface's coordinates
are those of the window's client area.
"""

import os
import re
import sys
from array import array

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from quibdriver import pixels  # noqa: E402
from quibdriver.play import PopupItems, XPlayer, walk  # noqa: E402
from quibdriver.session import Process, Session, fail  # noqa: E402
from quibdriver.sockets import listening_checked  # noqa: E402
from quibdriver.walkthrough import Box, Choose, Rect, load  # noqa: E402
from quibdriver.x11 import Picture  # noqa: E402

GAME = load()
WIDTH, HEIGHT = 1024, 768


def start_weston(session: Session, xwayland: bool) -> Process:
    runtime = os.path.join(session.work, "runtime")
    os.mkdir(runtime, 0o700)
    session.env["XDG_RUNTIME_DIR"] = runtime
    socket = f"quib-weston-{os.getpid()}"
    session.env["QUIB_WESTON_SOCKET"] = socket
    argv = ["weston", "--backend=x11-backend.so", f"--socket={socket}", f"--width={WIDTH}", f"--height={HEIGHT}",
            "--idle-time=0", "--no-config"]
    env = dict(session.env)
    if xwayland:
        # Weston's protocol log shows when it hands XWayland its pointer; see below.
        argv.append("--xwayland")
        env["WAYLAND_DEBUG"] = "server"
    weston = session.start("weston", argv, env=env, lines=True)
    # Weston says nothing once it listens: each line it prints wakes the wait, which looks again
    # now and then besides.
    path = os.path.join(runtime, socket)
    session.wait("the start of weston", lambda: os.path.exists(path), alive=weston, look_again=0.1)
    return weston


def xwayland(session: Session, game: str):
    # Weston takes its pointer's place from the X server's pointer as it starts, and never moves it
    # after (it takes no pointer moves from its X window). XWayland sends pointer events to the X
    # window the compositor's pointer is in, once it has entered one, and puts its own pointer
    # there over whatever XTest move came before: a compositor's pointer in the middle of the output
    # would enter the scene at some moment of its own and take the presses there. So weston's
    # pointer is put in the corner, over its panel, where no X window comes: XWayland's pointer is
    # then XTest's alone.
    host = session.x()
    host.move(0, 0)
    weston = start_weston(session, xwayland=True)
    _, found = weston.wait_line(r"xserver listening on display (:\d+)", what="the start of XWayland")
    display = found.group(1)
    session.env["DISPLAY"] = display
    x = session.x(display)
    # The compositor's window manager frames each X window, and moves it in doing so: its place is
    # read once its frame holds it. It places the X windows as it likes: only their sizes are
    # checked, and the presses go where the X server says the scene is.
    def framed(window: int):
        return x.known[window].parent != x.root.id
    # A press reaches the scene once the compositor has given it the focus, at the start and after
    # each box.
    player = XPlayer(session, x, placement="size", press_after_focus=True)
    session.start_game([game], env={**session.env, "QT_QPA_PLATFORM": "xcb"})
    intro = player.open_intro()
    session.wait("framing the intro", lambda: framed(intro))
    player.expect_place(intro, "intro")
    # Once the compositor has placed and activated the intro, Enter presses "&BEGIN >", which has the
    # focus: a click there was now and then lost while the compositor was still framing the window.
    # The clicked hand-over is played by play.py and cmdline.py.
    scene = player.hand_over("key")
    session.wait("framing the scene", lambda: framed(scene))
    player.expect_place(scene, "scene")
    walk(player, note=listening_checked(session))
    session.game.wait_exit(0)
    print("PASS: through weston's XWayland the game reached the win, each popup with its items, and ended"
          " with status 0")
    print(*player.items.seen, sep="\n")


class Protocol:
    """The game's Wayland protocol log, read line by line as the game writes it."""

    def __init__(self, session: Session, game: Process):
        self.session = session
        self.game = game

    def wait(self, start: int, pattern: str, what: str | None = None) -> tuple[int, re.Match]:
        """The first line from line `start` on that matches."""
        return self.game.wait_line(pattern, start, what or f"the game's protocol log showing /{pattern}/")

    def last_before(self, end: int, pattern: str) -> tuple[int, re.Match] | None:
        expression = re.compile(pattern)
        for number in range(end - 1, -1, -1):
            found = expression.search(self.game.lines[number])
            if found:
                return number, found
        return None

    def toplevel(self, start: int, title: str) -> tuple[int, int, int]:
        """A toplevel with this title, made from line `start` on: (toplevel, xdg_surface, wl_surface).
        Object ids are used again once freed, so each is read from the last line that made it."""
        at, found = self.wait(start, rf'xdg_toplevel@(\d+)\.set_title\("{re.escape(title)}"\)',
                              f"a toplevel window titled '{title}'")
        toplevel = found.group(1)
        made = self.last_before(at, rf"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@{toplevel}\)")
        xdg = made and self.last_before(made[0], rf"get_xdg_surface\(new id xdg_surface@{made[1].group(1)}, wl_surface@(\d+)\)")
        if not xdg:
            fail(f"no surface for the window '{title}'")
        return int(toplevel), int(made[1].group(1)), int(xdg[1].group(1))


class WaylandDriver:
    """The walkthrough played natively: presses and keys into weston's X window, what the game does
    read from its protocol log, and each popup's items from weston's output on the screen."""

    def __init__(self, session: Session, x, protocol: Protocol, origin: tuple[int, int], scene: tuple[int, int, int],
                 start: int):
        self.session = session
        self.x = x
        self.protocol = protocol
        self.origin = origin
        self.scene_toplevel, self.scene_xdg, _ = scene
        self.start = start
        self.items = PopupItems(session)

    def choose(self, step: Choose):
        """A press at x, y of the scene; the popup this opens is an xdg_popup of the scene with its
        left edge at the pointer, showing the step's items; a click on the item."""
        self.start = self.protocol.game.mark()
        ox, oy = self.origin
        self.x.click(ox + step.x, oy + step.y)
        _, found = self.protocol.wait(self.start, rf"get_popup\(new id xdg_popup@(\d+), xdg_surface@{self.scene_xdg}, ",
                                      f"a popup of the scene (line {step.line})")
        popup = found.group(1)
        _, found = self.protocol.wait(self.start, rf"xdg_popup@{popup}\.configure\((-?\d+), (-?\d+), (\d+), (\d+)\)")
        place = Rect(*(int(v) for v in found.groups()))
        if (place.left, place.top) != (step.x, step.y):
            fail(f"the popup opened at {place.left},{place.top} of the scene, the pointer is at {step.x},{step.y}")
        on_screen = place.moved(ox, oy)
        # Weston draws the pointer into its output, over the popup's corner: it steps aside, left of
        # the popup, where it hides nothing of it (an arrow reaches down and right from its tip).
        self.x.move(on_screen.left - 40, on_screen.top)
        lines = self.items.check(lambda: self.drawn_popup(on_screen), step, GAME.things[step.thing].menu,
                                 lambda: on_screen)
        line = lines[step.index]
        self.x.click(on_screen.left + place.width // 2, on_screen.top + line.top + line.height // 2)
        self.protocol.wait(self.start, rf"xdg_popup@{popup}\.destroy", f"the popup closing after '{step.item}'")

    def drawn_popup(self, place: Rect):
        """The popup's pixels where weston draws it. Weston's pointer was at times two pixels off the
        X server's (its output drawn at 0,0 of the screen, its pointer at -2,-2 from the X pointer),
        so the popup, placed at the pointer, is looked for a few pixels around its place: the
        picture of its size that shows a frame."""
        slack = 4
        screen = self.x.screen
        around = Rect(max(place.left - slack, 0), max(place.top - slack, 0), place.width + 2 * slack,
                      place.height + 2 * slack)
        around = Rect(around.left, around.top, min(around.width, screen.width_in_pixels - around.left),
                      min(around.height, screen.height_in_pixels - around.top))
        picture = self.x.grab(around)
        for dy in range(around.height - place.height + 1):
            for dx in range(around.width - place.width + 1):
                part = Picture(place.width, place.height,
                               array("I", b"".join(picture.row(dy + y)[dx:dx + place.width].tobytes()
                                                   for y in range(place.height))))
                if pixels.framed(part):
                    return part
        return part

    def box(self, step: Box):
        """A toplevel whose parent is the scene; Enter closes it once it has the keyboard."""
        toplevel, _, surface = self.protocol.toplevel(self.start, step.title)
        self.protocol.wait(self.start, rf"xdg_toplevel@{toplevel}\.set_parent\(xdg_toplevel@{self.scene_toplevel}\)",
                           f"the box '{step.title}' made a child of the scene")
        self.protocol.wait(self.start, rf"wl_keyboard@\d+\.enter\(\d+, wl_surface@{surface},",
                           f"the box '{step.title}' taking the keyboard")
        self.start = self.protocol.game.mark()
        self.x.key("Return")
        self.protocol.wait(self.start, rf"xdg_toplevel@{toplevel}\.destroy", f"the box '{step.title}' closing")


def native(session: Session, game: str, scenario: str):
    x = session.x()
    start_weston(session, xwayland=False)
    # Weston's output, drawn into its X window, which stands at 0,0 of the X server's screen with no
    # window manager: the output's coordinates are the screen's.
    outputs = session.wait("weston's window", lambda: x.windows(), alive=False)
    x.watch_drawing(outputs[0])
    # A Wayland session: Qt picks its platform itself.
    env = {key: value for key, value in session.env.items() if key not in ("DISPLAY", "QT_QPA_PLATFORM")}
    env.update(WAYLAND_DISPLAY=session.env["QUIB_WESTON_SOCKET"], XDG_SESSION_TYPE="wayland", WAYLAND_DEBUG="1")
    if scenario != "close":
        env["QT_WAYLAND_DISABLE_WINDOWDECORATION"] = "1"
    protocol = Protocol(session, session.start_game([game], env=env, lines=True))

    intro_toplevel, _, intro_surface = protocol.toplevel(0, GAME.title)
    # A window's title and app id are set before its surface is first committed.
    protocol.wait(0, rf"wl_surface@{intro_surface}\.commit\(\)", "the intro's first commit")
    if not protocol.game.line(rf'xdg_toplevel@{intro_toplevel}\.set_app_id\("{re.escape(GAME.app.app_id)}"\)'):
        fail("the intro's app id does not name the desktop entry")
    # The compositor gives the new window the keyboard; "&BEGIN >" has the focus, Enter clicks it.
    protocol.wait(0, rf"wl_keyboard@\d+\.enter\(\d+, wl_surface@{intro_surface},", "the intro taking the keyboard")
    start = protocol.game.mark()
    x.key("Return")
    scene = protocol.toplevel(start, GAME.title)
    scene_surface = scene[2]
    protocol.wait(start, rf"xdg_toplevel@{intro_toplevel}\.destroy|wl_surface@{intro_surface}\.attach\(nil",
                  "the intro going")
    protocol.wait(start, rf"wl_keyboard@\d+\.enter\(\d+, wl_surface@{scene_surface},", "the scene taking the keyboard")

    # Wherever the compositor put the scene (651 x 455) on the 1024 x 768 output, it covers the
    # middle. The pointer there gives the scene's origin on the output; a second move confirms it.
    pointer = rf"wl_pointer@\d+\.(enter\(\d+, wl_surface@{scene_surface}, |motion\(\d+, )(\d+)\.\d+, (\d+)\.\d+\)"
    start = protocol.game.mark()
    x.move(2, 2)
    x.move(WIDTH // 2, HEIGHT // 2)
    protocol.wait(start, pointer, "the pointer entering the scene")
    found = protocol.last_before(protocol.game.mark(), pointer)
    origin = (WIDTH // 2 - int(found[1].group(2)), HEIGHT // 2 - int(found[1].group(3)))
    start = protocol.game.mark()
    x.move(600, 450)
    protocol.wait(start, rf"wl_pointer@\d+\.motion\(\d+, {600 - origin[0]}\.0+, {450 - origin[1]}\.0+\)",
                  f"the pointer moving within the scene, whose origin is at {origin}")
    session.note(f"the scene's origin on the output: {origin}")

    if scenario == "close":
        # Qt's title bar is 30 pixels high and 3 wide at the sides; the close box, 18 x 18, stands
        # 8 pixels in from the right end, in the middle of the bar.
        width = GAME.windows["scene"].rect.width
        x.click(origin[0] + 3 + width + 3 - 8 - 9, origin[1] + 15)
        session.game.wait_exit(0)
        print("PASS: on weston natively the scene's close box (Qt's title bar) ends the game with status 0")
        return

    driver = WaylandDriver(session, x, protocol, origin, scene, start)
    walk(driver, note=listening_checked(session))
    session.game.wait_exit(0)
    print("PASS: on weston natively: popups at the pointer with their items, every box a child of the scene,"
          " the win with status 0")
    print(*driver.items.seen, sep="\n")


def main(game: str, scenario: str):
    with Session(f"weston, {scenario}") as session:
        session.start_xvfb(f"{WIDTH}x{HEIGHT}x24")
        if scenario == "xwayland":
            xwayland(session, game)
        elif scenario in ("native", "close"):
            native(session, game, scenario)
        else:
            fail(f"no scenario '{scenario}'")


if __name__ == "__main__":
    main(*sys.argv[1:])

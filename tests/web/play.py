"""The web build played to the win in Debian's headless Chromium, as a player plays it: the page loads
from a server on 127.0.0.1 and asks for nothing else; the intro stands at its place, not over the whole
page, and Enter on "BEGIN >" hands over to the scene in its frame; the fire turns, also while a box is
open; the pointer is a cross over a thing; the bucket in the inventory drags an outline; every popup
of the walkthrough opens at the pointer with its items, and every box with its prompt, each drawn as
this build draws it offscreen (web_reference), and is answered with a click and Enter; the win ends on
a page that offers to play again, which starts the game anew.

    play.py PAGE-FOLDER WEB-REFERENCE
"""

from __future__ import annotations

import os
import subprocess
import sys

from PIL import Image, ImageChops

from quibdriver.browser import Browser, Site
from quibdriver.play import walk
from quibdriver.session import Session, fail
from quibdriver.walkthrough import Box, Choose, Rect, Things, load

SCREEN = (800, 600)  # the page's screen, as dist/web/page.cmake makes it
TITLE_BAR = 14  # the strip of a window's caption, just above its client area, that holds text
FRAME_REACH = 12  # how far the frames Qt draws in the browser can move a centred window
BOX_REACH = 16  # how far a box's prompt or button may stand from its offscreen place


# Text is drawn by FreeType in both builds, the same glyphs at the same places, but the browser's Qt
# has no fontconfig and so hints and smooths them otherwise: the edges of letters differ by up to
# about 100 of 255 levels. A pixel counts as different beyond half the range, which a wrong or missing
# letter, a picture, a line or anything a pixel out of place always is.
TEXT_EDGES = 127
largest_edge = [0]


def differing(a: Image.Image, b: Image.Image, tolerance: int = TEXT_EDGES) -> int:
    """How many pixels of two pictures of one size differ by more than `tolerance` in a channel."""
    if a.size != b.size:
        return a.width * a.height
    difference = ImageChops.difference(a.convert("RGB"), b.convert("RGB"))
    levels = max(high for _, high in difference.getextrema())
    if levels <= tolerance:
        largest_edge[0] = max(largest_edge[0], levels)
        return 0
    channel = ImageChops.lighter(ImageChops.lighter(*difference.split()[:2]), difference.split()[2])
    return sum(channel.point(lambda v: 255 if v > tolerance else 0).histogram()[255:])


def crop(picture: Image.Image, rect: Rect) -> Image.Image:
    return picture.crop((rect.left, rect.top, rect.left + rect.width, rect.top + rect.height))


class Reference:
    """What this build draws offscreen for the same presses (web_reference)."""

    def __init__(self, session: Session, program: str, chooses: list[Choose]):
        self.folder = os.path.join(session.work, "reference")
        os.mkdir(self.folder)
        argv = [program, self.folder]
        for step in chooses:
            argv += [str(step.x), str(step.y), step.item]
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if done.returncode != 0:
            fail(f"web_reference ended with status {done.returncode}: {done.stdout.decode(errors='replace')}")
        self.places: dict[tuple[str, int], list[str]] = {}
        with open(os.path.join(self.folder, "places.txt"), encoding="utf-8") as places:
            for line in places:
                kind, number, *rest = line.rstrip("\n").split(" ", 2 if line.startswith("title") else 6)
                self.places[(kind, int(number))] = rest

        self.pictures = {name[:-4]: Image.open(os.path.join(self.folder, name)).convert("RGB")
                         for name in os.listdir(self.folder) if name.endswith(".png")}

    def picture(self, name: str) -> Image.Image:
        return self.pictures[name]

    def numbers(self, kind: str, number: int) -> list[int]:
        return [int(v) for v in self.places[(kind, number)]]


class WebPlayer:
    """The walkthrough's steps played on the page with real mouse and key events (quibdriver.play.walk
    hands them over); each popup and box waited for where this build draws it offscreen, until the
    page shows the same pixels."""

    def __init__(self, session: Session, browser: Browser, reference: Reference, game):
        self.session, self.browser, self.reference, self.game = session, browser, reference, game
        self.scene = game.windows["scene"].rect
        self.fire = game.things[game.turning].rect.moved(self.scene.left, self.scene.top)
        self.white = self.at(*game.spots["white"])
        self.popups = self.boxes = 0
        self.fire_in_box = False
        self.drag_due = self.dragged = False

    def at(self, x: int, y: int) -> tuple[int, int]:
        """A point of the scene on the page."""
        return self.scene.left + x, self.scene.top + y

    def wait(self, what, condition, **options):
        return self.session.wait(what, condition, alive=self.browser.process, look_again=0.05, **options)

    def shows(self, rect: Rect, picture: Image.Image, what: str, reach: int = 0) -> Rect:
        """Waits until that part of the page shows the picture, pixel for pixel, or a part up to
        `reach` pixels from it; returns where."""
        last = [None, None]
        found = [rect]

        def same():
            shot = self.browser.screenshot()
            last[1] = crop(shot, rect)
            last[0] = differing(last[1], picture)
            if last[0] == 0:
                return True
            for dy in range(-reach, reach + 1):
                for dx in range(-reach, reach + 1):
                    if differing(crop(shot, rect.moved(dx, dy)), picture) == 0:
                        found[0] = rect.moved(dx, dy)
                        return True
            return False

        def seen():
            # For a person: what the page showed, beside what was expected, in $QUIB_E2E_SHOTS.
            folder = os.environ.get("QUIB_E2E_SHOTS")
            if folder:
                both = Image.new("RGB", (rect.width * 2, rect.height))
                both.paste(last[1], (0, 0))
                both.paste(picture, (rect.width, 0))
                both.save(os.path.join(folder, f"web-{self.popups}-{self.boxes}.png"))
            return f"{last[0]} of {rect.width * rect.height} pixels differ"

        self.wait(what, same, seen=seen)
        self.session.note(f"shown: {what} at {found[0]}")
        return found[0]

    def part(self, name: str, box: Rect, what: str) -> Rect:
        """A part of the box as offscreen, found near its place there."""
        x, y, width, height = self.reference.numbers(name, self.boxes)
        return self.shows(Rect(box.left + x, box.top + y, width, height),
                          self.reference.picture(f"{name}-{self.boxes}"), what, reach=BOX_REACH)

    def fire_turns(self, what: str):
        """Waits for the fire's two frames: the one it shows now, then another, then the first again."""
        now = crop(self.browser.screenshot(), self.fire)
        self.wait(f"the fire's other frame ({what})",
                  lambda: differing(crop(self.browser.screenshot(), self.fire), now, 0) > 0)
        self.wait(f"the fire's first frame again ({what})",
                  lambda: differing(crop(self.browser.screenshot(), self.fire), now, 0) == 0)

    def things(self, step: Things):
        if "Bucket of water in the inventory" in step.names and not self.dragged:
            self.drag_due = True

    def choose(self, step: Choose):
        if self.drag_due:
            self.drag_bucket()
        self.popups += 1
        dx, dy, width, height = self.reference.numbers("popup", self.popups)
        x, y = self.at(step.x, step.y)
        self.browser.press(x, y)
        self.browser.release(x, y)
        popup = Rect(x + dx, y + dy, width, height)
        self.shows(popup, self.reference.picture(f"popup-{self.popups}"),
                   f"the {step.thing} popup at the pointer listing {', '.join(step.items)}")
        ix, iy = self.reference.numbers("item", self.popups)
        self.browser.click(popup.left + ix, popup.top + iy)
        # The popup closes, and the handler goes on once the page has resumed the popup's loop: the
        # game takes the next press after that, as a player's comes.
        shown = self.reference.picture(f"popup-{self.popups}")
        self.wait(f"the {step.thing} popup closed", lambda: differing(crop(self.browser.screenshot(), popup), shown) > 0)
        self.browser.settle()

    def box(self, step: Box):
        self.boxes += 1
        title = self.reference.places[("title", self.boxes)][0]
        if title != step.title:
            fail(f"box {self.boxes} offscreen is titled {title!r}, the walkthrough says {step.title!r}")
        dx, dy, width, height = self.reference.numbers("box", self.boxes)
        expected = Rect(self.scene.left + dx, self.scene.top + dy, width, height)
        # The prompt and the OK button as offscreen. The box around them is narrower or wider by what
        # it leaves for its title beside the frame's buttons, measured in the frame's title font,
        # which the browser's Qt has of its own; centred over the scene all the same.
        prompt = self.part("prompt", expected, f"the prompt of the box {step.title!r}: {step.prompt!r}")
        ok = self.part("ok", expected, f"the OK button of the box {step.title!r}")
        px, py, _, _ = self.reference.numbers("prompt", self.boxes)
        ox, _, ow, _ = self.reference.numbers("ok", self.boxes)
        left, top = prompt.left - px, prompt.top - py
        box = Rect(left, top, ok.left + ow + (width - ox - ow) - left, height)
        self.session.note(f"the box stands at {box}; offscreen {width} x {height}")
        if abs(box.middle[0] - self.scene.middle[0]) > FRAME_REACH or abs(
                box.middle[1] - self.scene.middle[1]) > FRAME_REACH:
            fail(f"the box {step.title!r} stands at {box}, not over the middle of the scene {self.scene}")
        picture = crop(self.browser.screenshot(), box)
        caption = Rect(box.left, box.top - TITLE_BAR, box.width, TITLE_BAR)
        if not ink(crop(self.browser.screenshot(), caption)):
            fail(f"the box {step.title!r} has no caption above it")
        if not self.fire_in_box:
            self.fire_turns("a box open")
            self.fire_in_box = True
        # Modal: a press on the scene beside the box changes nothing there.
        before = crop(self.browser.screenshot(), box)
        self.browser.click(*self.white)
        if differing(crop(self.browser.screenshot(), box), before, 0):
            fail(f"a press beside the box {step.title!r} reached it")
        self.browser.enter()
        if step is not self.game.steps[-1]:
            self.wait(f"the box {step.title!r} closed by Enter",
                      lambda: differing(crop(self.browser.screenshot(), box), picture) > 0)
            self.browser.settle()

    def drag_bucket(self):
        """The bucket in the inventory drags an outline that follows the pointer and goes at the
        release, leaving everything as it was."""
        self.drag_due, self.dragged = False, True
        bucket = self.game.things["Bucket of water in the inventory"].rect.moved(self.scene.left, self.scene.top)
        before = self.browser.screenshot()
        x, y = bucket.middle
        self.browser.press(x, y)
        self.browser.move(x + 40, y + 30, held=True)
        moved = bucket.moved(40, 30)
        edge = Rect(moved.left, moved.top, moved.width, 1)
        inside = Rect(moved.left + 2, moved.top + 2, moved.width - 4, moved.height - 4)
        def drawn():
            shot = self.browser.screenshot()
            if os.environ.get("QUIB_E2E_SHOTS"):
                shot.save(os.path.join(os.environ["QUIB_E2E_SHOTS"], "web-drag.png"))
            # A dotted line: every other pixel of the edge.
            return differing(crop(shot, edge), crop(before, edge), 0) >= moved.width // 3

        self.wait("the bucket's drag outline moved with the pointer", drawn)
        if differing(crop(self.browser.screenshot(), inside), crop(before, inside), 0):
            fail("the drag outline is not an outline: its inside changed")
        self.browser.release(x + 40, y + 30)
        self.wait("the outline gone at the release",
                  lambda: differing(crop(self.browser.screenshot(), edge), crop(before, edge), 0) == 0)
        self.session.note("dragged the bucket: its outline followed and went")


def ink(picture: Image.Image) -> bool:
    """Whether a strip holds text: dark pixels on a light bar, or light ones on a dark bar."""
    levels = picture.convert("L").getextrema()
    return levels[1] - levels[0] > 100


def main(page: str, reference_program: str) -> None:
    game = load()
    chooses = [step for step in game.steps if isinstance(step, Choose)]
    intro, scene = game.windows["intro"].rect, game.windows["scene"].rect

    with Session("web: the game in headless Chromium") as s:
        reference = Reference(s, reference_program, chooses)
        site = Site(s, page)
        browser = Browser(s, *SCREEN)
        player = WebPlayer(s, browser, reference, game)

        def page_says(expression: str):
            return browser.evaluate(expression)

        # --- The page, as it loads: its title, icon and progress bar.
        browser.navigate(site.url + "index.html")
        player.wait("the page", lambda: page_says("document.readyState") == "complete")
        if page_says("document.title") != game.title:
            fail(f"the page's title is {page_says('document.title')!r}, expected {game.title!r}")
        icon = page_says("document.querySelector('link[rel=icon]').getAttribute('href')")
        if icon != "doreruda.png" or not os.path.exists(os.path.join(page, icon)):
            fail(f"the page's icon is {icon!r}")

        # --- The intro at its place, as this build draws it: a window in a frame, not the page.
        player.shows(intro, reference.picture("intro"), "the intro")
        if page_says("document.getElementById('progress').value") != page_says(
                "document.getElementById('progress').max"):
            fail("the progress bar did not reach its end")
        shot = browser.screenshot()
        caption = Rect(intro.left, intro.top - TITLE_BAR, intro.width, TITLE_BAR)
        if not ink(crop(shot, caption)) or shot.getpixel((2, 2)) == shot.getpixel(intro.middle):
            fail("the intro has no caption above it, or fills the page")

        # --- Enter on "BEGIN >", which holds the focus: the scene, in its frame with its caption.
        browser.enter()
        first_scene = reference.picture("scene")
        first_fire = crop(first_scene, game.things[game.turning].rect)

        def scene_but_fire() -> int:
            picture = crop(browser.screenshot(), scene)
            picture.paste(first_fire, (player.fire.left - scene.left, player.fire.top - scene.top))
            return differing(picture, first_scene)

        player.wait("the scene after Enter on BEGIN >", lambda: scene_but_fire() == 0,
                    seen=lambda: f"{scene_but_fire()} pixels differ")
        shot = browser.screenshot()
        if not ink(crop(shot, Rect(scene.left, scene.top - TITLE_BAR, scene.width, TITLE_BAR))):
            fail("the scene has no caption above it")
        player.fire_turns("the scene alone")

        # --- The pointer: a cross over a thing, the arrow over the white.
        def pointer():
            return page_says("getComputedStyle(document.getElementById('canvas')).cursor")

        browser.move(*player.at(*game.things["Sun"].rect.middle))
        player.wait("a cross pointer over the sun", lambda: pointer() == "crosshair", seen=pointer)
        browser.move(*player.white)
        player.wait("the arrow over the white", lambda: pointer() == "default", seen=pointer)

        # --- The walkthrough, to the win.
        walk(player, game, note=s.note)
        if not player.dragged:
            fail("the walkthrough never put the bucket in the inventory to drag")

        # --- The end page, and a game anew.
        player.wait("the end page", lambda: page_says("(e => !!e && !e.hidden)(document.getElementById('ended'))"),
                    seen=lambda: f"the page's console ended with {browser.console[-5:]}")
        if page_says("document.getElementById('again').textContent") != "Play again":
            fail("the end page offers no play again")
        mark = len(browser.events)
        browser.evaluate("document.getElementById('again').click()")
        player.wait("the page loaded anew",
                    lambda: any(method == "Page.loadEventFired" for method, _ in browser.events[mark:]))
        player.shows(intro, reference.picture("intro"), "the intro of a game anew")

        # Nothing but the page's own files was asked for, and Qt reported no trouble.
        strangers = [url for url in browser.requests if not url.startswith(site.url)]
        if strangers:
            fail(f"the page asked for more than its own files: {strangers}")
        broken = [line for line in browser.console if "not supported" in line or line.startswith("exception")]
        if broken:
            fail(f"the page reported: {broken[:5]}")
        browser.close()
        site.close()
        print(f"web: {player.popups} popups and {player.boxes} boxes as drawn offscreen, the fire turning, "
              f"the cross pointer, the bucket's outline, the end page; {len(browser.requests)} requests; text edges "
              f"differed from the offscreen drawing by up to {largest_edge[0]} of 255 levels")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: play.py PAGE-FOLDER WEB-REFERENCE")
    main(sys.argv[1], sys.argv[2])

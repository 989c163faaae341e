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
from quibdriver.session import Session, fail
from quibdriver.walkthrough import Box, Choose, Rect, load

SCREEN = (800, 600)  # the page's screen, as dist/web/page.cmake makes it


def differing(a: Image.Image, b: Image.Image) -> int:
    """How many pixels of two pictures of one size differ."""
    if a.size != b.size:
        return a.width * a.height
    difference = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).convert("L")
    return sum(difference.point(lambda v: 255 if v else 0).histogram()[255:])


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

    def picture(self, name: str) -> Image.Image:
        return Image.open(os.path.join(self.folder, f"{name}.png")).convert("RGB")

    def numbers(self, kind: str, number: int) -> list[int]:
        return [int(v) for v in self.places[(kind, number)]]


def main(page: str, reference_program: str) -> None:
    game = load()
    chooses = [step for step in game.steps if isinstance(step, Choose)]
    intro, scene = game.windows["intro"].rect, game.windows["scene"].rect

    with Session("web: the game in headless Chromium") as s:
        reference = Reference(s, reference_program, chooses)
        site = Site(s, page)
        browser = Browser(s, *SCREEN)
        chromium = browser.process

        def wait(what, condition, **options):
            return s.wait(what, condition, alive=chromium, look_again=0.05, **options)

        def shown(rect: Rect, picture: Image.Image, what: str):
            """Waits until that part of the page shows the picture, pixel for pixel."""
            last = [None]

            def same():
                last[0] = differing(crop(browser.screenshot(), rect), picture)
                return last[0] == 0

            wait(what, same, seen=lambda: f"{last[0]} of {rect.width * rect.height} pixels differ")
            s.note(f"shown: {what} at {rect}")

        # --- The page, as it loads.
        browser.navigate(site.url + "index.html")
        wait("the page", lambda: browser.evaluate("document.readyState") == "complete")
        if browser.evaluate("document.title") != game.title:
            fail(f"the page's title is {browser.evaluate('document.title')!r}, expected {game.title!r}")
        icon = browser.evaluate("document.querySelector('link[rel=icon]').getAttribute('href')")
        if icon != "doreruda.png" or not os.path.exists(os.path.join(page, icon)):
            fail(f"the page's icon is {icon!r}")
        if not browser.evaluate("document.getElementById('progress').max > 0"):
            fail("the progress bar has no size to reach")

        # --- The intro: at its place, as this build draws it, a window and not the whole page.
        shown(intro, reference.picture("intro"), "the intro")
        around = browser.screenshot()
        corner = around.getpixel((2, 2))
        if around.getpixel((intro.left - 1, intro.top + intro.height // 2)) == around.getpixel(
                (intro.left + 1, intro.top + intro.height // 2)) == corner:
            fail("the intro has no frame")
        if browser.evaluate("document.getElementById('progress').value") != browser.evaluate(
                "document.getElementById('progress').max"):
            fail("the progress bar did not reach its end")

        # Enter on "BEGIN >", which holds the focus: the scene, in its frame with its caption.
        browser.enter()
        fire = game.things[game.turning].rect.moved(scene.left, scene.top)
        first_scene = reference.picture("scene")
        first_fire = crop(first_scene, game.things[game.turning].rect)

        def scene_outside_fire():
            picture = crop(browser.screenshot(), scene)
            picture.paste(first_fire, (fire.left - scene.left, fire.top - scene.top))
            return differing(picture, first_scene) == 0

        wait("the scene after Enter on BEGIN >", scene_outside_fire)
        shot = browser.screenshot()
        title_bar = Rect(scene.left, scene.top - 12, scene.width, 8)
        if len(set(crop(shot, title_bar).getdata())) < 3:
            fail("the scene has no title bar with its caption above its client area")
        if crop(shot, intro) == crop(around, intro):
            fail("the intro still stands where it stood")

        def fire_turns(what: str):
            """Waits for the fire's two frames: the one it shows now, then another, then the first."""
            now = crop(browser.screenshot(), fire)
            wait(f"the fire's other frame ({what})", lambda: differing(crop(browser.screenshot(), fire), now) > 0)
            wait(f"the fire's first frame again ({what})",
                 lambda: differing(crop(browser.screenshot(), fire), now) == 0)

        fire_turns("the scene alone")

        # --- The pointer: a cross over a thing, the arrow over the white.
        def pointer():
            return browser.evaluate("getComputedStyle(document.getElementById('canvas')).cursor")

        sun = game.things["Sun"].rect
        browser.move(scene.left + sun.middle[0], scene.top + sun.middle[1])
        wait("a cross pointer over the sun", lambda: pointer() == "crosshair", seen=pointer)
        white = game.spots["white"]
        browser.move(scene.left + white[0], scene.top + white[1])
        wait("the arrow over the white", lambda: pointer() == "default", seen=pointer)

        # --- The walkthrough.
        popups = boxes = 0
        dragged = fire_in_box = False
        for step in game.steps:
            if isinstance(step, Choose):
                popups += 1
                dx, dy, width, height = reference.numbers("popup", popups)
                x, y = scene.left + step.x, scene.top + step.y
                s.note(f"press at {step.x},{step.y} for {step.thing}: {step.item}")
                browser.press(x, y)
                browser.release(x, y)
                popup = Rect(x + dx, y + dy, width, height)
                shown(popup, reference.picture(f"popup-{popups}"),
                      f"the {step.thing} popup listing {', '.join(step.items)}")
                ix, iy = reference.numbers("item", popups)
                browser.click(popup.left + ix, popup.top + iy)
            elif isinstance(step, Box):
                boxes += 1
                dx, dy, width, height = reference.numbers("box", boxes)
                if reference.places[("title", boxes)][0] != step.title:
                    fail(f"box {boxes} is titled {reference.places[('title', boxes)][0]!r}, expected {step.title!r}")
                box = Rect(scene.left + dx, scene.top + dy, width, height)
                shown(box, reference.picture(f"box-{boxes}"), f"the box {step.title!r}: {step.prompt!r}")
                if not fire_in_box:
                    fire_turns("a box open")
                    fire_in_box = True
                # Modal: a press on the scene beside it changes nothing.
                before = browser.screenshot()
                browser.click(scene.left + white[0], scene.top + white[1])
                if differing(crop(browser.screenshot(), box), crop(before, box)):
                    fail("a press beside the box reached it or closed it")
                browser.enter()
                last = step is game.steps[-1]
                if not last:
                    wait(f"the box {step.title!r} closed",
                         lambda: differing(crop(browser.screenshot(), box), reference.picture(f"box-{boxes}")) > 0)
                if step.prompt.startswith("Picked up") and not dragged:
                    drag_bucket(browser, wait, game, scene)
                    dragged = True

        # --- The end page, and a game anew.
        wait("the end page", lambda: browser.evaluate("!document.getElementById('ended').hidden"))
        if browser.evaluate("document.getElementById('again').textContent") != "Play again":
            fail("the end page offers no play again")
        if not dragged:
            fail("the walkthrough had no bucket to drag")
        browser.evaluate("document.getElementById('again').click()")
        shown(intro, reference.picture("intro"), "the intro of a game anew")

        # Nothing but the page's own files was asked for.
        strangers = [url for url in browser.requests if not url.startswith(site.url) and not url.startswith(
            ("blob:", "data:"))]
        if strangers:
            fail(f"the page asked for more than its own files: {strangers}")
        broken = [line for line in browser.console if "not supported" in line or line.startswith("exception")]
        if broken:
            fail(f"the page reported: {broken[:5]}")
        browser.close()
        site.close()
        print(f"web: {popups} popups and {boxes} boxes as drawn offscreen, the fire turning, the cross pointer, "
              f"the bucket's outline and the end page; requests: {len(browser.requests)}")


def drag_bucket(browser: Browser, wait, game, scene: Rect) -> None:
    """The bucket in the inventory drags an outline that follows the pointer and goes at the release."""
    bucket = game.things["Bucket of water in the inventory"].rect.moved(scene.left, scene.top)
    before = browser.screenshot()
    x, y = bucket.middle
    browser.press(x, y)
    browser.move(x + 40, y + 30, held=True)
    moved = bucket.moved(40, 30)
    # The outline: the moved rectangle's edge drawn, its inside left as it was.
    wait("the bucket's drag outline", lambda: differing(crop(browser.screenshot(), Rect(
        moved.left, moved.top, moved.width, 1)), crop(before, Rect(moved.left, moved.top, moved.width, 1))) > 0)
    browser.release(x + 40, y + 30)
    wait("the outline gone at the release", lambda: differing(crop(browser.screenshot(), Rect(
        moved.left, moved.top, moved.width, 1)), crop(before, Rect(moved.left, moved.top, moved.width, 1))) == 0)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: play.py PAGE-FOLDER WEB-REFERENCE")
    main(sys.argv[1], sys.argv[2])

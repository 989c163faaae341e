"""The game's page against the bare reference's in headless Chromium (bench/web.sh runs it).

    web.py GAME-PAGE GAME-NAME BARE-PAGE BARE-NAME

Sizes: the program (.wasm) and its JavaScript (.js), raw and in their gzip and brotli copies.

Times, each load in a Chromium of its own on a fresh profile, from just before `Page.navigate`:
- the page's first contentful paint, from its paint timing entries (its loading panel);
- the .wasm's last byte, from its resource timing entry;
- the program running: the page shows its screen, as Qt's loader does once the program is compiled
  and instantiated (a mutation observer the benchmark adds to the page notes the moment);
- the intro's first paint: the first frame of the browser's screencast (Page.screencastFrame, the
  moment the compositor drew it) whose intro area shows the intro as it stands once loaded;
- "BEGIN >" taking a click: the first click on its middle that the program acts on. Clicks start
  once the intro is seen; after each, the page runs its queued tasks and draws two frames, and only
  if the intro then stands as painted, untouched, does another click go;
- the scene's first paint: the first frame after the first click whose scene area shows the scene.
A first load of each, not counted, gives the intro and the scene as they stand. RUNS loads of each,
taking turns, the order swapped every round; medians, and the ratio game / reference of one run.
BENCH_FRAMES=DIR keeps every frame of every load there, for a person to look at.
"""

from __future__ import annotations

import base64
import io
import json
import os
import re
import statistics
import sys
import time

from PIL import Image, ImageChops

from quibdriver.browser import Browser, Site
from quibdriver.session import Session, fail

SCREEN = (800, 600)  # the page's screen, as dist/web/page.cmake makes it


def places() -> dict[str, tuple[int, int, int, int]]:
    """The places the tests hold both programs to (tests/support/places.h), by name."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support", "places.h")
    with open(path, encoding="utf-8") as header:
        return {name: tuple(int(v) for v in numbers.split(","))
                for name, numbers in re.findall(r"Rect (k\w+)\{([-\d, ]+)\}", header.read())}


PLACES = places()
# On the page, whose screen stands where the desktop's does: the intro's and the scene's client
# areas, the middle of "BEGIN >", and the fire, which turns on its own.
INTRO, SCENE = PLACES["kIntroClientArea"], PLACES["kSceneClientArea"]
CLICK = (INTRO[0] + PLACES["kBeginButton"][0] + PLACES["kBeginButton"][2] // 2,
         INTRO[1] + PLACES["kBeginButton"][1] + PLACES["kBeginButton"][3] // 2)
FIRE = PLACES["kFire1"]  # within the scene
CORNER = (2, 2)  # a point of the screen outside every window
PAGE_COLOURS = {(0x3a, 0x6e, 0xa5), (255, 255, 255)}  # the page's own background, and a blank page's
# How much of an area may differ from how it stands once drawn, and still be that drawing: the
# game's fire, 92 x 106 of the scene, may show its other frame.
LEEWAY = 0.04
PIXEL = 32  # a pixel differs when a channel differs by more than this


# Kept in the page by the script the benchmark adds to it (nothing of the page's own is changed).
RUNNING = """addEventListener("DOMContentLoaded", () => {
    const screen = document.getElementById("screen");
    new MutationObserver((_, observer) => {
        if (!screen.hidden) {
            window.benchRunning = performance.now();
            observer.disconnect();
        }
    }).observe(screen, {attributes: true, attributeFilter: ["hidden"]});
});"""
# When the page's first contentful paint was, when the .wasm's last byte came, when the program
# started running: in milliseconds on the wall clock.
MARKS = """JSON.stringify([
    (performance.getEntriesByName("first-contentful-paint")[0] || {startTime: NaN}).startTime,
    performance.getEntriesByType("resource").find(e => e.name.endsWith(".wasm")).responseEnd,
    window.benchRunning].map(t => performance.timeOrigin + t))"""


def sizes(page: str, name: str) -> dict[str, int]:
    found = {}
    for kind in ("wasm", "js"):
        for suffix, label in (("", "raw"), (".gz", "gzip"), (".br", "brotli")):
            found[f"{kind} {label}"] = os.path.getsize(os.path.join(page, f"{name}.{kind}{suffix}"))
    return found


def crop(picture: Image.Image, area) -> Image.Image:
    left, top, width, height = area
    return picture.crop((left, top, left + width, top + height))


def differing(a: Image.Image, b: Image.Image) -> float:
    """The share of the pixels of two pictures of one size that differ."""
    difference = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > PIXEL // 3 else 0)
    return difference.histogram()[255] / (a.width * a.height)


def but_fire(scene: Image.Image, drawn: Image.Image) -> Image.Image:
    """The scene with the fire as it stands in `drawn`."""
    left, top, width, height = FIRE
    scene.paste(drawn.crop((left, top, left + width, top + height)), (left, top))
    return scene


def shows_program(picture: Image.Image) -> bool:
    """Qt's screen in place of the page's panel, and the intro drawn on it: more than a background's
    few colours in its area."""
    return (picture.getpixel(CORNER) not in PAGE_COLOURS
            and len(set(crop(picture, INTRO).getdata())) > 8)


class WatchedBrowser(Browser):
    """The browser with its screencast on: every frame the compositor draws is sent with the moment
    it was drawn (the wall clock, as time.time()), and acknowledged the moment it arrives, so that
    the next one is sent without waiting for the benchmark to look at this one."""

    def __init__(self, session: Session):
        self.frames: list[tuple[float, float, str]] = []  # drawn, arrived, PNG in base64
        self._acknowledgements: set[int] = set()
        super().__init__(session, *SCREEN)
        self.call("Page.startScreencast", format="png", everyNthFrame=1)
        # The moment the page shows the program's screen: Qt's loader does so once the program is
        # compiled and instantiated, as it starts running.
        self.call("Page.addScriptToEvaluateOnNewDocument", source=RUNNING)
        self.call("Performance.enable")

    def _receive(self):
        before = len(self.events)
        super()._receive()
        for number in [n for n in self._acknowledgements if n in self.answers]:
            self._acknowledgements.discard(number)
            self.answers.pop(number)
        if len(self.events) > before and self.events[-1][0] == "Page.screencastFrame":
            params = self.events[-1][1]
            self.frames.append((params["metadata"]["timestamp"], time.time(), params["data"]))
            self.last_id += 1
            self._acknowledgements.add(self.last_id)
            self.ws.send(json.dumps({"id": self.last_id, "method": "Page.screencastFrameAck",
                                     "params": {"sessionId": params["sessionId"]}}))

    def first_frame(self, what: str, since: float, test, start: int = 0):
        """Waits for the first frame drawn at or after `since`, from the `start`th on, that passes
        `test`; returns its index, the moment it was drawn and its picture."""
        position = [start]

        def found():
            while position[0] < len(self.frames):
                index = position[0]
                position[0] += 1
                drawn, _, data = self.frames[index]
                if drawn >= since:
                    picture = Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")
                    if test(picture):
                        return index, drawn, picture
            return None

        return self.session.wait(what, found, alive=self.process)

    def handled(self):
        """Returns once the page has run what it had queued and drawn two frames after it: what a
        click asked of the program is done and on the screen."""
        self.evaluate("new Promise(done => requestAnimationFrame(() => setTimeout(() =>"
                      " requestAnimationFrame(() => setTimeout(done)))))", promise=True)


class Load:
    """One load of a page in a Chromium of its own, to the scene's first paint."""

    made = 0

    def __init__(self, which: str, page: str, looks: dict[str, Image.Image] | None):
        Load.made += 1
        with Session("web benchmark") as s:
            site = Site(s, page)
            browser = WatchedBrowser(s)
            # Every load downloads the program, as a first visit does (the profile is new as well).
            browser.call("Network.setCacheDisabled", cacheDisabled=True)
            s.wait("a blank page", lambda: browser.evaluate("document.readyState") == "complete",
                   alive=browser.process)
            self.looks = looks if looks is not None else {}
            mark = len(browser.events)
            start = time.time()
            browser.navigate(site.url + "index.html")

            if looks is None:
                # A look before the page's document is there would find no page.
                s.wait("the page's document", lambda: any(
                    method == "Page.domContentEventFired" for method, _ in browser.events[mark:]),
                    alive=browser.process)
                # The first load: the intro and the scene as they stand once drawn, to know them.
                self.looks["intro"] = self.settled(s, browser, "the intro", INTRO,
                                                   lambda: shows_program(browser.screenshot()))
            intro = self.looks["intro"]
            index, painted, frame = browser.first_frame(
                "the intro's first paint", start, lambda frame: differing(crop(frame, INTRO), intro) <= LEEWAY / 4)
            painted_intro = crop(frame, INTRO)

            # Clicks on "BEGIN >", each once the page has done what the last one asked, until one
            # hands over: never a click more, which would land on the scene.
            clicks = 0
            first_click = time.time()
            while True:
                sent = time.time()
                browser.click(*CLICK)
                clicks += 1
                browser.handled()
                if differing(crop(browser.screenshot(), INTRO), painted_intro) > 0:
                    break
                if clicks == 100:
                    fail("BEGIN > took none of 100 clicks")

            if looks is None:
                before = crop(frame, SCENE)
                self.looks["scene"] = self.settled(
                    s, browser, "the scene", SCENE,
                    lambda: differing(crop(browser.screenshot(), SCENE), before) > 0.5)
            scene = self.looks["scene"]
            # Looked for from the first click on, as the clicks before the one taken changed nothing.
            _, shown, frame = browser.first_frame(
                "the scene's first paint", first_click, lambda frame: differing(crop(frame, SCENE), scene) <= LEEWAY,
                index)

            # The page's main thread until the scene's paint was seen: in its tasks, and in script
            # (JavaScript and the program's WebAssembly) within them.
            metrics = {m["name"]: m["value"] for m in browser.call("Performance.getMetrics")["metrics"]}
            self.tasks, self.script = metrics["TaskDuration"], metrics["ScriptDuration"]

            # No click reached the scene: it stands as first drawn, but for the fire; no popup is open.
            browser.handled()
            first = crop(frame, SCENE)
            if differing(but_fire(crop(browser.screenshot(), SCENE), first), first) > 0:
                fail(f"the scene changed after its first paint ({clicks} clicks sent)")

            folder = os.environ.get("BENCH_FRAMES")
            if folder:  # for a person: every frame of the load, named by the moment it was drawn
                for number, (drawn, _, data) in enumerate(browser.frames):
                    name = f"{Load.made:02}-{which}-{number:02}-{drawn - start:.3f}.png"
                    with open(os.path.join(folder, name), "wb") as out:
                        out.write(base64.b64decode(data))

            self.contentful, self.downloaded, self.running = (
                t / 1000 - start for t in json.loads(browser.evaluate(MARKS)))
            self.painted, self.clicked, self.shown = painted - start, sent - start, shown - start
            self.clicks = clicks
            self.lag = statistics.median(arrived - drawn for drawn, arrived, _ in browser.frames)
            browser.close()
            site.close()

    @staticmethod
    def settled(s: Session, browser: WatchedBrowser, what: str, area, condition) -> Image.Image:
        """The area once `condition` holds and the page has finished drawing: the same in two looks
        with the page's tasks and frames between them."""
        s.wait(what, condition, alive=browser.process, look_again=0.05)

        def same():
            browser.handled()
            first = crop(browser.screenshot(), area)
            browser.handled()
            return first if differing(crop(browser.screenshot(), area), first) <= LEEWAY else None

        return s.wait(f"{what} drawn to the end", same, alive=browser.process)


def load_again(which: str, page: str, looks, failures: list[str]) -> Load:
    """A load; one that fails (a wait that never ends on a machine this busy) is made again, twice
    at most, each time in a new browser."""
    for attempt in range(3):
        try:
            return Load(which, page, looks)
        except SystemExit:
            failures.append(which)
            if attempt == 2:
                raise
    raise AssertionError


def main(game_page, game_name, bare_page, bare_name):
    runs = int(os.environ.get("RUNS", "15"))
    pages = {"game": game_page, "bare": bare_page}
    failures: list[str] = []
    load_before = os.getloadavg()
    began = time.monotonic()
    looks = {which: load_again(which, page, None, failures).looks for which, page in pages.items()}
    results = {"game": [], "bare": []}
    for round in range(runs):
        for which in ("game", "bare") if round % 2 == 0 else ("bare", "game"):
            results[which].append(load_again(which, pages[which], looks[which], failures))
    load_after = os.getloadavg()

    game_sizes, bare_sizes = sizes(game_page, game_name), sizes(bare_page, bare_name)
    print(f"{'download (bytes)':<32}{'game':>12}{'bare':>12}{'ratio':>8}")
    for key in game_sizes:
        print(f"{key:<32}{game_sizes[key]:>12}{bare_sizes[key]:>12}{game_sizes[key] / bare_sizes[key]:>8.2f}")
    print(f"\n{'medians of ' + str(runs) + ' loads (s)':<32}{'game':>12}{'bare':>12}{'ratio':>8}"
          f"{'ratio by round (range)':>30}")
    figures = (("to the first contentful paint", lambda r: r.contentful),
               ("to the .wasm's last byte", lambda r: r.downloaded),
               ("to the program running", lambda r: r.running),
               ("to the intro's first paint", lambda r: r.painted),
               ("to BEGIN > taking a click", lambda r: r.clicked),
               ("to the scene's first paint", lambda r: r.shown),
               ("running to the intro's paint", lambda r: r.painted - r.running),
               ("click to the scene's paint", lambda r: r.shown - r.clicked),
               ("main thread busy, to the scene", lambda r: r.tasks),
               ("of it in script", lambda r: r.script),
               ("frame drawn to seen here", lambda r: r.lag))
    for label, figure in figures:
        game = statistics.median(figure(r) for r in results["game"])
        bare = statistics.median(figure(r) for r in results["bare"])
        # Each round's game against its own bare load, as the load of the machine drifts.
        rounds = [figure(g) / figure(b) for g, b in zip(results["game"], results["bare"])]
        spread = f"{statistics.median(rounds):.2f} ({min(rounds):.2f} to {max(rounds):.2f})"
        print(f"{label:<32}{game:>12.3f}{bare:>12.3f}{game / bare:>8.2f}{spread:>30}")
    for which in ("game", "bare"):
        print(f"{which}: to the intro's first paint "
              + " ".join(f"{r.painted:.3f}" for r in results[which])
              + "; clicks sent " + " ".join(str(r.clicks) for r in results[which]))
    print(f"{runs} loads of each after one of each not counted, {time.monotonic() - began:.0f} s; "
          f"loads made again: {len(failures)} ({', '.join(failures) or 'none'}); "
          f"load average {load_before[0]:.1f} at the start, {load_after[0]:.1f} at the end")


if __name__ == "__main__":
    main(*sys.argv[1:5])

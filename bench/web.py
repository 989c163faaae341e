"""The game's page against the bare reference's in headless Chromium (bench/web.sh runs it).

    web.py GAME-PAGE GAME-NAME BARE-PAGE BARE-NAME

Sizes: the program (.wasm) and its JavaScript (.js), raw and in their gzip and brotli copies. Times,
from just before the navigation: to the intro's first paint (the first screenshot of the intro's
client area, once the page shows the program's screen, with more than a background's few colours),
and to "BEGIN >" taking a click (a click on its middle after each screenshot, until one hands over:
the intro's area changes by more than a pressed button). RUNS loads of each, taking turns; medians,
and the ratio game / reference from the same run.
"""

from __future__ import annotations

import base64
import io
import os
import statistics
import sys
import time

from PIL import Image, ImageChops

from quibdriver.browser import Browser, Site
from quibdriver.session import Session

INTRO = (145, 144, 244, 269)  # the intro's client area, the same in both programs
BUTTON = (145 + 155 + 81 // 2, 144 + 240 + 21 // 2)  # the middle of "BEGIN >" on the page


def sizes(page: str, name: str) -> dict[str, int]:
    found = {}
    for kind in ("wasm", "js"):
        for suffix, label in (("", "raw"), (".gz", "gzip"), (".br", "brotli")):
            found[f"{kind} {label}"] = os.path.getsize(os.path.join(page, f"{name}.{kind}{suffix}"))
    return found


def one_load(browser: Browser, url: str) -> tuple[float, float, float]:
    """(first paint, ready for the click, the mean time between two looks) in seconds."""
    browser.navigate("about:blank")
    browser.session.wait("a blank page", lambda: browser.evaluate("document.readyState") == "complete")
    left, top, width, height = INTRO
    clip = {"x": left, "y": top, "width": width, "height": height, "scale": 1}
    def look():
        shot = browser.call("Page.captureScreenshot", format="png", clip=clip)
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")

    start = time.monotonic()
    mark = len(browser.events)
    browser.navigate(url)
    # The page's own HTML first: before it, there is no page to look at.
    browser.session.wait("the page's document", lambda: any(
        method == "Page.domContentEventFired" for method, _ in browser.events[mark:]))
    looks = 0
    while True:
        picture = look()
        looks += 1
        # The game's screen shown in place of the loading panel, and drawn on: more than a background.
        if len(set(picture.getdata())) > 8 and browser.evaluate("!document.getElementById('screen').hidden"):
            painted = time.monotonic() - start
            painted_picture = picture
            break
        if time.monotonic() - start > 120:
            sys.exit("the intro was never painted")
    while True:
        browser.click(*BUTTON)
        picture = look()
        looks += 1
        if handed_over(picture, painted_picture):
            ready = time.monotonic() - start
            break
        if time.monotonic() - start > 120:
            sys.exit("BEGIN > never took a click")
    return painted, ready, ready / looks


def handed_over(picture, intro) -> bool:
    """The intro's area shows something else than the intro: more than a pressed button changed."""
    box = ImageChops.difference(picture, intro).getbbox()
    return box is not None and (box[2] - box[0]) * (box[3] - box[1]) > 81 * 21 * 2


def main(game_page, game_name, bare_page, bare_name):
    runs = int(os.environ.get("RUNS", "7"))
    results = {"game": [], "bare": []}
    with Session("web benchmark") as s:
        sites = {"game": Site(s, game_page), "bare": Site(s, bare_page)}
        browser = Browser(s, 800, 600)
        # The browser's cache off: every load downloads the program, as a first visit does.
        browser.call("Network.setCacheDisabled", cacheDisabled=True)
        for _ in range(runs):
            for which in ("game", "bare"):
                results[which].append(one_load(browser, sites[which].url + "index.html"))
        browser.close()
        for site in sites.values():
            site.close()

    game_sizes, bare_sizes = sizes(game_page, game_name), sizes(bare_page, bare_name)
    print(f"{'download (bytes)':<24}{'game':>12}{'bare':>12}{'ratio':>8}")
    for key in game_sizes:
        print(f"{key:<24}{game_sizes[key]:>12}{bare_sizes[key]:>12}{game_sizes[key] / bare_sizes[key]:>8.2f}")
    print(f"\n{'medians of ' + str(runs) + ' loads (s)':<24}{'game':>12}{'bare':>12}{'ratio':>8}")
    for index, label in ((0, "to the first paint"), (1, "to BEGIN > clickable"), (2, "between two looks")):
        game = statistics.median(r[index] for r in results["game"])
        bare = statistics.median(r[index] for r in results["bare"])
        print(f"{label:<24}{game:>12.3f}{bare:>12.3f}{game / bare:>8.2f}")


if __name__ == "__main__":
    main(*sys.argv[1:5])

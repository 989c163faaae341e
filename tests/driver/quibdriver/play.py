"""Playing the walkthrough: `walk` hands each step to a driver, and `XPlayer` is the driver that plays
it on an X server with real pointer and key events.

A driver is any object with these methods (a driver that cannot see a kind of step leaves it out):
    choose(step: Choose)   press the thing, check the popup it opens, choose the item
    box(step: Box)         wait for the box, check it, answer it with its OK button
    things(step: Things)   (optional) check the scene's things as they are now

XPlayer checks each popup as it opens, before anything is chosen: that it stands at the pointer,
and its items (PopupItems, which any driver that can read a popup's pixels uses too).
"""

from __future__ import annotations

import os

from . import pixels
from .session import Failure, Session, fail
from .walkthrough import Box, Choose, Rect, Things, Walkthrough, load, px
from .x11 import XConnection


def walk(driver, game: Walkthrough | None = None, boxes: int | None = None, note=None) -> int:
    """Plays the walkthrough's steps through the driver, to the end or until `boxes` boxes are
    answered; returns the number of boxes answered."""
    game = game or load()
    answered = 0
    for step in game.steps:
        if note:
            note(f"line {step.line}: {step}")
        if isinstance(step, Things):
            if hasattr(driver, "things"):
                driver.things(step)
        elif isinstance(step, Choose):
            driver.choose(step)
        elif isinstance(step, Box):
            driver.box(step)
            answered += 1
            if answered == boxes:
                break
    return answered


class PopupItems:
    """What each popup shows, read off its pixels as it opens, for any driver that can see them: as
    many lines of text as the walkthrough lists items, each whole within the popup and standing in
    its share of the popup's height, and each caption alike in every popup (so an item
    missing, added, renamed or moved fails at once, with what the popup showed).

    selected:  whether each popup opens with its first item selected, as it does while a screen
               reader listens; a popup that shows another selection, or none once drawn, fails
    earlier:   the PopupItems of an earlier game, whose captions and popups' frame these are held
               to (a caption selected here reads as it did unselected there)
    """

    def __init__(self, session: Session, selected: bool = False, earlier: "PopupItems | None" = None):
        self.session = session
        self.selected = selected
        # Each item's caption as first seen, and the colour of the popups' frame.
        self.captions: dict[str, pixels.Mask] = earlier.captions if earlier else {}
        self.frame: int | None = earlier.frame if earlier else None
        self.seen: list[str] = []  # what each popup showed

    def read(self, picture, what: str) -> tuple[list[Rect], pixels.Mask, pixels.Band | None, bool]:
        """The popup's lines of text, once it has been drawn: a window is shown before it is drawn,
        and until then shows what was beneath it or nothing. The reading counts once the popup shows
        its frame (where an item is selected, the rest of its frame and the item's band) and two
        readings agree (a drawing may come in parts; the first item is selected just after the popup
        is shown); a drawing the server reports wakes the wait to read again. `picture()` reads the
        popup's pixels."""
        last = None

        def settled():
            nonlocal last
            shown = picture()
            # Its right edge is looked at once it is read: a caption too wide crosses it.
            # A popup of one item, selected, is one band: told by the frame of the popups before.
            band = pixels.selection(shown, self.frame if self.selected else None)
            if not band and not pixels.framed(shown, open_right=True):
                last = None
                return None
            mask = pixels.ink(shown, band)
            frame = band.frame if band else shown.at(0, 0)
            reading = (tuple(pixels.lines_of_text(mask)), mask, band, pixels.crossed(shown), frame)
            same = last is not None and reading == last
            last = reading
            # Selected, the popup is read once its selection shows; a selection where none belongs
            # is told at once.
            return reading if same and (band or not self.selected) else None

        def seen():
            if last is None:
                return "it shows no frame"
            selected = f"rows {band_rows(last[2])} selected" if last[2] else "no item selected"
            return f"it shows {len(last[0])} lines of text, {selected}"

        first = " with its first item selected" if self.selected else ""
        lines, mask, band, crossed, frame = self.session.wait(f"{what} being drawn{first}", settled,
                                                              look_again=0.05, seen=seen)
        if self.frame is None:
            self.frame = frame  # as the first popup drawn shows it (None where it is one band)
        return list(lines), mask, band, crossed

    def check(self, picture, step: Choose, menu: str, place=lambda: None) -> list[Rect]:
        """Reads the popup and fails at once unless it shows the step's items; returns its lines
        (each the bounds of a caption's ink within the popup)."""
        lines, mask, band, crossed = self.read(picture, f"the {menu} popup")
        where = place()
        seen = (f"the {menu} popup{f' at {where}' if where else ''}, {mask.width}x{mask.height}, shows"
                f" {len(lines)} lines of text ({', '.join(f'{r.height} px high at y {r.top}' for r in lines)})"
                f"{f', rows {band_rows(band)} selected' if band else ''}")
        self.seen.append(seen)
        if band and not self.selected:
            fail(f"{seen}; no item should be selected as it opens"
                 + (f" (framed in another colour all round than earlier popups, #{self.frame:06x})"
                    if band.frame is None else ""))
        if len(lines) != step.count:
            fail(f"{seen}; the walkthrough (line {step.line}) expects {step.count}: {', '.join(step.items)}")
        if band:
            inside = [n for n, line in enumerate(lines)
                      if line.top > band.area.top and line.top + line.height < band.area.top + band.area.height]
            if inside != [0] or band.area.top + band.area.height > round(mask.height / step.count) + 1:
                fail(f"{seen}; the selected band does not hold the first item alone, within its share of the height")
        for line in lines:
            if line.left < 3 or line.left + line.width > mask.width - 3:
                fail(f"{seen}; a caption is cut at the popup's edge: ink at x {line.left} to "
                     f"{line.left + line.width} of {mask.width}")
        if crossed:
            fail(f"{seen}; something crosses its right edge, which is not its frame")
        pitch = mask.height / step.count
        for n, line in enumerate(lines):
            if abs(line.top + line.height / 2 - pitch * (n + 0.5)) > pitch / 4:
                fail(f"{seen}; its lines do not stand one to each item's share of its height ({pitch:.1f} px)")
        for n, (item, line) in enumerate(zip(step.items, lines)):
            caption = mask.crop(line)
            known = self.captions.setdefault(item, caption)
            if not pixels.alike(known, caption):
                fail(f"{seen}; its item {n + 1} does not read '{item}' as before"
                     f" ({caption.width}x{caption.height} px of ink, before {known.width}x{known.height};"
                     f" {pixels.differences(known, caption)} pixels differ)")
        return lines


def band_rows(band: pixels.Band) -> str:
    return f"{band.area.top} to {band.area.top + band.area.height - 1}"


class XPlayer:
    """The game's windows on an X server, and the walkthrough's steps played there.

    scale:     the game's display scale (QT_SCALE_FACTOR)
    placement: "exact", or "size" where a window manager places windows as it likes
    press_after_focus: each press on a thing waits until the scene holds the keyboard (a window
               manager that gives it back after a box in its own time may take an earlier press
               only to activate the window)
    on_box:    called with (window, Box) before a box is answered
    on_popup:  called with (window, Choose) once a popup has been checked, before its item is chosen
    items:     the PopupItems that checks each popup (by default one of its own, no item selected)
    box_destroyed: after each box, waits until its window is destroyed, not only off the screen: the
               game destroys it as the handler that showed it goes on, and a press that comes before
               (the box gone from the screen, the handler not yet resumed) runs no handler, as it
               would run inside the one still waiting
    """

    def __init__(self, session: Session, x: XConnection, game: Walkthrough | None = None, scale: float = 1.0,
                 placement: str = "exact", press_after_focus: bool = False, on_box=None, on_popup=None,
                 items: PopupItems | None = None, box_destroyed: bool = False):
        self.session = session
        self.x = x
        self.game = game or load()
        self.scale = scale
        self.placement = placement
        self.press_after_focus = press_after_focus
        self.on_box = on_box
        self.on_popup = on_popup
        # Within a pixel at a fractional scale, where sizes and places may round either way.
        self.slack = 0 if float(scale).is_integer() else 1
        self.intro = self.scene = None
        self.items = items or PopupItems(session)
        self.box_destroyed = box_destroyed

    # --- Places.

    def near(self, got, want) -> bool:
        return len(got) == len(want) and all(abs(a - b) <= self.slack for a, b in zip(got, want))

    def screen(self, x: int, y: int, window: int) -> tuple[int, int]:
        """A point of a window, in the game's pixels, on the screen."""
        origin = self.x.geometry(window)
        return origin.left + px(x, self.scale), origin.top + px(y, self.scale)

    def in_place(self, window: int, name: str) -> tuple[bool, Rect, Rect]:
        got = self.x.geometry(window)
        want = self.game.windows[name].rect.scaled(self.scale)
        if self.placement == "size":
            return self.near((got.width, got.height), (want.width, want.height)), got, want
        return self.near((got.left, got.top, got.width, got.height),
                         (want.left, want.top, want.width, want.height)), got, want

    def expect_place(self, window: int, name: str):
        right, got, want = self.in_place(window, name)
        if not right:
            what = "is" if self.placement == "size" else "stands at"
            fail(f"the {name} window 0x{window:x} {what} {got}, expected {want}")

    def wait_keyboard(self, window: int, what: str):
        """Waits until the window holds the keyboard; under a compositor that places windows as it
        likes (placement "size"), until it has activated the window too: the game may give itself
        the focus first, and a key then is lost as the compositor's activation comes."""
        if self.placement == "size":
            self.x.wait_active(window, what)
        else:
            self.x.wait_focus(window, what)

    # --- The hand-over.

    def open_intro(self) -> int:
        self.intro = self.x.wait_window(self.game.title, "the intro window")
        self.session.note(f"intro 0x{self.intro:x} at {self.x.geometry(self.intro)}")
        self.expect_place(self.intro, "intro")
        return self.intro

    def hand_over(self, way: str = "click") -> int:
        """"BEGIN >" by a press on it, or by Enter once the intro holds the keyboard; waits for the
        scene and checks its place."""
        if way == "click":
            begin = self.game.button("intro", "BEGIN >").rect
            self.x.click(*self.screen(*begin.middle, self.intro))
        elif way == "key":
            self.x.wait_focus(self.intro, "the intro taking the keyboard")
            self.x.key("Return")
        else:
            raise ValueError(way)
        self.x.wait_gone(self.intro, "the intro leaving the screen")
        self.scene = self.x.wait_window(self.game.title, "the scene window")
        if self.scene == self.intro:
            fail("the intro window came back")
        self.session.note(f"scene 0x{self.scene:x} at {self.x.geometry(self.scene)}")
        self.expect_place(self.scene, "scene")
        return self.scene

    def focus_scene(self, press: bool = False):
        """Waits until the scene holds the keyboard; with `press`, first a press on its white surface,
        which does nothing (no window manager gives the focus otherwise). The focus arriving while a
        popup is open would close that popup, so the play begins once it is there."""
        if press:
            self.x.click(*self.screen(*self.game.spots["white"], self.scene))
        self.x.wait_focus(self.scene, "the scene taking the keyboard")
        shown = self.x.windows()
        if shown != [self.scene]:
            fail(f"windows other than the scene are shown: {self.x.describe(shown)}")

    # --- The steps.

    def check_popup(self, popup: int, step: Choose, pointer: tuple[int, int]) -> tuple[Rect, list[Rect]]:
        """Fails at once unless the popup stands at the pointer and shows the walkthrough's items."""
        menu = self.game.things[step.thing].menu
        place = None

        def picture():
            nonlocal place
            place = self.x.geometry(popup)
            return self.x.grab_window(popup)
        lines = self.items.check(picture, step, menu, lambda: place)
        if not self.near((place.left, place.top), pointer):
            fail(f"the {menu} popup opened at {place.left},{place.top}, the pointer is at {pointer[0]},{pointer[1]}")
        return place, lines

    def choose(self, step: Choose):
        thing = self.game.things[step.thing]
        what = f"the {thing.menu} popup of {step.thing} (line {step.line})"
        if self.press_after_focus:
            self.wait_keyboard(self.scene, "the scene taking the keyboard again")
        # A compositor that places windows as it likes (placement "size") may still move the scene,
        # or give it the focus again, just after it has framed and focused it; and the pointer of an
        # X server that follows a compositor's (XWayland) may be put elsewhere when a surface comes
        # under that. A press aimed before went elsewhere, or its popup closed as the focus came, and
        # the press is aimed again, a few times at most.
        for attempt in range(1, 6):
            before = self.x.popups()
            if self.placement == "size":
                # Aimed within the scene as the server has it when it takes the press.
                self.x.click_in(self.scene, px(step.x, self.scale), px(step.y, self.scale))
                x, y = self.x.pointer()
            else:
                x, y = self.screen(step.x, step.y, self.scene)
                self.x.click(x, y)
            aimed = self.x.geometry(self.scene)

            def opened_or_moved():
                fresh = [w for w in self.x.popups() if w not in before]
                moved = self.placement == "size" and (self.x.geometry(self.scene) != aimed
                                                      or self.x.pointer() != (x, y))
                return (fresh[0] if fresh else None, moved) if fresh or moved else None
            popup, moved = self.session.wait(what, opened_or_moved, seen=self.x.describe,
                                             look_again=0.2 if self.placement == "size" else None)
            if not moved:
                self.x.watch_drawing(popup)
                try:
                    place, lines = self.check_popup(popup, step, (x, y))
                    break
                except Failure:
                    if self.placement != "size" or self.x.viewable(popup) or attempt == 5:
                        raise
                self.session.note(f"the popup closed before it was read: the press is aimed again")
                continue
            self.session.note(f"the scene moved from {aimed} to {self.x.geometry(self.scene)}, or the pointer"
                              f" from {x},{y} to {self.x.pointer()}: the press is aimed again")
            if popup:
                self.x.key("Escape")
                self.x.wait_gone(popup, "a popup opened by a press that missed closing")
        else:
            fail(f"{what}: the scene or the pointer kept moving")
        if self.on_popup:
            self.on_popup(popup, step)
        # A click on the item's line: it reaches the popup even before it has taken the keyboard.
        line = lines[step.index]
        self.x.click(place.left + place.width // 2, place.top + line.top + line.height // 2)
        self.x.wait_gone(popup, f"the {thing.menu} popup closing after '{step.item}'")

    def box(self, step: Box):
        """Waits for the box, lets `on_box` look at it, closes it with Enter once it holds the
        keyboard (which a slow run may take a while to give it), and waits until it is gone."""
        window = self.x.wait_window(step.title, f"the box '{step.title}' (line {step.line})")
        if self.on_box:
            self.on_box(window, step)
        self.x.give_focus(window)
        self.wait_keyboard(window, f"the box '{step.title}' taking the keyboard")
        self.x.key("Return")
        self.x.wait_gone(window, f"the box '{step.title}' closing")
        if self.box_destroyed:
            self.session.wait(f"the box '{step.title}' destroyed", lambda: self.x.known[window].destroyed,
                              alive=False, seen=self.x.describe)

    # --- The end.

    def end_of_game(self, game=None):
        """The game ends with status 0 and leaves no window on the screen."""
        (game or self.session.game).wait_exit(0)
        self.session.wait("the game's windows leaving the screen", lambda: not self.x.windows(),
                          alive=False, seen=self.x.describe)

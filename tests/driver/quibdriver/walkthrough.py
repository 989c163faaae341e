"""The game as every desktop test plays it, read once from tests/e2e/walkthrough.txt into records.

    from quibdriver.walkthrough import load
    game = load()
    game.windows["scene"].rect.left        # places in the game's own pixels
    game.things["Campfire"].menu           # "Fire", or None for a thing that opens none
    for step in game.steps: ...            # Things, Choose and Box records, in order

A row the reader does not know, a field missing, a number that is none, a press outside its thing or
an item its popup does not list stops the reading with the line's number: the file is checked as a
whole before any test starts a program.
"""

from __future__ import annotations

import functools
import os
from dataclasses import dataclass, field

PATH = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e",
                                     "walkthrough.txt"))


class WalkthroughError(Exception):
    pass


@dataclass(frozen=True)
class Rect:
    left: int
    top: int
    width: int
    height: int

    def contains(self, x: float, y: float) -> bool:
        return self.left <= x < self.left + self.width and self.top <= y < self.top + self.height

    @property
    def middle(self) -> tuple[int, int]:
        return self.left + self.width // 2, self.top + self.height // 2

    def scaled(self, scale: float) -> "Rect":
        """The same rectangle in a screen's pixels at this display scale (each number rounded)."""
        return Rect(*(px(v, scale) for v in (self.left, self.top, self.width, self.height)))

    def moved(self, dx: int, dy: int) -> "Rect":
        return Rect(self.left + dx, self.top + dy, self.width, self.height)

    def __str__(self) -> str:
        return f"{self.left},{self.top} {self.width}x{self.height}"


def px(value: float, scale: float) -> int:
    """The game's pixels to the screen's at this scale, rounded half up."""
    return int(value * scale + 0.5)


@dataclass(frozen=True)
class App:
    title: str  # the title of the boxes that have none of their own
    executable: str
    app_id: str  # the desktop entry's name and the Wayland app id


@dataclass(frozen=True)
class Window:
    name: str  # "intro" or "scene"
    caption: str
    rect: Rect  # its client area on the screen


@dataclass(frozen=True)
class Button:
    window: str
    name: str  # as a screen reader reads it
    rect: Rect  # within its window's client area


@dataclass(frozen=True)
class Thing:
    name: str  # as a screen reader reads it
    menu: str | None  # the name of the popup a press opens; None: it opens none
    rect: Rect  # within the scene


@dataclass(frozen=True)
class Things:
    """The scene's things from here on, in reading order; the hidden ones absent."""
    names: tuple[str, ...]
    line: int = field(default=0, compare=False)


@dataclass(frozen=True)
class Choose:
    """A press on a thing at x, y of the scene, and a choice of an item of the popup it opens."""
    thing: str
    item: str
    items: tuple[str, ...]  # what the popup lists then, in order
    x: int
    y: int
    line: int = field(default=0, compare=False)

    @property
    def index(self) -> int:
        """The item's place among the popup's items, from 0."""
        return self.items.index(self.item)

    @property
    def count(self) -> int:
        return len(self.items)


@dataclass(frozen=True)
class Box:
    """A message box that opens next, answered with its OK button."""
    title: str
    prompt: str
    line: int = field(default=0, compare=False)


Step = Things | Choose | Box


@dataclass(frozen=True)
class Walkthrough:
    app: App
    windows: dict[str, Window]
    story: str
    buttons: tuple[Button, ...]
    things: dict[str, Thing]  # in the file's order
    turning: str  # the thing whose picture changes on its own
    spots: dict[str, tuple[int, int]]  # points where a press does nothing
    steps: tuple[Step, ...]

    @property
    def title(self) -> str:
        """The caption both windows share."""
        captions = {window.caption for window in self.windows.values()}
        if len(captions) != 1:
            raise WalkthroughError(f"the windows have different captions: {sorted(captions)}")
        return captions.pop()

    def button(self, window: str, name: str) -> Button:
        for button in self.buttons:
            if button.window == window and button.name == name:
                return button
        raise WalkthroughError(f"the walkthrough has no button '{name}' in the {window}")

    def box_titles(self) -> list[str]:
        """Every box title of the walkthrough, each once, in order."""
        return list(dict.fromkeys(step.title for step in self.steps if isinstance(step, Box)))

    def menu_items(self) -> dict[str, set[str]]:
        """Each popup's items, as the walkthrough ever lists them."""
        menus: dict[str, set[str]] = {}
        for step in self.steps:
            if isinstance(step, Choose):
                menus.setdefault(self.things[step.thing].menu, set()).update(step.items)
        return menus


def split(field_text: str) -> tuple[str, ...]:
    return tuple(name.strip() for name in field_text.split(","))


def parse(text: str, source: str = "walkthrough.txt") -> Walkthrough:
    app = story = turning = None
    windows: dict[str, Window] = {}
    buttons: list[Button] = []
    things: dict[str, Thing] = {}
    spots: dict[str, tuple[int, int]] = {}
    steps: list[Step] = []

    for number, line in enumerate(text.splitlines(), start=1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue

        def error(message: str) -> WalkthroughError:
            return WalkthroughError(f"{source}:{number}: {message}: {line}")

        row = [f.strip() for f in line.split("|")]
        kind, fields = row[0], row[1:]
        wanted = {"app": 3, "window": 6, "story": 1, "button": 6, "thing": 6, "turns": 1, "spot": 3,
                  "things": 1, "choose": 4, "box": 2}
        if kind not in wanted:
            raise error("unknown row")
        if len(fields) != wanted[kind]:
            raise error(f"a {kind} row has {wanted[kind]} fields, this one {len(fields)}")

        def numbers(values: list[str]) -> list[int]:
            try:
                return [int(v) for v in values]
            except ValueError:
                raise error("not a whole number") from None

        if kind == "app":
            app = App(*fields)
        elif kind == "window":
            windows[fields[0]] = Window(fields[0], fields[1], Rect(*numbers(fields[2:])))
        elif kind == "story":
            story = fields[0]
        elif kind == "button":
            buttons.append(Button(fields[0], fields[1], Rect(*numbers(fields[2:]))))
        elif kind == "thing":
            things[fields[0]] = Thing(fields[0], None if fields[1] == "-" else fields[1],
                                      Rect(*numbers(fields[2:])))
        elif kind == "turns":
            turning = fields[0]
        elif kind == "spot":
            x, y = numbers(fields[1:])
            spots[fields[0]] = (x, y)
        elif kind == "things":
            names = split(fields[0])
            unknown = [n for n in names if n not in things]
            if unknown:
                raise error(f"no thing row for {', '.join(unknown)}")
            steps.append(Things(names, number))
        elif kind == "choose":
            press = fields[3].split()
            if len(press) != 2:
                raise error("the press is not 'x y'")
            x, y = numbers(press)
            step = Choose(fields[0], fields[1], split(fields[2]), x, y, number)
            if step.thing not in things:
                raise error(f"no thing row for {step.thing}")
            if things[step.thing].menu is None:
                raise error(f"{step.thing} opens no popup")
            if step.item not in step.items:
                raise error(f"the popup does not list '{step.item}'")
            if not things[step.thing].rect.contains(x, y):
                raise error(f"the press at {x},{y} lies outside {step.thing} ({things[step.thing].rect})")
            steps.append(step)
        elif kind == "box":
            steps.append(Box(fields[0], fields[1], number))

    missing = [name for name, value in (("app", app), ("story", story), ("turns", turning)) if value is None]
    missing += [f"window {name}" for name in ("intro", "scene") if name not in windows]
    if missing:
        raise WalkthroughError(f"{source}: no {', '.join(missing)} row")
    if turning not in things:
        raise WalkthroughError(f"{source}: the thing that turns, {turning}, has no thing row")
    return Walkthrough(app, windows, story, tuple(buttons), things, turning, spots, tuple(steps))


@functools.cache
def load(path: str = PATH) -> Walkthrough:
    """The walkthrough, read once per process."""
    with open(path, encoding="utf-8") as data:
        return parse(data.read(), os.path.basename(path))

#!/usr/bin/env python3
"""Plays the game to the win through the AT-SPI accessibility bus alone, as a screen reader does.

Usage: play.py PID_FILE [late]. It listens to the bus first, says "listening" on its standard output, and
then waits for the game's process id in PID_FILE: the game is started after it, as a player starts
the screen reader before the game. A game whose accessibility bridge is starting up while a listener
registers may never learn of that listener (Qt 6.4 reads the registered listeners before it
subscribes to news of new ones), and then tells it nothing. It plays the
walkthrough that every desktop test plays (tests/e2e/walkthrough.txt): everything is found by role
and name, read through the Text interface and pressed through the Action interface; no pointer or
key event is sent. Exits with 0 once the last box has been answered, or with 1 and what went wrong.

With "late" the bus's flags are off as the game starts, as on a desktop where no screen reader runs
yet: the game must join the bus all the same, and show nothing of the keyboard path (no thing of the
scene can take the focus) until the flags turn on, as a screen reader started after the game turns
them on (ScreenReaderEnabled through the session bus); from then on the whole game is played.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

SLOW = float(os.environ.get("QUIB_A11Y_SLOW", "1"))
PID_FILE = sys.argv[1]
LATE = sys.argv[2:] == ["late"]


def read_walkthrough():
    """The rows of walkthrough.txt, each a list of its fields."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "walkthrough.txt")
    with open(path, encoding="utf-8") as data:
        return [[field.strip() for field in line.split("|")]
                for line in data if line.strip() and not line.lstrip().startswith("#")]


def names(field):
    return [name.strip() for name in field.split(",")]


ROWS = read_walkthrough()
APP = next(row[1] for row in ROWS if row[0] == "app")
TITLE = next(row[2] for row in ROWS if row[0] == "window" and row[1] == "intro")
SCENE_TITLE = next(row[2] for row in ROWS if row[0] == "window" and row[1] == "scene")
STORY = next(row[1] for row in ROWS if row[0] == "story")
BEGIN = next(row[2] for row in ROWS if row[0] == "button" and row[1] == "intro")
# Each thing's popup, None for a thing that opens none.
MENUS = {row[1]: None if row[2] == "-" else row[2] for row in ROWS if row[0] == "thing"}
TURNING = next(row[1] for row in ROWS if row[0] == "turns")
STEPS = [row for row in ROWS if row[0] in ("things", "choose", "box")]


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


# What the game announced, in order: (event type, source, detail1, any_data).
heard = []


def listen(event):
    heard.append((event.type, event.source, event.detail1, event.any_data))


for kind in ("object:state-changed:showing", "object:children-changed"):
    pyatspi.Registry.registerEventListener(listen, kind)
print("listening", flush=True)


def read_pid():
    deadline = time.monotonic() + 30 * SLOW
    while time.monotonic() < deadline:
        try:
            with open(PID_FILE) as pid:
                text = pid.read().strip()
            if text:
                return int(text)
        except FileNotFoundError:
            pass
        time.sleep(0.02)
    print("FAIL: the game was not started", file=sys.stderr)
    sys.exit(1)


GAME_PID = read_pid()

context = GLib.MainContext.default()


def wait_for(what, condition, seconds=20):
    """Delivers the bus's events until the condition holds, and returns what it returned."""
    deadline = time.monotonic() + seconds * SLOW
    while True:
        while context.pending():
            context.iteration(False)
        result = condition()
        if result:
            return result
        if not game_running():
            fail(f"the game stopped while waiting for {what}")
        if time.monotonic() > deadline:
            told = "; ".join(f"{kind} {describe(source)} {detail} {describe(data)}"
                             for kind, source, detail, data in heard[-12:])
            fail(f"timed out waiting for {what}; the last events heard: {told}")
        time.sleep(0.02)


def describe(obj):
    try:
        return f"{obj.getRoleName()} '{obj.name}'"
    except Exception:  # not an accessible object, or one that is gone
        return repr(obj)


def game_running():
    try:
        with open(f"/proc/{GAME_PID}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    # Gone before the file was opened, or between opening and reading it.
    except (FileNotFoundError, ProcessLookupError):
        return False


def children(obj):
    return [child for child in obj if child is not None]


def descendants(obj):
    for child in children(obj):
        yield child
        yield from descendants(child)


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def role(obj):
    return obj.getRoleName()


def extents(obj):
    box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def middle(obj):
    x, y, width, height = extents(obj)
    return x + width // 2, y + height // 2


def actions(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def act(obj, name):
    names = actions(obj)
    if name not in names:
        fail(f"{role(obj)} '{obj.name}' offers {names}, not '{name}'")
    if not obj.queryAction().doAction(names.index(name)):
        fail(f"'{name}' on '{obj.name}' was refused")


def text_of(obj):
    text = obj.queryText()
    return text.getText(0, text.characterCount)


def expect(what, got, wanted):
    if got != wanted:
        fail(f"{what}: got {got!r}, expected {wanted!r}")


def application():
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.name == APP:
            return app
    return None


app = wait_for("the game on the accessibility bus", application)


def shown_frames():
    return [frame for frame in children(app) if role(frame) == "frame" and showing(frame)]


def scene_pane():
    """The surface of the scene window: the panel that holds the things."""
    for frame in shown_frames():
        for child in children(frame):
            if role(child) == "panel" and children(child):
                return frame, child
    return None


def things():
    """The scene's things as a screen reader lists them: name -> object, in reading order."""
    return {thing.name: thing for thing in children(scene_pane()[1])}


def expect_things(wanted):
    expect("the scene's things", list(things()), wanted)


def expect_nothing_pressable(why):
    for name, thing in things().items():
        if actions(thing):
            fail(f"'{name}' can be pressed while {why}")


def event_since(start, kind, source, detail1=None, name=None):
    for event_kind, event_source, event_detail, data in heard[start:]:
        if not event_kind.startswith(kind) or (source is not None and event_source != source):
            continue
        if detail1 is not None and event_detail != detail1:
            continue
        if name is not None and (data is None or data.name != name):
            continue
        return True
    return False


def told_shown(start, pane, name):
    """Whether a screen reader was told that the named thing came into the scene: as a new child of
    the pane, or, where the client library already knew the child from a reading of the tree and
    passes on no second "add", as shown."""
    return (event_since(start, "object:children-changed:add", pane, name=name)
            or event_since(start, "object:state-changed:showing", None, 1, name))


def open_menu(name, caption, wanted_items):
    """Presses a thing; returns its popup, checked for its name, its place and its items."""
    start = len(heard)
    thing = things()[name]
    at = middle(thing)
    act(thing, "Press")

    def popup():
        for kind, source, detail, _ in heard[start:]:
            if kind == "object:state-changed:showing" and detail == 1 and role(source) == "popup menu":
                return source
        return None

    menu = wait_for(f"the popup of '{name}'", popup)
    expect("the popup's name", menu.name, caption)
    # The popup is told of as shown as soon as it is; the place the display gives it may come a
    # moment later on a busy machine, so the place is waited for.
    deadline = time.monotonic() + 5 * SLOW
    while True:
        x, y, _, _ = extents(menu)
        if abs(x - at[0]) <= 1 and abs(y - at[1]) <= 1:
            break
        if time.monotonic() > deadline:
            fail(f"the popup of '{name}' opened at {x},{y}, not at the middle of the thing, {at}")
        time.sleep(0.02)
    expect(f"the items of '{caption}'", [item.name for item in children(menu) if showing(item)], wanted_items)
    expect_nothing_pressable("a popup is open")
    return menu


def choose(menu, caption):
    items = [item for item in children(menu) if item.name == caption and showing(item)]
    if not items:
        fail(f"'{caption}' is not listed in '{menu.name}'")
    act(items[0], "Press")
    wait_for(f"'{menu.name}' to close", lambda: not showing(menu))


def open_box():
    def alert():
        for child in children(app):
            if role(child) == "alert" and showing(child):
                return child
        return None

    return wait_for("a message box", alert)


def answer(title, prompt, last=False):
    """Reads the open box, checks it, and closes it with its OK button; the last one ends the game."""
    box = open_box()
    expect("the box's title", box.name, title)
    labels = [obj for obj in descendants(box) if role(obj) == "label" and showing(obj)]
    expect("the box's prompt", [text_of(label) for label in labels], [prompt])
    buttons = [obj for obj in descendants(box) if role(obj) == "push button" and showing(obj)]
    expect("the box's buttons", [button.name for button in buttons], ["OK"])
    expect_nothing_pressable("a box is open")
    act(buttons[0], "Press")
    if last:
        deadline = time.monotonic() + 20 * SLOW
        while game_running():
            if time.monotonic() > deadline:
                fail(f"the game still runs after '{title}' was closed")
            time.sleep(0.02)
        return
    wait_for(f"the box '{title}' to close", lambda: box not in children(app) or not showing(box))


def told_gone(start, pane, name):
    """Whether a screen reader was told that the named thing left the scene: as a child removed from
    the pane, or as no longer shown."""
    return (event_since(start, "object:children-changed:remove", pane, name=name)
            or event_since(start, "object:state-changed:showing", None, 0, name))


def check_scene(scene, pane, wanted):
    """The scene as it opens: its things in reading order, the hidden ones absent; pictures without
    a popup are plain images, the others buttons to press, each within the window and found at its
    middle."""
    expect_things(wanted)
    left, top, width, height = extents(scene)
    for name, thing in things().items():
        x, y, w, h = extents(thing)
        if w <= 0 or h <= 0 or x < left or y < top or x + w > left + width or y + h > top + height:
            fail(f"'{name}' stands at {x},{y} {w}x{h}, outside the scene window {left},{top} {width}x{height}")
        wanted_role = ("image", []) if MENUS[name] is None else ("push button", ["Press"])
        expect(f"the role and actions of '{name}'", (role(thing), actions(thing)), wanted_role)
        # The thing a screen reader finds at its middle is the one a press there would reach.
        hit = pane.queryComponent().getAccessibleAtPoint(*middle(thing), pyatspi.DESKTOP_COORDS)
        expect(f"the thing at the middle of '{name}'", hit.name if hit else None, name)

    # The turning thing changes its picture's place; it stays one and the same object.
    turning = things()[TURNING]
    before = extents(turning)
    wait_for(f"a turn of '{TURNING}'", lambda: extents(turning) != before, 10)
    if things()[TURNING] != turning:
        fail(f"a turn replaced the object of '{TURNING}'")

def focusable():
    return [name for name, thing in things().items() if thing.getState().contains(pyatspi.STATE_FOCUSABLE)]


def turn_flags_on():
    """With the flags off no thing is on the keyboard path; a screen reader comes and turns them on,
    and the things that take a press or drag are."""
    expect("the things on the keyboard path with no screen reader", focusable(), [])
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                    "string:ScreenReaderEnabled", "variant:boolean:true"],
                   check=True, stdout=subprocess.DEVNULL)
    on_path = [name for name in things() if MENUS[name] is not None]
    wait_for("the things on the keyboard path once a screen reader came", lambda: focusable() == on_path)



def play():
    # The intro: the story, then its button.
    intro = wait_for("the intro window", shown_frames)[0]
    expect("the intro window's name", intro.name, TITLE)
    story = [obj for obj in descendants(intro) if role(obj) == "text"]
    expect("the story", [text_of(obj) for obj in story], [STORY])
    begin = [obj for obj in descendants(intro) if role(obj) == "push button"]
    expect("the intro's buttons", [obj.name for obj in begin], [BEGIN])
    act(begin[0], "Press")
    wait_for("the scene window", lambda: not showing(intro) and scene_pane())
    scene, pane = scene_pane()
    expect("the scene window's name", scene.name, SCENE_TITLE)
    if LATE:
        turn_flags_on()

    # The walkthrough. A change of the things is checked while the box that follows it is open, and
    # screen readers are told of it once the verb is done, before the next verb (the verb that wins
    # ends the game instead); where no box follows, the change is checked once they have been told.
    last_box = max(i for i, row in enumerate(STEPS) if row[0] == "box")
    shown = None
    start = len(heard)
    told = None
    for i, row in enumerate(STEPS):
        following = next((later[0] for later in STEPS[i + 1:] if later[0] != "things"), None)
        if row[0] == "things":
            wanted = names(row[1])
            if shown is None:
                check_scene(scene, pane, wanted)
            elif following == "box":
                open_box()
                expect_things(wanted)
                told = (start, shown, wanted)
            else:
                expect_told(pane, start, shown, wanted)
                expect_things(wanted)
                if any(role(child) == "alert" for child in children(app)):
                    fail(f"a box opened as the things became {wanted}")
            shown = wanted
        elif row[0] == "choose":
            if told:
                expect_told(pane, *told)
                told = None
            thing, item, items = row[1], row[2], names(row[3])
            start = len(heard)
            choose(open_menu(thing, MENUS[thing], items), item)
        else:
            answer(row[1], row[2], last=i == last_box)


def expect_told(pane, start, before, after):
    """Waits until screen readers have been told, since event `start`, of every thing that came
    into the scene and every thing that left it."""
    for name in after:
        if name not in before:
            wait_for(f"'{name}' announced", lambda name=name: told_shown(start, pane, name))
    for name in before:
        if name not in after:
            wait_for(f"the going of '{name}' announced", lambda name=name: told_gone(start, pane, name))


try:
    play()
except Failure as failure:
    print(f"FAIL: {failure}", file=sys.stderr)
    sys.exit(1)
print("played to the win through the accessibility interface")

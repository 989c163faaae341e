#!/usr/bin/env python3
"""Plays the Windows build to the win under Wine, as a Windows player gets it, on an X server of its
own under openbox, with real pointer and key events, and with a home folder, XDG folders and a Wine
prefix of its own (Wine's menu builder off): the real home folder is left untouched, and checked.
Every popup is checked as it opens: at the pointer, its frame, as many lines as items, each caption
as the Linux build draws it. Every text the player reads is taken from the game as a player can take
it, with the keyboard, through Wine's clipboard, which is the X server's: the story selected and
copied out of its box, line by line as the box wraps it, and each message box copied whole (Ctrl+C
gives its title, prompt and button).

    wine.py zip ZIP VERSION LINUX_GAME READBOX
        unpacks the zip and checks what it holds; provokes a start-up failure and reads its message
        box (with READBOX, readbox.exe); plays the Linux build of the game to the win on the same
        display, then the zip's doreruda.exe, and fails where the two differ in the story's lines or
        in the size of a box or popup.
    wine.py installer SETUP VERSION COMPANY
        installs the game silently, checks the folder, the Start-menu shortcut and the uninstall
        entry, plays the game started from the shortcut's target to the win, uninstalls it silently
        and checks that nothing of it is left.

VERSION is the build's version. Screenshots of each step go to $QUIB_E2E_SHOTS when it names a folder.
"""

import difflib
import filecmp
import os
import pwd
import re
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "driver"))
sys.path.insert(0, HERE)

from quibdriver import pixels  # noqa: E402
from quibdriver.play import PopupItems, XPlayer, walk  # noqa: E402
from quibdriver.session import Session, fail  # noqa: E402
from quibdriver.walkthrough import Rect, load  # noqa: E402
from quibdriver.wine import Clipboard, Wine  # noqa: E402
import shortcut  # noqa: E402

GAME = load()
EXE = f"{GAME.app.executable}.exe"
# The story's box in the intro window, txtIntro, in the intro's own pixels.
STORY_BOX = Rect(5, 85, 226, 146)
# How Ctrl+C copies a message box: its title, its prompt and its one button between lines of dashes.
DASHES = "-" * 27


def box_copied(title: str, prompt: str) -> str:
    return "".join(f"{line}\n" for line in (DASHES, title, DASHES, prompt, DASHES, "OK   ", DASHES))


def same_file(a: str, b: str) -> bool:
    return os.path.isfile(a) and os.path.isfile(b) and filecmp.cmp(a, b, shallow=False)


def tree(folder: str) -> list[str]:
    """Every file and folder below `folder`, as paths relative to it, sorted."""
    found = []
    for parent, folders, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(parent, name), folder) for name in folders + files]
    return sorted(found)


def diff(a: list[str], b: list[str], a_name: str, b_name: str) -> str:
    return "\n".join(difflib.unified_diff(a, b, a_name, b_name, lineterm=""))


# ---- What the player sees --------------------------------------------------------------------------


class Play:
    """One play of the game to the win on the session's display: its windows drawn, the story read
    through the clipboard, every step of the walkthrough, and (`sizes`) each box's and popup's size
    in the order they come."""

    def __init__(self, session: Session, x, clipboard: Clipboard, items: PopupItems, copy_boxes: bool):
        self.session, self.x, self.clipboard = session, x, clipboard
        self.copy_boxes = copy_boxes
        self.sizes: list[str] = []
        self.player = XPlayer(session, x, press_after_focus=True, on_box=self.on_box, on_popup=self.on_popup)
        # One reading of the popups for every play: each caption drawn as in the plays before.
        self.player.items = items

    def size(self, window: int) -> str:
        place = self.x.geometry(window)
        return f"{place.width}x{place.height}"

    def on_popup(self, popup: int, step):
        self.sizes.append(f"popup of {step.thing} {self.size(popup)}")

    def on_box(self, box: int, step):
        self.sizes.append(f"box '{step.title}' {self.size(box)}")
        if self.copy_boxes:
            self.x.wait_focus(box, f"the box '{step.title}' taking the keyboard")
            self.session.shot(f"{step.title} {step.prompt}")
            self.clipboard.copy(self.x, "ctrl+c", want=box_copied(step.title, step.prompt),
                                what=f"the box '{step.title}' (line {step.line})")

    def drawn(self, window: int, what: str):
        self.x.watch_drawing(window)
        self.session.wait(f"the {what} window being drawn", lambda: pixels.drawn(self.x.grab(self.x.geometry(window))),
                          look_again=0.1)

    def settled(self, window: int, what: str):
        """The window's picture once two readings agree."""
        last = None

        def same():
            nonlocal last
            now = self.x.grab(self.x.geometry(window))
            agreed, last = now == last, now
            return now if agreed else None
        return self.session.wait(f"the {what} holding still", same, look_again=0.1)

    def read_story(self, intro: int) -> list[str]:
        """The story in its box, as the player reads it: all of it copied at once, all of it in view,
        then its lines as the box wraps them."""
        story, x = GAME.story, self.x
        x.watch_drawing(intro)
        unpressed = x.grab(x.geometry(intro))
        x.click(*self.player.screen(*STORY_BOX.middle, intro))
        # The box takes the keyboard with the press, and shows its cursor there: keys sent before the
        # game has seen the press may go to the button that held the keyboard.
        self.session.wait("the story's box showing its cursor after a press on it",
                          lambda: x.grab(x.geometry(intro)) != unpressed, look_again=0.1)
        self.clipboard.copy(x, "ctrl+a", "ctrl+c", want=story, what="the whole story")
        self.session.shot("story")
        # ... and all of it in view: the box stands as it is while the keyboard takes its cursor to the
        # end of the story, where a story longer than the box would scroll its first line away. The
        # keys are known to be handled once the copy of the selection they leave (all but the last
        # letter) is on the clipboard.
        before = self.settled(intro, "intro window")
        self.clipboard.copy(x, "shift+ctrl+End", "shift+Left", "ctrl+c", want=story[:-1],
                            what="the story but its last letter")
        # Only the box's first line, 2 pixels in and 14 tall at most, is compared: the end of the
        # selection has changed further down.
        may_change = Rect(STORY_BOX.left, STORY_BOX.top + 2 + 14, STORY_BOX.width, STORY_BOX.height - 2 - 14)
        moved, beyond = pixels.unmoved(before, self.settled(intro, "intro window"), may_change)
        if moved or beyond:
            fail(f"the story scrolls in its box, it is longer than the box: {moved} pixels of the intro moved")
        return self.story_lines()

    def story_lines(self) -> list[str]:
        """The story's lines as its box wraps them, each selected from its start to its end by the
        keyboard (Home, Shift+End) and copied, until the lines hold the whole story."""
        def bare(text: str) -> str:
            return text.replace(" ", "")
        story, lines = bare(GAME.story), []
        self.x.key("ctrl+Home")
        while bare("".join(lines)) != story:
            if len(lines) == 40:
                fail(f"the story's lines, copied one by one, do not make the story: {lines}")
            line = self.clipboard.copy(self.x, "Home", "shift+End", "ctrl+c", what=f"line {len(lines) + 1} of the story")
            lines.append(line)
            if not story.startswith(bare("".join(lines))):
                fail(f"line {len(lines)} of the story, '{line}', does not go on with the story: {lines}")
            self.x.key("Down")
        return lines

    def to_the_win(self) -> list[str]:
        """The whole game: the intro and its story (its lines returned), the scene, every verb of
        every thing, to the win."""
        player, x = self.player, self.x
        intro = player.open_intro()
        x.wait_focus(intro, "the intro taking the keyboard")
        self.drawn(intro, "intro")
        self.session.shot("intro")
        lines = self.read_story(intro)
        player.hand_over("click")
        # Under load Wine may take a moment more to take a window of its own off the screen.
        self.session.wait("the scene alone on the screen", lambda: x.windows() == [player.scene], seen=x.describe)
        player.focus_scene()
        self.drawn(player.scene, "scene")
        self.session.shot("scene")
        walk(player, note=self.session.note)
        player.end_of_game()
        return lines


# ---- A start-up failure ----------------------------------------------------------------------------


def failure_box(session: Session, wine: Wine, game: str, readbox: str):
    """As a player starting the game from Explorer meets one: a screen of 8 bits a pixel, on which the
    game cannot draw (on an X server of its own, with no window manager). Its one line shows in a box
    titled with the application title, the same line goes to standard error, and the game ends with
    status 1 once the box is closed."""
    display = session.env["DISPLAY"]
    session.start_xvfb("1024x768x8")
    x = session.x()
    title = GAME.app.title
    process = session.start_game([game], wrapper=["wine"])
    box = x.wait_window(title, "the box of the start-up failure")
    x.give_focus(box)
    x.wait_focus(box, "the box of the start-up failure taking the keyboard")
    # Read through its controls, as Wine's message box copies nothing with Ctrl+C.
    read = wine.read_box(readbox, title)
    failure = next((line[len("Static: "):] for line in read if line.startswith("Static: ")), "")
    if not failure.startswith(f"{GAME.app.executable}: cannot draw on this display: its screen has 8 bits a pixel"):
        fail(f"the failure's box says '{failure}'")
    if sorted(read) != sorted([f"Title: {title}", f"Static: {failure}", "Button: OK"]):
        fail(f"the failure's box is not its title, its one line and OK: {read}")
    x.key("Return")
    x.wait_gone(box, "the box of the start-up failure closing")
    process.wait_exit(1)
    # (The C run time ends lines as Windows does.)
    with open(process.log_path, "rb") as log:
        said = log.read().decode("utf-8", "replace").replace("\r", "").splitlines()
    if said.count(failure) != 1:
        fail(f"standard error does not hold the box's line '{failure}' once: {said}")
    # The prefix's processes (its clipboard and desktop among them) belong to that display: they end.
    wine.stop()
    session.env["DISPLAY"] = display


# ---- The zip ---------------------------------------------------------------------------------------


def zip_mode(zip_path: str, version: str, linux_game: str, readbox: str):
    with Session("Wine, zip") as session, Wine(session) as wine:
        folder = f"{GAME.app.executable}-{version}-win64"
        if os.path.basename(zip_path) != f"{folder}.zip":
            fail(f"the zip is named {os.path.basename(zip_path)}")
        unpacked = os.path.join(session.work, "unpacked")
        with zipfile.ZipFile(zip_path) as archive:
            top = sorted({name.split("/")[0] for name in archive.namelist()})
            archive.extractall(unpacked)
        if top != [folder]:
            fail(f"the zip holds {top}, not the one folder {folder}")
        unpacked = os.path.join(unpacked, folder)
        if not os.path.isfile(os.path.join(unpacked, EXE)) or not os.path.isfile(os.path.join(unpacked, "LICENSE.txt")):
            fail(f"the zip lacks {EXE} or LICENSE.txt: {sorted(os.listdir(unpacked))}")
        if not same_file(os.path.join(unpacked, "LICENSE.txt"), os.path.join(SOURCE, "LICENSE")):
            fail("LICENSE.txt is not the game's licence")
        qt = os.path.join(unpacked, "licenses", "Qt")
        if not all(os.path.isfile(p) and os.path.getsize(p) for p in (f"{qt}/copyright", f"{qt}/LGPL-3.0-only.txt")):
            fail("the zip lacks Qt's licence texts")
        relinking = os.path.join(qt, "RELINKING.txt")
        if not os.path.isfile(relinking) or "scripts/windows.sh" not in open(relinking, encoding="utf-8").read():
            fail("the zip does not say how to build the game against another Qt")
        if not same_file(os.path.join(unpacked, "licenses", "DejaVu", "LICENSE.txt"),
                         os.path.join(SOURCE, "assets", "font", "LICENSE.txt")):
            fail("the zip lacks the licence of the game's font")
        dlls = [path for path in tree(unpacked) if path.lower().endswith(".dll")]
        if dlls:
            fail(f"DLLs beside the game: {dlls}")

        game = os.path.join(unpacked, EXE)
        session.start_xvfb()
        x = session.x()
        wine.boot()
        failure_box(session, wine, game, readbox)
        session.start_openbox(x)
        clipboard = Clipboard(session)
        items = PopupItems(session)

        # The Linux build on the same display, then the zip's doreruda.exe.
        linux = Play(session, x, clipboard, items, copy_boxes=False)
        session.start_game([linux_game], env={**session.env, "QT_QPA_PLATFORM": "xcb"}, wrapper=[])
        linux_lines = linux.to_the_win()
        windows = Play(session, x, clipboard, items, copy_boxes=True)
        session.start_game([game], wrapper=["wine"])
        windows_lines = windows.to_the_win()

        differences = []
        if linux_lines != windows_lines:
            differences.append("the story wraps otherwise than on Linux:\n"
                               + diff(linux_lines, windows_lines, "Linux", "Wine"))
        if linux.sizes != windows.sizes:
            differences.append("boxes or popups are of other sizes than on Linux:\n"
                               + diff(linux.sizes, windows.sizes, "Linux", "Wine"))
        wine.homes_untouched()
        if differences:
            fail("\n".join(differences))
        print(f"PASS: the zip's {EXE} played to the win under Wine, every text as told, laid out as on Linux,"
              " status 0; a start-up failure shown in its box")
        print(*items.seen, sep="\n")


# ---- The installer ---------------------------------------------------------------------------------


def installer_mode(setup: str, version: str, company: str):
    with Session("Wine, installer") as session, Wine(session) as wine:
        title = GAME.app.title
        if os.path.basename(setup) != f"{GAME.app.executable}-{version}-win64-setup.exe":
            fail(f"the installer is named {os.path.basename(setup)}")
        session.start_xvfb()
        x = session.x()
        session.start_openbox(x)
        wine.boot()
        users = os.path.join(wine.prefix, "drive_c", "users")
        before = tree(users)
        status, _ = wine.run("setup", ["wine", setup, "/S"])
        if status:
            fail(f"the installer failed, status {status}")
        wine.settle()

        # The uninstall entry, as Windows' list of installed programs reads it.
        entry = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title
        status, listed = wine.run("reg", ["wine", "reg", "query", entry])
        if status:
            fail(f"no uninstall entry {entry}: {listed}")
        values = dict(re.findall(r"^    (\S+)    REG_[A-Z_]+    (.*)$", listed, re.M))
        folder = values.get("InstallLocation", "")
        if not re.fullmatch(r"C:\\users\\[^\\]+\\AppData\\Local\\Programs\\" + re.escape(title), folder):
            fail(f"the game went to '{folder}', not the player's own programs folder")
        complaints = []
        for name, want in (("DisplayName", title), ("DisplayVersion", version), ("Publisher", company),
                           ("DisplayIcon", f"{folder}\\{EXE},0"), ("UninstallString", f'"{folder}\\uninstall.exe"'),
                           ("QuietUninstallString", f'"{folder}\\uninstall.exe" /S'), ("NoModify", "0x1"),
                           ("NoRepair", "0x1")):
            if values.get(name) != want:
                complaints.append(f"the uninstall entry's {name} is '{values.get(name)}', expected '{want}'")
        _, unix_folder = wine.run("winepath", ["winepath", "-u", folder])
        unix_folder = unix_folder.strip()
        if not same_file(os.path.join(unix_folder, EXE), os.path.join(os.path.dirname(setup), EXE)):
            fail(f"the installed {EXE} is not the one built")
        if not same_file(os.path.join(unix_folder, "LICENSE.txt"), os.path.join(SOURCE, "LICENSE")):
            fail("the installed LICENSE.txt is not the game's licence")
        lgpl = os.path.join(unix_folder, "licenses", "Qt", "LGPL-3.0-only.txt")
        if not os.path.isfile(lgpl) or not os.path.getsize(lgpl):
            fail("the installed game lacks Qt's licence texts")

        # The shortcut in the player's Start menu, as Explorer follows it.
        link_path = os.path.join(users, pwd.getpwuid(os.getuid()).pw_name, "AppData", "Roaming", "Microsoft",
                                 "Windows", "Start Menu", "Programs", f"{title}.lnk")
        if not os.path.isfile(link_path):
            fail(f"no Start-menu shortcut '{title}': {[p for p in tree(users) if p.endswith('.lnk')]}")
        with open(link_path, "rb") as data:
            link = shortcut.read(data.read())
        if link["target"] != f"{folder}\\{EXE}":
            fail(f"the shortcut starts '{link['target']}'")
        if link["working"] != folder:
            complaints.append(f"the shortcut starts the game in '{link['working']}'")
        if link["arguments"]:
            complaints.append(f"the shortcut gives the game the arguments '{link['arguments']}'")
        if link["icon"] != link["target"] or link["index"] != "0":
            complaints.append(f"the shortcut's icon is number {link['index']} of '{link['icon']}', not the game's own")
        if complaints:
            fail("\n".join(complaints))

        # The game, started from the shortcut's target in the shortcut's folder, to the win; each box
        # copied.
        os.chdir(unix_folder)
        session.start_game([link["target"]], wrapper=["wine"])
        os.chdir(session.work)
        Play(session, x, Clipboard(session), PopupItems(session), copy_boxes=True).to_the_win()

        # Uninstalled silently, as the entry says: nothing of it is left, in the folders or the registry.
        uninstaller = values["QuietUninstallString"].removesuffix(" /S").strip('"')
        status, _ = wine.run("uninstall", ["wine", uninstaller, "/S"])
        if status:
            fail(f"the uninstaller failed, status {status}")
        wine.settle()
        # The uninstaller runs from a copy of itself in the temporary folder, which Windows removes at
        # its next start, as the uninstaller asks: the prefix is started again.
        wine.boot("--restart")
        if os.path.exists(unix_folder):
            fail(f"the game's folder is left: {sorted(os.listdir(unix_folder))}")
        if os.path.exists(link_path):
            fail("the Start-menu shortcut is left")
        if wine.run("reg", ["wine", "reg", "query", entry])[0] == 0:
            fail("the uninstall entry is left")
        after = tree(users)
        if after != before:
            fail("the player's folders are not as before the installer:\n" + diff(before, after, "before", "after"))
        wine.homes_untouched()
        print(f"PASS: {os.path.basename(setup)} installed silently, the game started from its shortcut played to"
              " the win, and uninstalled leaving nothing")


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "zip":
        zip_mode(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "installer":
        installer_mode(*sys.argv[2:])
    else:
        sys.exit("usage: wine.py zip ZIP VERSION LINUX_GAME READBOX | installer SETUP VERSION COMPANY")

#!/usr/bin/env python3
"""The game draws every text in its own font on every machine: the real game on Xvfb (the xcb
platform, as players run it), played to the win under the machine's own fontconfig and under
private ones that offer DejaVu alone, Liberation alone or no font at all, each with Debian's own
rendering rules. The intro, every popup and every box must be the same picture, pixel for pixel and
size for size, under each; and no font file may be mapped or open in the game at any of those
moments, since every text is drawn from the font the game carries. A user's own rendering
preference (antialiasing turned off in their fontconfig) still applies: it changes the pixels of the
texts, not the size of any window.

First the font itself: tst_font's drawsAsDejaVu on xcb, where the machine's hinting applies, shows
that it draws as the installed DejaVu Sans it is made from.

    fonts.py DORERUDA TST_FONT DEJAVU_DIR LIBERATION_DIR
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "driver"))

from quibdriver import pixels  # noqa: E402
from quibdriver.play import XPlayer, walk  # noqa: E402
from quibdriver.session import Session, fail  # noqa: E402
from quibdriver.x11 import Picture  # noqa: E402

# Font files, and fontconfig's caches of font folders, which it keeps mapped for every font it lists
# (the game lists none of the machine's).
FONT_FILE = re.compile(r"\.(ttf|otf|ttc|otc|pfa|pfb|pcf|pcf\.gz|bdf|woff2?)$|^/usr/share/fonts/|\.cache-\d+$")


def font_files(pid: int) -> list[str]:
    """The game's font files, mapped or open: what FreeType would have opened to draw from them."""
    files = set()
    try:
        with open(f"/proc/{pid}/maps") as maps:
            files.update(line.split()[5] for line in maps if len(line.split()) > 5)
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                files.add(os.readlink(f"/proc/{pid}/fd/{fd}"))
            except OSError:
                pass  # closed meanwhile
    except FileNotFoundError:
        pass
    return sorted(f for f in files if FONT_FILE.search(f))


def fontconfig(session: Session, case: str, folder: str | None) -> str:
    """A private fontconfig with one font folder ("-": none) and Debian's own rendering rules."""
    path = os.path.join(session.work, f"fonts-{case}.conf")
    with open(path, "w", encoding="utf-8") as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n')
        if folder != "-":
            conf.write(f"  <dir>{folder}</dir>\n")
        conf.write(f"  <cachedir>{session.work}/cache-{case}</cachedir>\n")
        conf.write('  <include ignore_missing="yes">/etc/fonts/conf.d</include>\n</fontconfig>\n')
    return path


def main(game: str, tst_font: str, dejavu: str, liberation: str):
    if not (os.path.exists(f"{dejavu}/DejaVuSans.ttf") and os.path.exists(f"{liberation}/LiberationSans-Regular.ttf")):
        fail_now(f"no DejaVu Sans in {dejavu} or no Liberation Sans in {liberation}")
    # name, what it is, the one font folder of a private fontconfig ("-": none; None: the machine's
    # own configuration), what the user's fontconfig turns off (None for nothing)
    cases = [
        ("system", "the machine's own fontconfig, which has DejaVu", None, None),
        ("dejavu", "DejaVu alone", dejavu, None),
        ("liberation", "Liberation alone", liberation, None),
        ("none", "no font at all", "-", None),
        ("no-antialias", "the machine's own fontconfig, antialiasing turned off by the user", None, "antialias"),
    ]
    complaints = []
    with Session("fonts") as session:
        session.start_xvfb()
        x = session.x()
        home = os.path.join(session.work, "home")
        os.mkdir(home)
        run = subprocess.run([tst_font, "drawsAsDejaVu"], capture_output=True, text=True,
                             env={**session.env, "HOME": home, "XDG_CONFIG_HOME": f"{home}/.config",
                                  "XDG_CACHE_HOME": f"{home}/.cache"})
        if run.returncode != 0:
            fail(f"the game's font does not draw as DejaVu Sans:\n{run.stdout}{run.stderr}")

        shown: dict[str, dict[str, Picture]] = {}
        for case, description, folder, off in cases:
            session.what = f"fonts, {description}"
            home = os.path.join(session.work, f"home-{case}")
            os.makedirs(f"{home}/.config/fontconfig")
            env = {**session.env, "HOME": home, "XDG_CONFIG_HOME": f"{home}/.config", "XDG_CACHE_HOME": f"{home}/.cache"}
            if folder is not None:
                env["FONTCONFIG_FILE"] = fontconfig(session, case, folder)
            if off:
                with open(f"{home}/.config/fontconfig/fonts.conf", "w", encoding="utf-8") as conf:
                    conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                               f'<fontconfig>\n  <match target="font"><edit name="{off}" mode="assign"><bool>false'
                               '</bool></edit></match>\n</fontconfig>\n')
            pictures = shown[case] = {}
            boxes = 0

            def keep(window: int, name: str):
                """The window's pixels once it shows a picture (its antialiased texts give it many
                colours; without antialiasing a popup has few, and only its size is compared) and
                two readings agree; and no font file in the game then."""
                last = None
                x.watch_drawing(window)

                def settled():
                    nonlocal last
                    picture = x.grab_window(window)
                    agreed = last is not None and picture == last and (off or pixels.drawn(picture))
                    last = picture
                    return picture if agreed else None
                pictures[name] = session.wait(f"{name} showing a settled picture", settled, look_again=0.05)
                files = font_files(session.game.pid)
                if files:
                    fail(f"under {case}, at {name}, the game has font files mapped or open: {' '.join(files)}")

            def on_box(window, step):
                nonlocal boxes
                x.give_focus(window)
                x.wait_focus(window, f"the box '{step.title}' taking the keyboard")
                boxes += 1
                keep(window, f"box {boxes}, {step.title}")

            session.start_game([game], env=env)
            player = XPlayer(session, x, on_box=on_box,
                             on_popup=lambda popup, step: keep(popup, f"the popup of {step.thing} (choosing {step.item})"))
            keep(player.open_intro(), "the intro")
            player.hand_over("click")
            player.focus_scene(press=True)
            walk(player, note=session.note)
            player.end_of_game()

        # Every picture the same as under the machine's own fontconfig; with the user's preference,
        # the same sizes, and the texts drawn otherwise.
        session.what = "fonts"
        names = list(shown["system"])
        for case, description, _, off in cases[1:]:
            if list(shown[case]) != names:
                fail(f"under {description} the game showed other pictures: {', '.join(shown[case])}")
            differing = 0
            for name in names:
                a, b = shown["system"][name], shown[case][name]
                if (a.width, a.height) != (b.width, b.height):
                    complaints.append(f"under {description}, {name} has another size {b.width}x{b.height},"
                                      f" not {a.width}x{a.height}")
                    continue
                different = sum(p != q for p, q in zip(a.pixels, b.pixels))
                if different and not off:
                    complaints.append(f"under {description}, {different} pixels of {name} differ")
                differing += different > 0
            if off:
                if not differing:
                    complaints.append(f"the user's fontconfig turning {off} off changed no picture")
                print(f"{description}: {differing} of {len(names)} pictures drawn otherwise, every one the same size")
            elif not differing:
                print(f"{description}: the same {len(names)} pictures")
        if complaints:
            fail("; ".join(complaints))
        print("PASS: the intro, every popup and box the same under every font set, no font file mapped or open")


def fail_now(message: str):
    print(f"FAIL (fonts): {message}", file=sys.stderr)
    sys.exit(1)


if __name__ == "__main__":
    main(*sys.argv[1:])

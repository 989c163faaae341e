"""Debian's screen reader, Orca, as a driver: started with its speech going through speech-dispatcher
(espeak-ng, to libao's null device), its debug log read line by line through a pipe so that each
utterance is an event that wakes the session's waits, and a player that plays the walkthrough by
keys alone, waiting at each step for what Orca says.

    speech = start_speech(session)                  # speech-dispatcher, HOME and XDG_* of its own
    orca = start_orca(session, alone)               # tests/a11y/orca-alone.py; says "Screen reader on."
    player = OrcaPlayer(session, x, orca)
    player.hear("Screen reader on.")

Orca runs under a process name of its own (orca-alone.py), so that it neither refuses to start beside
an Orca the user already runs nor is stopped by it; nothing needs a namespace or a privilege.
"""

import os
import re
import shutil

from .session import Session, fail
from .walkthrough import Box, Choose, Things, Walkthrough, load

SAID = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{")
# Orca echoes the keys pressed ("tab ", "return ", "left shift "): not something the game said.
KEY_ECHO = re.compile(r"^[a-z_ ]+ $")


def start_speech(session: Session):
    """A HOME and XDG folders of the session's own, and speech-dispatcher with espeak-ng to libao's
    null device, once its socket is there."""
    home = os.path.join(session.work, "home")
    env = session.env
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache")
    os.makedirs(f"{home}/.config/speech-dispatcher")
    with open(f"{home}/.libao", "w") as libao:
        libao.write("default_driver=null\n")
    with open(f"{home}/.config/speech-dispatcher/speechd.conf", "w") as conf:
        conf.write(f'LogDir "{session.work}"\nAudioOutputMethod "libao"\n'
                   'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n')
    speech = session.start("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0"])
    socket = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
    session.wait("the start of speech-dispatcher", lambda: os.path.exists(socket), alive=speech, look_again=0.05)
    return speech


class Orca:
    """Orca, started, and what it said, one utterance a line, in order."""

    def __init__(self, session: Session, alone: str):
        self.session = session
        self.said: list[str] = []
        prefs = os.path.join(session.work, "orca")
        os.makedirs(prefs)
        # Orca writes its debug log line by line, so that each utterance is read as soon as it is said.
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as custom:
            custom.write("import orca.debug\norca.debug.debugFile.reconfigure(line_buffering=True)\n")
        pipe = os.path.join(session.work, "orca-debug.pipe")
        os.mkfifo(pipe)
        self.fd = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)
        self.partial = b""
        self.transcript = open(os.path.join(session.work, "orca-said.log"), "w", encoding="utf-8")
        session.listen(self.fd, self.take_in)
        launcher = shutil.which("orca")
        with open(launcher, encoding="utf-8") as script:
            python = script.readline()[2:].strip()
        self.process = session.start("orca", [python, alone, "quib-test-orca", launcher, "--user-prefs", prefs,
                                              "--debug-file", pipe])

    def take_in(self):
        if self.fd is None:
            return
        try:
            chunk = os.read(self.fd, 65536)
        except BlockingIOError:
            return
        if not chunk:
            # Orca has closed its log: nothing more comes.
            if self.process.pid and not self.process.running():
                self.session.forget(self.fd)
                os.close(self.fd)
                self.fd = None
            return
        self.partial += chunk
        *lines, self.partial = self.partial.split(b"\n")
        for raw in lines:
            found = SAID.search(raw.decode("utf-8", "replace"))
            if found:
                self.said.append(found.group(1))
                self.transcript.write(found.group(1) + "\n")
                self.transcript.flush()
        self.session.wake()

    def spoken(self, start: int = 0) -> list[tuple[int, str]]:
        """What Orca said from utterance `start` on, key echoes left out, with each one's number."""
        return [(n, text) for n, text in enumerate(self.said) if n >= start and not KEY_ECHO.match(text)]


def spoken_name(name: str) -> str:
    """A name as Orca says it: one that ends in a letter or digit gets a full stop."""
    return f"{name}." if re.search(r"[A-Za-z0-9]$", name) else name


class OrcaPlayer:
    """Plays the walkthrough by keys alone (XTest), each step waiting for what Orca says: the
    windows, every stop of the keyboard path exactly as each Tab or Shift+Tab reaches it, the first
    item of each popup as it opens and each item Down reaches, each box's title, prompt and button,
    the thing the focus comes back to after a box (or moves on to, where it is gone)."""

    # The things a press drags (nothing takes the drop): on the path though they open no popup, read
    # as images.
    DRAGGED = ("Bucket of water in the inventory",)

    def __init__(self, session: Session, x, orca: Orca, game: Walkthrough | None = None):
        self.session = session
        self.x = x
        self.orca = orca
        self.game = game or load()
        self.title = self.game.windows["scene"].caption
        self.heard = 0  # utterances taken in so far
        self.path = ["Quit", "About"]
        self.focus = "Quit"
        self.chosen = None
        self.use_water = False
        self.carried_heard = False
        first = next(step for step in self.game.steps if isinstance(step, Things))
        self.set_path(first.names)

    # --- Hearing.

    def seen(self) -> str:
        after = [text for _, text in self.orca.spoken(self.heard)]
        return f"after utterance {self.heard} Orca said: {'|'.join(after) or 'nothing'}"

    def hear(self, *texts: str):
        """Orca says each, in this order, after what was heard before."""
        for text in texts:
            def said():
                return next((n + 1 for n, spoken in self.orca.spoken(self.heard) if spoken == text), None)
            self.heard = self.session.wait(f"Orca saying '{text}'", said, seen=self.seen)

    def stop_said(self, name: str) -> str:
        return f"{name} image." if name in self.DRAGGED else f"{name} push button."

    def next_stop(self):
        for n, text in self.orca.spoken(self.heard):
            if text.endswith(" push button.") or text.endswith(" image."):
                return n, text
        return None

    # --- The keyboard path.

    def set_path(self, names):
        self.path = ["Quit", "About"] + [name for name in names
                                         if self.game.things[name].menu is not None or name in self.DRAGGED]

    def key(self, name: str):
        self.x.key(name)

    def step_focus(self, forward: bool = True):
        """Tab or Shift+Tab takes the focus to the next (or previous) stop, round the path, exactly."""
        if self.focus not in self.path:
            fail(f"the focus, '{self.focus}', is not on the path ({self.path})")
        i = self.path.index(self.focus)
        wanted = self.path[(i + (1 if forward else -1)) % len(self.path)]
        key = "Tab" if forward else "shift+Tab"
        self.key(key)
        n, stop = self.session.wait(f"Orca saying a stop after {key} from '{self.focus}'", self.next_stop,
                                    seen=self.seen)
        if stop != self.stop_said(wanted):
            fail(f"{key} from '{self.focus}' reached '{stop}', not '{wanted}' (the path: {self.path})")
        self.heard = n + 1
        self.focus = wanted

    def round(self, forward: bool = True):
        for _ in self.path:
            self.step_focus(forward)

    def tab_to(self, name: str):
        for _ in self.path:
            if self.focus == name:
                return
            self.step_focus()
        if self.focus != name:
            fail(f"Tab never reached '{name}' (the path: {self.path})")

    def reads_after(self, a: str, b: str) -> bool:
        ra, rb = self.game.things[a].rect, self.game.things[b].rect
        return rb.top > ra.top or (rb.top == ra.top and rb.left > ra.left)

    def focus_back(self):
        """The scene has the keyboard again: back on the chosen thing while it is there, else on
        the next thing after its place, else on the first."""
        if not self.chosen:
            return
        things = self.path[2:]
        if self.chosen in things:
            self.focus = self.chosen
        else:
            self.focus = next((t for t in things if self.reads_after(self.chosen, t)), things[0])
        self.hear(self.stop_said(self.focus))
        self.chosen = None

    # --- The game.

    def scene_opens(self):
        self.hear(f"{self.title} frame.", "The farmyard, where the quest begins.", "Quit push button.")
        # Tab round the whole path, and Shift+Tab round it the other way.
        self.round(True)
        self.round(False)
        if self.focus != "Quit":
            fail(f"round the path, the focus ended on '{self.focus}', not on Quit")
        # Escape closes a popup and the focus is back on its thing.
        self.tab_to("Sun")
        self.key("Return")
        self.hear("Look at.")
        self.key("Escape")
        self.hear("Sun push button.")

    def things(self, step: Things):
        self.set_path(step.names)
        if self.use_water:
            self.focus_back()
            self.use_water = False

    def choose(self, step: Choose):
        self.focus_back()
        # Once the bucket is carried, a round of the path hears it in the inventory.
        if not self.carried_heard and any(name in self.path for name in self.DRAGGED):
            self.round(True)
            self.carried_heard = True
        self.tab_to(step.thing)
        self.key("Return")
        for listed in step.items:
            self.hear(spoken_name(listed))
            if listed == step.item:
                break
            self.key("Down")
        self.key("Return")
        self.chosen = step.thing
        self.use_water = step.item == "Use water"

    def box(self, step: Box):
        self.hear(spoken_name(f"alert {step.title}"), step.prompt, "OK push button.")
        self.key("Return")

    def end_of_game(self):
        self.session.game.wait_exit(0)
        if not self.carried_heard:
            fail("the bucket in the inventory was never on the path")
        # After "Use water" the washed-out campfire, where the campfire stood, is heard once and
        # nothing else: no pane between, no second time, up to the next popup's first item. Beside
        # it the window's name, once: as the scene comes back from the popup ("... frame.") or, when
        # Orca hears of the new focus first, as the place of the thing (the name alone).
        texts = [text for _, text in self.orca.spoken()]
        start = texts.index("Use water.") + 1
        after = texts[start:texts.index("Look at.", start)]
        window = [text for text in after if text in (f"{self.title} frame.", self.title)]
        if [text for text in after if text not in window] != ["Washed-out campfire push button."] or len(window) > 1:
            fail(f"after 'Use water' Orca said: {'|'.join(after)}")

"""Whether the game listens on a network: its sockets looked up in the kernel's tables."""

import os

from .session import Session, fail


def listeners(pid: int) -> list[str]:
    """The game's sockets that listen on a network, on any interface: a TCP socket in the kernel's
    tables in state LISTEN (0A), or a UDP socket bound at all."""
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[len("socket:["):-1])
    except OSError:
        return []  # the game has ended
    found = []
    for table in ("tcp", "tcp6", "udp", "udp6"):
        with open(f"/proc/net/{table}") as rows:
            for row in list(rows)[1:]:
                fields = row.split()
                if fields[9] in inodes and (table.startswith("udp") or fields[3] == "0A"):
                    found.append(f"{table} {fields[1]} state {fields[3]}")
    return found


def listening_checked(session: Session):
    """A note for `walk` (and a check to call on its own, with no text) that fails at once when the
    session's game has a socket listening on a network, on any interface."""
    def check(text: str | None = None):
        if text:
            session.note(text)
        if found := listeners(session.game.pid):
            fail(f"the game listens on the network: {', '.join(found)}")
    return check

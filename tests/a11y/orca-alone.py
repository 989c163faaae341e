#!/usr/bin/env python3
"""Starts Debian's Orca as its own `orca` command does, under a process name of its own.

Orca's launcher counts the other Orcas of the user by process name alone (`pgrep -x orca`) and
refuses to start while one runs, on any display; one started with --replace kills them. Under a
name of its own this Orca neither refuses to start beside the player's own Orca (or that of a test
running beside it) nor is counted, or killed, by theirs; it counts none itself. Nothing else of
Orca changes, and it needs no privilege: no namespace, no mount.

Usage: ORCA_PYTHON orca-alone.py PROCESS_NAME ORCA [ORCA ARGUMENTS...], ORCA the `orca` command and
ORCA_PYTHON the interpreter its first line names.
"""

import runpy
import sys

name, LAUNCHER = sys.argv[1], sys.argv[2]
launcher = runpy.run_path(LAUNCHER, run_name="orca_launcher")
# The launcher's functions look each other up in their own module's globals, not in the copy
# run_path returns.
scope = launcher["main"].__globals__
rename = scope["setProcessName"]
scope["setProcessName"] = lambda _: rename(name)
scope["otherOrcas"] = lambda: []
sys.argv = [LAUNCHER] + sys.argv[3:]
sys.exit(launcher["main"]())

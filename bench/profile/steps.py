#!/usr/bin/env python3
"""The report of bench/steps.sh: the hand-over's and the popup's CPU time by process, thread, user and
kernel, and by object, from perf's samples; and their X traffic and system calls, from strace.

    steps.py DIR PERIOD_NS

DIR holds traces/NAME-I.txt (the driver's --trace of each sampled run), samples.txt (`perf script -F
comm,pid,tid,time,ip,sym,dso`), and strace-NAME.txt, .trace and .offset for the traced run of each.
"""

import collections
import glob
import os
import re
import sys

PROGRAMS = ("game", "bare")
MAIN_THREADS = ("doreruda", "bare")  # the programs' main threads, named after the program file
SCENE = "651x455"
PARTS = ("hand-over, to the window mapped", "hand-over, mapped to painted", "popup, to the window mapped",
         "popup, mapped to painted")


def steps(trace_lines, offset=0.0):
    """The four parts of the two steps of one run, as (part, start, end) in seconds: the hand-over from
    the press on the button to the scene's window mapped, and on to it wholly painted; the same for
    the press on the bucket and its popup."""
    events = []
    for line in trace_lines:
        if line.startswith("trace "):
            _, at, what = line.split(None, 2)
            events.append((float(at) / 1000 + offset, what.strip()))

    def first(after, test):
        return next(at for at, what in events if at > after and test(what))

    intro_painted = first(0, lambda w: w.startswith("painted"))
    press = first(intro_painted, lambda w: w == "button press")
    mapped = first(press, lambda w: w.startswith("map") and SCENE in w)
    painted = first(mapped, lambda w: w.startswith("painted") and SCENE in w)
    press2 = first(painted, lambda w: w == "button press")
    mapped2 = first(press2, lambda w: w.startswith("map") and "override-redirect" in w)
    painted2 = first(mapped2, lambda w: w.startswith("painted"))
    return list(zip(PARTS, (press, mapped, press2, mapped2), (mapped, painted, mapped2, painted2)))


def sampled(folder, period_ns):
    windows = []  # (start, end, program, part)
    runs = collections.Counter()
    for path in glob.glob(os.path.join(folder, "traces", "*.txt")):
        program = os.path.basename(path).rsplit("-", 1)[0]
        runs[program] += 1
        with open(path, encoding="utf-8") as trace:
            windows += [(start, end, program, part) for part, start, end in steps(trace)]
    windows.sort()
    ms = period_ns / 1e6
    length = collections.defaultdict(float)
    for start, end, program, part in windows:
        length[(program, part)] += (end - start) * 1000
    by_class = collections.defaultdict(collections.Counter)
    by_object = collections.defaultdict(collections.Counter)
    line_re = re.compile(r"^\s*(.+?)\s+(\d+)/(\d+)\s+([\d.]+):\s+[0-9a-f]+\s+(.*?)\s+\((.*)\)\s*$")
    with open(os.path.join(folder, "samples.txt"), encoding="utf-8", errors="replace") as samples:
        lines = samples.readlines()
    # The programs' processes: those whose main thread was sampled at any time.
    programs_pid = {m.group(2) for m in map(line_re.match, lines) if m and m.group(1) in MAIN_THREADS}
    at = 0
    for line in lines:
        m = line_re.match(line)
        if not m:
            continue
        comm, pid, _, when, _, dso = m.groups()
        when = float(when)
        while at < len(windows) and windows[at][1] < when:
            at += 1
        if at == len(windows):
            break
        if when < windows[at][0]:
            continue
        _, _, program, part = windows[at]
        if comm.startswith("Xvfb"):
            who = "X server"
        elif comm == "benchdrive":
            who = "driver"
        elif comm == "swapper":
            continue
        elif pid in programs_pid:
            who = "program, main thread" if comm in MAIN_THREADS else f"program, {comm}"
        else:
            who = "others"
        by_class[(program, part)][who] += 1
        where = "kernel" if dso.startswith("[kernel") else os.path.basename(dso)
        by_object[(program, part, who)][where] += 1
    print(f"CPU time per run in each part of the steps (ms), sampled every {period_ns / 1000:g} us;"
          f" runs: {dict(runs)}")
    for part in PARTS:
        print(f"\n{part}:")
        print(f"  {'':28s}" + "".join(f"{p:>10s}" for p in PROGRAMS))
        print(f"  {'length of the part':28s}" +
              "".join(f"{length[(p, part)] / max(runs[p], 1):10.3f}" for p in PROGRAMS))
        classes = sorted({c for p in PROGRAMS for c in by_class[(p, part)]},
                         key=lambda c: -sum(by_class[(p, part)][c] for p in PROGRAMS))
        for who in classes:
            print(f"  {who:28s}" + "".join(f"{by_class[(p, part)][who] * ms / max(runs[p], 1):10.3f}"
                                           for p in PROGRAMS))
        for who in ("program, main thread", "X server"):
            print(f"  {who}, by object:")
            objects = sorted({o for p in PROGRAMS for o in by_object[(p, part, who)]},
                             key=lambda o: -sum(by_object[(p, part, who)][o] for p in PROGRAMS))
            for where in objects[:10]:
                print(f"    {where:26s}" + "".join(
                    f"{by_object[(p, part, who)][where] * ms / max(runs[p], 1):10.3f}" for p in PROGRAMS))


def traced(folder):
    print("\nSystem calls of each part, one run of each under strace (which slows them: counts, not times):")
    # A call whole on its line, or the end of one that another thread's calls interrupted.
    line_re = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(?:(\w+)\(|<\.\.\. (\w+) resumed>)(.*)\)\s+=\s+(-?\d+)")
    table = {}
    for program in PROGRAMS:
        with open(os.path.join(folder, f"strace-{program}.offset"), encoding="utf-8") as f:
            offset = float(f.read())
        with open(os.path.join(folder, f"strace-{program}.trace"), encoding="utf-8") as f:
            parts = steps(f, offset)
        calls = []
        main = None
        with open(os.path.join(folder, f"strace-{program}.txt"), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = line_re.match(line)
                if m:
                    tid, when, name, resumed, _, result = m.groups()
                    name = name or resumed
                    main = main or tid  # the first thread to run is the main one
                    calls.append((float(when), tid == main, name, int(result)))
        for part, start, end in parts:
            counts = collections.Counter()
            for when, on_main, name, result in calls:
                if not start <= when <= end:
                    continue
                thread = "main" if on_main else "other threads"
                counts[(thread, name)] += 1
                if name in ("writev", "sendmsg") and result > 0:
                    counts[("X", "bytes sent")] += result
                elif name == "recvmsg" and result > 0:
                    counts[("X", "bytes received")] += result
            table[(program, part)] = counts
    for part in PARTS:
        print(f"\n{part}:")
        keys = sorted({k for p in PROGRAMS for k in table[(p, part)]})
        print(f"  {'':36s}" + "".join(f"{p:>10s}" for p in PROGRAMS))
        for key in keys:
            print(f"  {key[0] + ': ' + key[1]:36s}" + "".join(f"{table[(p, part)][key]:10d}" for p in PROGRAMS))


if __name__ == "__main__":
    sampled(sys.argv[1], float(sys.argv[2]))
    traced(sys.argv[1])

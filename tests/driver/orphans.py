"""No process a desktop test starts outlives the driver, even when the driver is killed outright,
as CTest kills a test that runs out of time.

A driver starts two helpers, waits until each runs its own program, and prints their process ids;
it is then killed with SIGKILL, so that none of its own clean-up runs. Each helper must end at once."""

import os
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quibdriver.session import PATIENCE, Session  # noqa: E402

if sys.argv[1:] == ["driver"]:
    session = Session("a driver about to be killed")
    for name in ("server", "browser"):
        helper = session.start(name, ["sh", "-c", "echo running; exec sleep 1000"], lines=True)
        helper.wait_line("^running$")
    print(" ".join(str(p.pid) for p in session.processes), flush=True)
    signal.pause()

driver = subprocess.Popen([sys.executable, __file__, "driver"], stdout=subprocess.PIPE)
ready, _, _ = select.select([driver.stdout], [], [], PATIENCE)
pids = [int(word) for word in driver.stdout.readline().split()] if ready else []
if len(pids) != 2:
    driver.kill()
    sys.exit(f"FAIL: the driver named {pids} as its helpers, expected two")
helpers = [os.pidfd_open(pid) for pid in pids]
driver.send_signal(signal.SIGKILL)
driver.wait()

deadline = time.monotonic() + PATIENCE
for pid, helper in zip(pids, helpers):
    ended, _, _ = select.select([helper], [], [], max(0.0, deadline - time.monotonic()))
    if not ended:
        os.kill(pid, signal.SIGKILL)
        sys.exit(f"FAIL: helper {pid} outlived the killed driver")
print("PASS: every helper ended with its driver")

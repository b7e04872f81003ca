"""The runner of Windows programs that only read (a registry value, a folder, the processes)."""

import os
import subprocess

from winekit.startup import start_once_more_after_wine_startup_death

# The exit codes a read-only query program gives itself: 0 (the answer follows), 1 (the item
# cannot be read), 2 (usage). Any other ending is its run's, not its answer: Wine's server kills a
# Unix process that outlives the program's last thread by a short grace period with SIGKILL (-9
# through wine-run's exec, 128 + 9 through a shell), and on a loaded machine a run that had printed
# its whole answer once ended with 127.
QUERY_CODES = (0, 1, 2)


def run_query(command, env, timeout=120):
    """Runs a read-only Windows program and returns its exit code and standard output. Asking
    twice changes nothing, so besides a death in Wine's start-up (winekit.startup) an exit code
    the program never gives is taken once more: a kill hides whether it found what it read. A
    failure that comes twice stays the answer."""
    def run():
        out = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=timeout)
        return out, bool(out.stdout), out.returncode

    out = start_once_more_after_wine_startup_death(
        run, " ".join(map(os.path.basename, command[:2])),
        again=lambda out: out.returncode not in QUERY_CODES)
    return out.returncode, out.stdout

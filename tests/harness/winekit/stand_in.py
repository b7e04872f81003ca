"""A scripted stand-in for a program the harness runs: start k (counted in a file) follows the
k-th step of a comma-separated plan. The caller's shell body acts on $step (and $n, the start's
number)."""

import os
import stat

HEAD = """#!/bin/sh
n=$(($(cat "$STAND_IN_COUNTER" 2>/dev/null || echo 0) + 1))
echo $n > "$STAND_IN_COUNTER"
step=$(echo "$STAND_IN_PLAN" | cut -d, -f$n)
"""


class StandIn:
    def __init__(self, tmp_path, body, plan):
        self.path = str(tmp_path / "stand-in")
        with open(self.path, "w") as f:
            f.write(HEAD + body)
        os.chmod(self.path, os.stat(self.path).st_mode | stat.S_IXUSR)
        self._counter = tmp_path / "starts"
        self.env = dict(os.environ, STAND_IN_COUNTER=str(self._counter), STAND_IN_PLAN=plan)

    def starts(self):
        return int(self._counter.read_text())

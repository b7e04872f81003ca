"""The e2e harness's start of a program through the exit-code runner: a runner that failed
without writing anything (a death in Wine's start-up) is started once more; every other first
answer of the runner stands."""

import os
import stat

import pytest

from conftest import Client

# A stand-in for wine-run and the runner: start k (counted in a file) follows the k-th step of
# its plan, "started" (the runner's "pid" line, then the program's exit), "silent<exit code>"
# (ends without writing anything) or "refused" (the runner's own answer to a start that failed).
STAND_IN = """#!/bin/sh
n=$(($(cat "$STAND_IN_COUNTER" 2>/dev/null || echo 0) + 1))
echo $n > "$STAND_IN_COUNTER"
step=$(echo "$STAND_IN_PLAN" | cut -d, -f$n)
case "$step" in
  silent*) exit "${step#silent}" ;;
  refused) echo "start failed 2"; exit 1 ;;
esac
echo "pid 4242"
echo "exit 7"
"""


@pytest.mark.parametrize("plan, started, starts", [
    ("started", True, 1),
    ("silent1,started", True, 2),   # died in Wine's start-up: started once more
    ("silent1,silent1", False, 2),  # twice: the failure stays
    ("silent0,started", False, 1),  # ended well without a word: not a death, it stands
    ("refused,started", False, 1),  # the runner's own answer is never asked again
])
def test_a_runner_dead_before_writing_is_started_once_more_and_nothing_else_is(
        tmp_path, plan, started, starts):
    runner = tmp_path / "wine-run"
    runner.write_text(STAND_IN)
    runner.chmod(runner.stat().st_mode | stat.S_IXUSR)
    counter = tmp_path / "starts"
    env = dict(os.environ, STAND_IN_COUNTER=str(counter), STAND_IN_PLAN=plan)
    if started:
        client = Client(str(runner), str(tmp_path), None, env, program="C:\\p.exe")
        assert (client.pid, client.wait()) == (4242, 7)
    else:
        with pytest.raises(AssertionError, match="the client did not start"):
            Client(str(runner), str(tmp_path), None, env, program="C:\\p.exe")
    assert int(counter.read_text()) == starts

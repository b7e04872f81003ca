"""The e2e harness's start of a program through the exit-code runner: a runner that failed
without writing anything (a death in Wine's start-up) is started once more; every other first
answer of the runner stands. A login window that never comes is reported with how the client
ended."""

import pytest

from conftest import Client, wait_login
from stand_in import StandIn
from uidriver import UiError

# The body of a stand-in for wine-run and the runner: "started" (the runner's "pid" line, then
# the program's exit), "silent<exit code>" (ends without writing anything) or "refused" (the
# runner's own answer to a start that failed).
RUNNER = """case "$step" in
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
    runner = StandIn(tmp_path, RUNNER, plan)
    if started:
        client = Client(runner.path, str(tmp_path), None, runner.env, program="C:\\p.exe")
        assert (client.pid, client.wait()) == (4242, 7)
    else:
        with pytest.raises(AssertionError, match="the client did not start"):
            Client(runner.path, str(tmp_path), None, runner.env, program="C:\\p.exe")
    assert runner.starts() == starts


class NoWindow:
    """A UI driver that never finds the window it waits for."""

    def wait_window(self, **sel):
        raise UiError("wait-window -> timeout waiting for window")


def test_a_login_window_that_never_comes_is_reported_with_how_the_client_ended(tmp_path):
    runner = StandIn(tmp_path, RUNNER, "started")
    client = Client(runner.path, str(tmp_path), None, runner.env, program="C:\\p.exe")
    client.wait()
    with pytest.raises(UiError, match="timeout waiting for window; the client ended with exit "
                                      "code 7"):
        wait_login(NoWindow(), client)

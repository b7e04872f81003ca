"""A login window that never comes is reported with how the client ended."""

import pytest

from e2ekit.client_windows import wait_login
from e2ekit.runner import Client
from uidriver import UiError
from winekit.stand_in import StandIn

# A stand-in for wine-run and the exit-code runner: the runner's "pid" line, then the program's
# exit.
RUNNER = """echo "pid 4242"
echo "exit 7"
"""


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

"""The harness's rule for a program that died in Wine's start-up (winekit.startup), through each
of the harness's faces that start a Windows program: the exit-code runner (e2ekit.runner), the
runner of read-only queries (winekit.query), the UI driver (uidriver) and the scenario drivers
(driver). Scripted stand-ins play wine-run and the program: a start that failed without writing
anything is made once more, once; every other ending stands, and a query's ending with a code the
query never gives is taken once more too."""

import pytest

from driver import Driver
from e2ekit.runner import Client
from uidriver import UiDriver
from winekit.query import run_query
from winekit.stand_in import StandIn

# Every stand-in's step "silent<exit code>" ends without reading or writing anything, as a death
# in Wine's start-up does.
SILENT = """case "$step" in
  silent*) exit "${step#silent}" ;;
esac
"""

# The exit-code runner: "started" (its "pid" line, then the program's exit) or "refused" (the
# runner's own answer to a start that failed).
RUNNER = SILENT + """[ "$step" = refused ] && { echo "start failed 2"; exit 1; }
echo "pid 4242"
echo "exit 7"
"""

# A query: "kill" (SIGKILL to itself after printing), "<exit code>" after printing, or
# "err<exit code>" after a line on standard error only (as Wine writes when a start fails).
QUERY = SILENT + """case "$step" in
  err*) echo "no such value" >&2; exit "${step#err}" ;;
esac
echo "answer $n"
[ "$step" = kill ] && kill -KILL $$
exit "$step"
"""

# The UI driver: "answers" answers every command with its start's number until "quit".
UI_DRIVER = SILENT + """while read -r line; do
  [ "$line" = quit ] && exit 0
  echo "{\\"ok\\": true, \\"start\\": $n}"
done
"""

# A scenario driver: "ready" says so with its start's number and runs until "quit";
# "noise<exit code>" writes a line that is no event and ends.
SCENARIO_DRIVER = SILENT + """case "$step" in
  noise*) echo "not an event"; exit "${step#noise}" ;;
esac
echo "{\\"ev\\": \\"ready\\", \\"start\\": $n}"
while read -r line; do
  [ "$line" = quit ] && exit 0
done
"""


def through_runner(stand_in, tmp_path):
    try:
        client = Client(stand_in.path, str(tmp_path), None, stand_in.env, program="C:\\p.exe")
    except AssertionError as e:
        assert "the client did not start" in str(e)
        return "not started"
    return "pid %d, exit %d" % (client.pid, client.wait())


def through_query(stand_in, tmp_path):
    code, out = run_query([stand_in.path], stand_in.env)
    return "code %d, %r" % (code, out.decode().strip())


def through_ui_driver(stand_in, tmp_path):
    try:
        ui = UiDriver(stand_in.path, str(tmp_path), env=stand_in.env)
    except (AssertionError, OSError):
        return "not started"
    try:
        return "answers as start %d" % ui.cmd("list")["start"]
    finally:
        ui.stop()


def through_scenario_driver(stand_in, tmp_path):
    try:
        driver = Driver(stand_in.path, str(tmp_path / "core_driver.exe"), env=stand_in.env)
    except AssertionError:
        return "not started"
    try:
        return "ready as start %d" % driver.find("ready")[0]["start"]
    finally:
        driver.stop()


FACES = {"runner": (RUNNER, through_runner), "query": (QUERY, through_query),
         "uidriver": (UI_DRIVER, through_ui_driver),
         "driver": (SCENARIO_DRIVER, through_scenario_driver)}


@pytest.mark.parametrize("face, plan, outcome, starts", [
    # The exit-code runner.
    ("runner", "started", "pid 4242, exit 7", 1),
    ("runner", "silent1,started", "pid 4242, exit 7", 2),  # died in Wine's start-up: once more
    ("runner", "silent1,silent1", "not started", 2),       # twice: the failure stays
    ("runner", "silent0,started", "not started", 1),  # ended well without a word: it stands
    ("runner", "refused,started", "not started", 1),  # the runner's own answer is never asked again
    # The query runner.
    ("query", "kill,0", "code 0, 'answer 2'", 2),      # killed after its run: asked once more
    ("query", "137,0", "code 0, 'answer 2'", 2),       # the same kill, reported by a shell
    ("query", "kill,kill", "code -9, 'answer 2'", 2),  # killed again: the kill stays
    ("query", "127,0", "code 0, 'answer 2'", 2),       # any other code it never gives: once more
    ("query", "127,127", "code 127, 'answer 2'", 2),   # the same twice: it stays
    ("query", "0", "code 0, 'answer 1'", 1),
    ("query", "1,0", "code 1, 'answer 1'", 1),         # a refusal is an answer, never asked again
    ("query", "2,0", "code 2, 'answer 1'", 1),
    ("query", "silent1,0", "code 0, 'answer 2'", 2),   # died before writing anything: once more
    ("query", "silent1,silent1", "code 1, ''", 2),     # the same twice: the failure stays
    ("query", "silent0,1", "code 0, ''", 1),           # nothing found is an answer
    ("query", "err1,0", "code 0, 'answer 2'", 2),      # the same with Wine's words on stderr
    # The UI driver.
    ("uidriver", "answers", "answers as start 1", 1),
    ("uidriver", "silent1,answers", "answers as start 2", 2),  # died in Wine's start-up
    ("uidriver", "silent1,silent1", "not started", 2),         # twice: the failure stays
    ("uidriver", "silent0,answers", "not started", 1),  # ended well without a word: it stands
    # The scenario drivers.
    ("driver", "ready", "ready as start 1", 1),
    ("driver", "silent1,ready", "ready as start 2", 2),  # died in Wine's start-up
    ("driver", "silent1,silent1", "not started", 2),     # twice: the failure stays
    ("driver", "silent0,ready", "not started", 1),  # ended well without a word: it stands
    ("driver", "noise1,ready", "not started", 1),   # it wrote, so it ran: the failure stays
])
def test_a_start_dead_in_wines_startup_is_made_once_more_and_nothing_else_is(
        tmp_path, face, plan, outcome, starts):
    body, through = FACES[face]
    stand_in = StandIn(tmp_path, body, plan)
    assert through(stand_in, tmp_path) == outcome
    assert stand_in.starts() == starts

"""The start of the UI driver: a driver that ended with a failure code before answering its first
command (a death in Wine's start-up) is started once more; every other first answer stands."""

import pytest

from stand_in import StandIn
from uidriver import UiDriver

# The body of a stand-in for wine-run and the driver: "silent<exit code>" ends without reading or
# writing anything, "answers" answers every command with its start's number until "quit".
DRIVER = """case "$step" in
  silent*) exit "${step#silent}" ;;
esac
while read -r line; do
  [ "$line" = quit ] && exit 0
  echo "{\\"ok\\": true, \\"start\\": $n}"
done
"""


@pytest.mark.parametrize("plan, started, starts", [
    ("answers", True, 1),
    ("silent1,answers", True, 2),   # died in Wine's start-up: started once more
    ("silent1,silent1", False, 2),  # twice: the failure stays
    ("silent0,answers", False, 1),  # ended well without a word: not a death, it stands
])
def test_a_driver_dead_before_its_first_answer_is_started_once_more_and_nothing_else_is(
        tmp_path, plan, started, starts):
    stand_in = StandIn(tmp_path, DRIVER, plan)
    if started:
        ui = UiDriver(stand_in.path, str(tmp_path), env=stand_in.env)
        assert ui.cmd("list")["start"] == starts
        ui.stop()
    else:
        with pytest.raises((AssertionError, OSError)):
            UiDriver(stand_in.path, str(tmp_path), env=stand_in.env)
    assert stand_in.starts() == starts

"""The e2e harness's runner of read-only Windows programs: a run that ended with a code the
program never gives (Wine's server killed it, or its run ended otherwise), or a failure with no
answer on standard output (a death in Wine's start-up), is taken once more; every other ending
is kept as it came."""

import pytest

from conftest import run_query
from stand_in import StandIn

# The query's body: "kill" (SIGKILL to itself after printing), "<exit code>" after printing,
# "silent<exit code>" without printing anything, or "err<exit code>" after a line on standard
# error only (as Wine writes when a start fails).
QUERY = """case "$step" in
  silent*) exit "${step#silent}" ;;
  err*) echo "no such value" >&2; exit "${step#err}" ;;
esac
echo "answer $n"
[ "$step" = kill ] && kill -KILL $$
exit "$step"
"""


@pytest.mark.parametrize("plan, code, answer, runs", [
    ("kill,0", 0, "answer 2", 2),     # killed after its run: asked once more
    ("137,0", 0, "answer 2", 2),      # the same kill, reported by a shell
    ("kill,kill", -9, "answer 2", 2), # killed again: the kill stays and the caller fails
    ("127,0", 0, "answer 2", 2),      # any other code the program never gives: asked once more
    ("127,127", 127, "answer 2", 2),  # the same twice: it stays
    ("0", 0, "answer 1", 1),
    ("1,0", 1, "answer 1", 1),        # a refusal is an answer, never asked again
    ("2,0", 2, "answer 1", 1),
    ("silent1,0", 0, "answer 2", 2),  # died before writing anything: asked once more
    ("silent1,silent1", 1, "", 2),    # the same twice: the failure stays
    ("silent0,1", 0, "", 1),          # nothing found is an answer
    ("err1,0", 0, "answer 2", 2),     # the same with Wine's words on standard error
])
def test_a_query_ended_not_by_its_own_code_or_dead_before_writing_is_asked_once_more_and_nothing_else_is(
        tmp_path, plan, code, answer, runs):
    query = StandIn(tmp_path, QUERY, plan)
    got_code, out = run_query([query.path], query.env)
    assert (got_code, out.decode().strip()) == (code, answer)
    assert query.starts() == runs

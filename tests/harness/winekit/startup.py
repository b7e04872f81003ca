"""The rule for a program that died in Wine's start-up, stated once for the whole harness:

    RULE: A start that died in Wine's own start-up, before any of the program's code ran, is
    made once more, and only once; every other ending stands.

The prefix's server, loaded by the rest of the suite, kills a start so now and then; a program
that ran and failed fails again and must be seen to. scripts/wine-run-gtest (GoogleTest programs)
and tests/support/process_start.h (programs a Windows test starts) quote the rule word for word
and point here.

Seen from this side, such a death is a failure exit code with nothing written to standard output
(Wine may have said why on standard error). A program still running, one that ended with 0 and
one that wrote anything ran: its ending is its own."""

import sys


def died_in_wine_startup(wrote, exit_code):
    """Whether a start died in Wine's start-up. wrote: whether the program wrote anything to its
    standard output; exit_code: its exit code, None while it runs, or a function that waits a
    while for it (called only when nothing was written; see winekit.process.exit_code)."""
    if wrote:
        return False
    code = exit_code() if callable(exit_code) else exit_code
    return code not in (None, 0)


def start_once_more_after_wine_startup_death(start, what, again=None):
    """Makes start() and, by the rule, at most once more; returns the result of the start that
    counts. start() makes one start and returns (result, wrote, exit_code), the last two as
    died_in_wine_startup takes them. again(result), when given, names another ending of the
    caller's own that is taken once more (see query.run_query)."""
    for attempt in (1, 2):
        result, wrote, code = start()
        if attempt == 2:
            break
        if died_in_wine_startup(wrote, code):
            print("%s died in Wine's start-up (a failure before it wrote anything); starting it "
                  "once more" % what, file=sys.stderr)
        elif again is not None and again(result):
            print("%s ended in a way that is not its answer; starting it once more" % what,
                  file=sys.stderr)
        else:
            break
    return result

"""The driver keeps its desktop open for as long as it runs, and tells on which desktop another
program's windows are; each case in a fresh copy of the test prefix under Wine.

Wine closes a desktop once it counts no thread on it but those of its explorer, and when one of
the explorer's threads ends it takes that thread off the desktop's count before it takes it off
the explorer's: a desktop with a single other thread on it is then closed under that thread. A
program started afterwards gets a new desktop of the same name. end_explorer_thread.exe ends such
a thread when the case wants it, as the explorer's own threads end now and then."""

import os
import shutil
import subprocess

import pytest

from uidriver import UiDriver

WINE_RUN = os.environ["TANDREL_WINE_RUN"]
BIN = os.environ["TANDREL_BIN"]
QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


@pytest.fixture
def prefix(tmp_path):
    """The environment of a fresh copy of the test prefix."""
    script = os.path.join(os.path.dirname(WINE_RUN), "wine-prefix.sh")
    path = str(tmp_path / "pfx")
    subprocess.run([script, "fresh", path], check=True, timeout=900, **QUIET)
    yield dict(os.environ, WINEPREFIX=path)
    subprocess.run([script, "stop", path], timeout=120, **QUIET)
    shutil.rmtree(path, ignore_errors=True)


def end_explorer_thread(env, wait_ms):
    """Ends a thread of each explorer of the prefix; explorer pid -> "ended" when it ended within
    wait_ms (its desktop was closed), else "runs"."""
    run = subprocess.run([WINE_RUN, os.path.join(BIN, "end_explorer_thread.exe"), str(wait_ms)],
                         env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=wait_ms / 1000 + 120)
    out = run.stdout.decode("utf-8", "replace")
    assert run.returncode == 0, "end_explorer_thread.exe: %d %r" % (run.returncode, out)
    return dict(line.split(None, 1) for line in out.splitlines() if line)


def test_a_driver_alone_on_its_desktop_keeps_it_when_a_thread_of_its_explorer_ends(prefix):
    keeper = UiDriver(WINE_RUN, BIN, env=prefix)
    try:
        desktop = keeper.desktop()  # its first window call starts the desktop's explorer
        # Wine would close the desktop a second after the thread's end, and its explorer would
        # end then: five seconds leave a loaded machine room to show it.
        assert set(end_explorer_thread(prefix, 5000).values()) == {"runs"}
        later = UiDriver(WINE_RUN, BIN, env=prefix)
        try:
            assert later.desktop() == desktop
        finally:
            later.stop()
    finally:
        keeper.stop()


def test_desktops_names_a_closed_desktop_and_the_windows_a_program_has_there(prefix):
    window = subprocess.Popen([WINE_RUN, os.path.join(BIN, "soui_testwin.exe")], env=prefix,
                              **QUIET)
    try:
        first = UiDriver(WINE_RUN, BIN, env=prefix)
        try:
            pid = first.wait_window(layout="TEST_DIALOG", timeout=60000)["pid"]
            [shared] = first.cmd("desktops", pid=pid)["desktops"]
            assert (shared["name"], shared["mine"], shared["desktop"]) == (
                "Default", True, first.desktop())
        finally:
            first.stop()
        # The test window, alone on its desktop now, has it closed under it.
        assert "ended" in end_explorer_thread(prefix, 120000).values()

        ui = UiDriver(WINE_RUN, BIN, env=prefix)
        try:
            assert ui.windows(pid=pid, visible="any") == []
            [closed] = ui.cmd("desktops", pid=pid)["desktops"]
            assert (closed["name"], closed["mine"]) == ("", False)
            assert closed["desktop"] not in (None, ui.desktop())
            shown = [w.get("layout") for w in closed["windows"] if w["visible"]]
            assert shown == ["TEST_DIALOG"]
            where = ui.whereabouts(pid)
            assert "a desktop Wine has closed" in where and "not the driver's" in where, where
            assert "TEST_DIALOG" in where, where
        finally:
            ui.stop()
    finally:
        window.kill()
        window.wait()


def test_desktops_of_a_process_that_is_not_there_says_so(prefix):
    ui = UiDriver(WINE_RUN, BIN, env=prefix)
    try:
        answer = ui.cmd("desktops", check=False, pid=0xfffffff0)
        assert answer["ok"] is False and "cannot open process" in answer["error"]
        assert "cannot open process" in ui.whereabouts(0xfffffff0)
    finally:
        ui.stop()

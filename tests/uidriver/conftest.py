"""Fixtures of the uidriver tests: the driver itself and a test window program under Wine."""

import os
import subprocess

import pytest

from uidriver import UiDriver


@pytest.fixture
def ui():
    d = UiDriver(os.environ["TANDREL_WINE_RUN"], os.environ["TANDREL_BIN"])
    yield d
    d.stop()


def run_test_window(program):
    """Starts a test window program from the build's bin folder; a generator for a fixture."""
    exe = os.path.join(os.environ["TANDREL_BIN"], program)
    proc = subprocess.Popen([os.environ["TANDREL_WINE_RUN"], exe], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    yield proc
    if proc.poll() is None:
        proc.kill()
        proc.wait()

"""Pictures of windows under Xvfb, kept in TANDREL_SCREENSHOTS."""

import os
import subprocess

import pytest


def out_dir():
    path = os.environ.get("TANDREL_SCREENSHOTS")
    if not path:
        pytest.fail("TANDREL_SCREENSHOTS does not name the screenshot folder")
    os.makedirs(path, exist_ok=True)
    return path


def shoot(ui, layout, pid, name):
    """Crops the window out of a picture of the screen and checks it shows something."""
    window = ui.wait_window(layout=layout, pid=pid, timeout=30000)
    ui.cmd("sleep", ms=1200)  # let the window paint
    left, top, right, bottom = window["rect"]
    full = os.path.join(out_dir(), "full_" + name)
    path = os.path.join(out_dir(), name)
    subprocess.run(["import", "-window", "root", full], check=True, timeout=60)
    subprocess.run(["convert", full, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left,
                                                             top), "+repage", path],
                   check=True, timeout=60)
    os.remove(full)
    colours = int(subprocess.run(["identify", "-format", "%k", path], check=True,
                                 stdout=subprocess.PIPE, timeout=60).stdout)
    # A painted window has its background, images and text: far more than a few colours.
    assert colours > 50, "%s shows only %d colours" % (name, colours)

"""One file as a Windows program of the test prefix names it and as this machine does: drive Z:
is this machine's root, the other drives are folders drive_<letter> of the prefix."""

import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(
    __file__)))))


def wine_prefix():
    """The test prefix: WINEPREFIX, else the work tree's build/wineprefix (as scripts/wine-run
    takes it)."""
    return os.environ.get("WINEPREFIX", os.path.join(ROOT, "build", "wineprefix"))


def unix_path(win_path, prefix=None):
    """A Windows path of the prefix (the test prefix by default) as a path on this machine."""
    drive, rest = win_path[:2].upper(), win_path[3:].replace("\\", "/")
    if drive == "Z:":
        return "/" + rest
    return os.path.join(prefix or wine_prefix(), "drive_" + drive[0].lower(), rest)


def windows_path(path, prefix=None):
    """How a Windows program names a file of this machine: given the prefix, a file on one of
    its drives by that drive (C:\\...), else by drive Z:."""
    path = os.path.abspath(path)
    if prefix is not None:
        drives = os.path.join(os.path.abspath(prefix), "")
        drive, _, rest = path[len(drives + "drive_"):].partition("/")
        if path.startswith(drives + "drive_") and len(drive) == 1:
            return drive.upper() + ":\\" + rest.replace("/", "\\")
    return "Z:" + path.replace("/", "\\")

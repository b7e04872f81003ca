"""The installer's main window as the tests drive it: read through its accessible tree, with
posted clicks and characters at its elements' places."""

from e2ekit.setup_prefix import installer_copy

MAIN = "SetupMainWindow"
WM_CHAR = 0x102
WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK = 0x200, 0x201, 0x202, 0x203


def start_windowed(prefix, bin_dir, ui):
    """A windowed installer that has reached its main window; its runner."""
    run = prefix.start(installer_copy(prefix, bin_dir))
    ui.acc_wait("nextButton", root=MAIN, pid=run.pid, timeout=120000)
    return run


def post_at(ui, pid, name, messages):
    """Posts mouse messages at the middle of the named element (client coordinates)."""
    windows = ui.windows(pid=pid, **{"class": "QUI_HOST_WINDOW"})
    assert len(windows) == 1, windows
    hwnd, rect = windows[0]["hwnd"], windows[0]["rect"]
    x, y, w, h = ui.acc_get(name, root=MAIN, pid=pid)["location"]
    at = ((y + h // 2 - rect[1]) << 16) | (x + w // 2 - rect[0])
    for msg, keys in messages:
        ui.cmd("post", hwnd=hwnd, msg=msg, wparam=keys, lparam=at)
    return hwnd


def settle(ui, pid):
    """Returns once the window has handled what was posted to it before: two clicks on the
    agreement box, posted after it, have come through."""
    checked = ui.acc_get("agreementCheckbox", root=MAIN, pid=pid)["checked"]
    click = ((WM_MOUSEMOVE, 0), (WM_LBUTTONDOWN, 1), (WM_LBUTTONUP, 0))
    for state in (not checked, checked):
        post_at(ui, pid, "agreementCheckbox", click)
        ui.acc_wait("agreementCheckbox", root=MAIN, pid=pid, checked=state)


def type_folder(ui, pid, text):
    """Types a folder into the path edit as a user does: a double click selects the text, each
    character replaces the selection or follows."""
    hwnd = post_at(ui, pid, "setupPathEdit", ((WM_LBUTTONDOWN, 1), (WM_LBUTTONUP, 0),
                                              (WM_LBUTTONDBLCLK, 1), (WM_LBUTTONUP, 0)))
    for ch in text:
        ui.cmd("post", hwnd=hwnd, msg=WM_CHAR, wparam=ord(ch), lparam=1)
    settle(ui, pid)
    assert ui.acc_get("setupPathEdit", root=MAIN, pid=pid)["value"] == text

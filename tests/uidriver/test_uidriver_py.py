"""The Python face of uidriver against the toolkit's test window, under Wine."""


import pytest

from conftest import run_test_window
from uidriver import UiError


@pytest.fixture
def testwin():
    yield from run_test_window("soui_testwin.exe")


def test_drives_the_test_window_by_layout_names(ui, testwin):
    win = ui.wait_window(layout="TEST_DIALOG", timeout=30000)
    assert win["class"] == "JZHOST"
    controls = ui.controls("TEST_DIALOG")
    assert controls["editSecret"]["password"] is True
    assert controls["textHidden"]["visible"] is False

    ui.type("TEST_DIALOG", "editName", 'say "hi" \\ 世界')
    ui.click("TEST_DIALOG", "btnGo")
    ui.wait_control("TEST_DIALOG", "textEcho", text='go:say "hi" \\ 世界')
    ui.slide("TEST_DIALOG", "sliderVol", 12)
    assert ui.wait_control("TEST_DIALOG", "textEcho", text="pos:12")
    assert ui.control("TEST_DIALOG", "sliderVol")["value"] == 12
    ui.click("TEST_DIALOG", "checkA")
    ui.wait_control("TEST_DIALOG", "checkA", checked=True)

    # Only the test window's own box: another program's in the shared prefix is none of this.
    ui.click("TEST_DIALOG", "btnAsk")
    box = ui.msgbox(pid=win["pid"])
    assert (box["title"], box["text"]) == ("Question", "Proceed?")
    ui.answer("6", pid=win["pid"])
    ui.wait_control("TEST_DIALOG", "textEcho", text="answer:6")

    ui.close("TEST_DIALOG")
    ui.wait_gone(layout="TEST_DIALOG")
    assert testwin.wait(20) == 3


def test_failed_commands_raise_with_the_drivers_reason(ui):
    with pytest.raises(UiError, match="window not found"):
        ui.click("NO_SUCH_LAYOUT", "x")
    assert ui.cmd("get", check=False, layout="NO_SUCH_LAYOUT", name="x")["ok"] is False

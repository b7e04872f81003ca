"""uidriver walks a framework window's accessible tree from another process, under Wine."""


import pytest

from conftest import run_test_window
from uidriver import UiError

WIN = {"root": "AccTestWindow"}


@pytest.fixture
def testwin():
    yield from run_test_window("acc_testwin.exe")


def names(element):
    return [c["name"] for c in element.get("children", [])]


def test_root_is_the_window_widget_with_its_visible_children(ui, testwin):
    root = ui.acc_wait("AccTestWindow", timeout=60000, **WIN)
    assert (root["role"], root["roleText"]) == (10, "client")
    tree = ui.acc_tree(depth=1, **WIN)
    # The hidden label is not listed; the button without a name of its own is named by its text.
    assert names(tree) == ["AccTestBackground", "goBtn", "Plain", "offBtn", "agreeBox",
                           "progress", "pathEdit", "exitBtn"]
    go = tree["children"][1]
    assert (go["role"], go["value"], go["enabled"], go["defaultAction"]) == (43, "Go", True,
                                                                               "SetFocus")
    x, y, w, h = go["location"]
    assert (w, h) == (88, 30) and x > 0 and y > 0
    assert ui.acc_get("offBtn", **WIN)["enabled"] is False
    assert ui.acc_get("progress", **WIN)["value"] == "45"


def test_default_actions_press_buttons_and_toggle_check_boxes(ui, testwin):
    ui.acc_wait("goBtn", timeout=60000, **WIN)
    assert ui.acc_do("goBtn", **WIN) is True
    ui.acc_wait("progress", value="100", **WIN)
    assert ui.acc_wait("goBtn", focused=True, **WIN)["focused"] is True

    assert ui.acc_get("agreeBox", **WIN)["checked"] is False
    ui.acc_do("agreeBox", **WIN)
    box = ui.acc_wait("agreeBox", checked=True, **WIN)
    assert box["value"] == "$CheckedI agree"

    with pytest.raises(UiError, match="default action refused"):
        ui.acc_do("offBtn", **WIN)


def test_an_edits_value_is_set_through_its_validators(ui, testwin):
    edit = ui.acc_wait("pathEdit", timeout=60000, **WIN)
    assert (edit["role"], edit["value"]) == (42, "C:\\Apps")
    assert ui.acc_set("pathEdit", "D:\\Tandrel", **WIN)["value"] == "D:\\Tandrel"
    assert ui.acc_get("pathEdit", **WIN)["value"] == "D:\\Tandrel"
    # Twelve width units: a CJK character counts two.
    assert ui.acc_set("pathEdit", "D:\\岚铃助手安装", **WIN)["value"] == "D:\\岚铃助手"


def test_elements_are_found_by_index_and_unknown_ones_are_reported(ui, testwin):
    ui.acc_wait("AccTestWindow", timeout=60000, **WIN)
    # Unnamed parts of the widgets all answer "NoNameWidget"; index= picks one of them.
    first = ui.acc_get("NoNameWidget", **WIN)
    later = ui.acc_get("NoNameWidget", index=3, **WIN)
    assert first != later
    with pytest.raises(UiError, match="element not found: nothing"):
        ui.acc_get("nothing", **WIN)
    with pytest.raises(UiError, match="window not found"):
        ui.acc_get("goBtn", root="NoSuchWindow")
    # A window is also found by the name of an item near its top, such as its background.
    assert ui.acc_get("goBtn", root="AccTestBackground")["value"] == "Go"
    # A value set on a widget that is no edit is kept as its accessible value.
    assert ui.acc_set("progress", "7", **WIN)["value"] == "7"
    ui.acc_wait_gone("hiddenLabel", timeout=1000, **WIN)


def test_closed_window_is_gone_from_the_driver(ui, testwin):
    ui.acc_wait("goBtn", timeout=60000, **WIN)
    ui.close(None, title="Accessible test window")
    ui.acc_wait_gone("goBtn", timeout=20000, **WIN)
    assert testwin.wait(30) == 0
    with pytest.raises(UiError, match="window not found"):
        ui.acc_get("goBtn", **WIN)


def test_an_action_that_ends_its_program_before_answering_counts_as_done(ui, testwin):
    ui.acc_wait("exitBtn", timeout=60000, **WIN)
    answer = ui.cmd("acc-do", name="exitBtn", **WIN)
    assert (answer["pending"], answer.get("programEnded")) == (False, True)
    assert testwin.wait(30) == 7

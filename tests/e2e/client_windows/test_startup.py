"""Start-up of the product from its program file: the single instance, a missing skin package
or client library, and closing the first login window."""

import os

import pytest

from e2ekit.client_windows import LOGIN, wait_login
from e2ekit.product import Product
from winekit.paths import windows_path


def test_second_start_exits_zero_and_leaves_the_first_alone(product, ui):
    first = product.start()
    wait_login(ui, first)
    second = product.start()
    assert second.wait(60) == 0
    windows = ui.windows(layout=LOGIN)
    assert [w["pid"] for w in windows] == [first.pid]
    assert first.running()


@pytest.mark.parametrize("missing, text, caption, code", [
    ("res.dll", "res.dll加载失败", "岚铃助手", -1),
    ("roomhost.dll", "加载失败，错误码：126", "岚铃直播", 126),
], ids=["skinPackage", "clientLibrary"])
def test_missing_library_shows_its_box_and_exit_code(bin_dir, wine_run, tmp_path, service, ui,
                                                     missing, text, caption, code):
    product = Product(bin_dir, wine_run, tmp_path, service, leave_out=(missing,))
    try:
        client = product.start()
        box = ui.msgbox(pid=client.pid, timeout=60000)
        assert (box["text"], box["title"]) == (text, caption)
        assert len(box["buttons"]) == 1
        ui.answer(box["buttons"][0]["id"], pid=client.pid)
        assert client.wait(30) == code
        assert not ui.windows(layout=LOGIN)
    finally:
        product.stop()


def test_mutex_name_taken_by_another_kind_of_object_shows_internal_error(product, ui):
    client = product.start(runner_args=["--hold-event", "Global\\tandrel"])
    box = ui.msgbox(pid=client.pid, timeout=60000)
    assert (box["text"], box["title"]) == ("岚铃助手内部错误，程序退出！", "岚铃助手")
    ui.answer(box["buttons"][0]["id"], pid=client.pid)
    assert client.wait(30) == 0
    assert not ui.windows(layout=LOGIN)


def test_closing_the_first_login_window_returns_zero(product, ui):
    client = product.start()
    wait_login(ui, client)
    ui.click(LOGIN, "btn_close")
    assert client.wait(30) == 0
    log = "\n".join(open(f, encoding="utf-8", errors="replace").read()
                    for f in (product.tmp / "log").glob("*.log"))
    assert "Tandrel start" in log and "Tandrel exit" in log
    assert "run env: end-to-end test" in log


@pytest.mark.parametrize("stand_in, args, result, code", [
    ("fake_roomhost_entry.dll", ["-x", "two words"], "-1", -1),
    ("fake_roomhost_entry.dll", [], "7", 7),
    ("fake_roomhost_noentry.dll", ["-x"], None, 0),
], ids=["argumentsAndMinusOne", "resultIsExitCode", "noEntryGivesZero"])
def test_launcher_passes_arguments_and_returns_the_entry_result(bin_dir, wine_run, tmp_path, ui,
                                                                stand_in, args, result, code):
    product = Product(bin_dir, wine_run, tmp_path, None, leave_out=("roomhost.dll",))
    os.symlink(os.path.join(bin_dir, stand_in), os.path.join(product.dir, "roomhost.dll"))
    out = tmp_path / "entry.txt"
    product.env["FAKE_ROOMHOST_OUT"] = windows_path(str(out))
    if result is not None:
        product.env["FAKE_ROOMHOST_RESULT"] = result
    try:
        client = product.start(args)
        assert client.wait(60) == code
        if result is None:
            assert not out.exists()
            return
        lines = out.read_text().splitlines()
        assert lines[:2] == ["instance launcher", "self this"]
        assert lines[2] == "argc %d" % (len(args) + 1)
        assert lines[3].lower().endswith("tandrel.exe")
        assert lines[4:] == args
        assert not ui.windows(pid=client.pid)
    finally:
        product.stop()


def test_client_library_in_the_working_folder_is_not_loaded(bin_dir, wine_run, tmp_path, ui):
    # Only the roomhost.dll beside the program counts: one planted in the folder the launcher is
    # started from must not stand in for a missing one.
    product = Product(bin_dir, wine_run, tmp_path, None, leave_out=("roomhost.dll",))
    work = tmp_path / "work"
    work.mkdir()
    os.symlink(os.path.join(bin_dir, "fake_roomhost_entry.dll"), work / "roomhost.dll")
    out = tmp_path / "entry.txt"
    product.env["FAKE_ROOMHOST_OUT"] = windows_path(str(out))
    try:
        client = product.start(cwd=str(work))
        box = ui.msgbox(pid=client.pid, timeout=60000)
        assert box["text"] == "加载失败，错误码：126"
        ui.answer(box["buttons"][0]["id"], pid=client.pid)
        assert client.wait(30) == 126
        assert not out.exists()
    finally:
        product.stop()

"""Start-up of the product from its program file: the single instance, a missing skin package
or client library, and closing the first login window."""

import pytest

from conftest import LOGIN, Product, log_in


def test_second_start_exits_zero_and_leaves_the_first_alone(product, ui):
    first = product.start()
    ui.wait_window(layout=LOGIN, pid=first.pid, timeout=60000)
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


def test_closing_the_first_login_window_returns_zero(product, ui):
    client = product.start()
    ui.wait_window(layout=LOGIN, pid=client.pid, timeout=60000)
    ui.click(LOGIN, "btn_close")
    assert client.wait(30) == 0
    log = "\n".join(open(f, encoding="utf-8", errors="replace").read()
                    for f in (product.tmp / "log").glob("*.log"))
    assert "Tandrel start" in log and "Tandrel exit" in log
    assert "run env: end-to-end test" in log

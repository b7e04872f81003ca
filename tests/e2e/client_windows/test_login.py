"""The login window: input tips, the login result tips, the main window after a login, and the
remembered account with its protected password."""

import pytest

from e2ekit.client_windows import LOGIN, MAIN, log_in, wait_login
from winekit.constants import ACCOUNT


@pytest.mark.parametrize("id_text, password, tip", [
    ("", "", "请输入ID与密码"),
    ("", "pw", "请输入 ID "),
    ("10001", "", "请输入密码"),
], ids=["bothEmpty", "passwordOnly", "idOnly"])
def test_missing_input_is_asked_for_without_a_login(product, ui, service, id_text, password,
                                                    tip):
    client = product.start()
    wait_login(ui, client)
    ui.settext(LOGIN, "ctrlEditId", id_text)
    ui.settext(LOGIN, "ctrlEditPassword", password)
    ui.click(LOGIN, "ctrlBtnLogin")
    ui.wait_control(LOGIN, "textLoginTips", text=tip)
    ui.wait_control(LOGIN, "ctrlTextRed", visible=True)
    assert not service.find("http", "login")


def test_login_results_show_their_tips_then_the_main_window(product, ui, service):
    client = product.start()
    wait_login(ui, client)
    assert ui.text(LOGIN, "ctrlTextVersion") == "V 1.0.1.3014"
    assert not ui.control(LOGIN, "ctrlTextRed")["visible"]
    service.call("script_http", route="login",
                 replies=[{"body": {"code": 10}}, {"body": {"code": 11}},
                          {"body": {"code": 99}}])
    for tip in ("登录过于频繁，请稍后再试！", "登录不合法，请重新登录！", "登录错误！"):
        ui.settext(LOGIN, "ctrlEditId", ACCOUNT[0])
        ui.settext(LOGIN, "ctrlEditPassword", ACCOUNT[1])
        ui.click(LOGIN, "ctrlBtnLogin")
        ui.wait_control(LOGIN, "textLoginTips", text=tip)
    ui.settext(LOGIN, "ctrlEditPassword", "wrong-pw")
    ui.click(LOGIN, "ctrlBtnLogin")
    ui.wait_control(LOGIN, "textLoginTips", text="ID 或密码错误！")
    assert ui.windows(layout=LOGIN)

    main = log_in(ui, client)
    assert main["visible"]
    ui.wait_gone(layout=LOGIN, pid=client.pid)
    service.wait("rpc", "request", func="Login")


@pytest.mark.parametrize("password", ["pw5ch", "8charsPW", "p" * 64],
                         ids=["fiveBytes", "oneBlock", "longest"])
def test_remembered_account_comes_back_and_the_password_is_not_stored_readably(product, ui,
                                                                                service, password):
    service.call("set_account", id=ACCOUNT[0], password=password, account_id=880001)
    client = product.start()
    log_in(ui, client, (ACCOUNT[0], password))
    client.kill()

    stored = product.config()
    assert stored["username"] == ACCOUNT[0]
    assert stored["Length"] == str(len(password))
    blob = stored["password"]
    assert password not in blob and password.encode().hex().upper() not in blob.upper()
    # A protected blob, much longer than any block cipher text of the password.
    assert len(blob) > 2 * (len(password) + 64)

    again = product.start()
    wait_login(ui, again)
    assert ui.text(LOGIN, "ctrlEditId") == ACCOUNT[0]
    assert ui.text(LOGIN, "ctrlEditPassword") == password
    ui.click(LOGIN, "ctrlBtnLogin")
    ui.wait_window(layout=MAIN, pid=again.pid, timeout=30000)


@pytest.mark.parametrize("saved", [
    # An old value: the password DES-encrypted and hex-encoded, keyed by the machine.
    {"password": "8B3C7E6F2B1A0D94E1F0C3B2A5968778", "Length": "9"},
    {"password": "zz-not-hex", "Length": "9"},
    {"password": "AB" * 3000, "Length": "9"},
], ids=["oldFormat", "notHex", "oversized"])
def test_unusable_saved_password_leaves_the_box_empty_and_is_forgotten(product, ui, saved):
    product.write_config(dict(saved, username="10001"))
    client = product.start()
    wait_login(ui, client)
    assert ui.text(LOGIN, "ctrlEditId") == "10001"
    assert ui.text(LOGIN, "ctrlEditPassword") == ""
    stored = product.config()
    assert "password" not in stored and "Length" not in stored
    assert stored["username"] == "10001"

"""The main window against the service and the voice SDK layer: live voice, mute, volume and
microphone, the room's pushes as tips, the relogin prompt, quitting and switching the user."""

import json

import pytest

from e2ekit.client_windows import LOGIN, MAIN, go_live, log_in
from e2ekit.poll import wait_until
from winekit.constants import ACCOUNT_ID, LIVE_ROOM

RELOGIN = "XML_ReloginWin"
CLOSE = "XML_CloseWin"
RELOGIN_PUSH = {"cmd": 501001, "type": "pb.BroadcastRelogin",
                "fields": {"deviceId": "12345", "device_type": "DT_WINDOWS_ASSISTANT"}}


@pytest.fixture
def main_window(product, ui):
    client = product.start()
    log_in(ui, client)
    # The microphone probe has filled the box.
    wait_until(lambda: len(ui.control(MAIN, "ctrlComomDevice")["items"]) >= 2, 30,
               "the microphone box")
    return client


def test_live_voice_mute_volume_and_microphone(main_window, product, ui, service):
    start = ui.control(MAIN, "btnStartPushStream")
    assert start["text"] == "开始" and start["skin"] == "image_startStreamBtn_png"
    assert not ui.control(MAIN, "ctrlEndPush")["visible"]
    assert ui.text(MAIN, "ctrlButtonTips") == "请进入房间并上麦"

    go_live(ui, service)
    assert ui.control(MAIN, "btnStartPushStream")["skin"] == "image_jingyin_btn_png"
    assert ui.control(MAIN, "ctrlButtonBk")["skin"] == "image_tuiliu_bg1_png"
    assert [e["result"] for e in product.sdk("EnterRoom") if e["room"] == str(LIVE_ROOM)] == [0]

    # Mute: the microphone goes off and the slider shows 0; unmute brings the volume back.
    ui.click(MAIN, "btnStartPushStream")
    ui.wait_control(MAIN, "btnStartPushStream", skin="image_jieshu_btn_2_png")
    assert ui.control(MAIN, "ctrlSliderAudio")["value"] == 0
    assert ui.text(MAIN, "ctrlAudioTips") == "0"
    assert not ui.control(MAIN, "gifPushStream")["visible"]
    wait_until(lambda: [(e["op"], e["enable"]) for e in product.sdk("EnableAudioSend")][-1:]
               == [("EnableAudioSend", False)], what="the microphone off")
    ui.click(MAIN, "btnStartPushStream")
    ui.wait_control(MAIN, "btnStartPushStream", skin="image_jingyin_btn_png")
    assert ui.control(MAIN, "ctrlSliderAudio")["value"] == 80
    wait_until(lambda: [(e["op"], e["enable"]) for e in product.sdk("EnableAudioSend")][-1:]
               == [("EnableAudioSend", True)], what="the microphone on")

    # The slider down to 0 mutes; up again while muted unmutes at the new volume.
    ui.slide(MAIN, "ctrlSliderAudio", 0)
    ui.wait_control(MAIN, "btnStartPushStream", skin="image_jieshu_btn_2_png")
    wait_until(lambda: [(e["op"], e["enable"]) for e in product.sdk("EnableAudioSend")][-1:]
               == [("EnableAudioSend", False)], what="the microphone off by the slider")
    ui.slide(MAIN, "ctrlSliderAudio", 40)
    ui.wait_control(MAIN, "btnStartPushStream", skin="image_jingyin_btn_png")
    ui.wait_control(MAIN, "ctrlAudioTips", text="40")
    wait_until(lambda: product.sdk("SetMicVolume")[-1]["volume"] == 80, what="volume 40")
    assert product.sdk("EnableAudioSend")[-1]["enable"] is True
    wait_until(lambda: product.config().get("volunm") == "40", what="the saved volume")

    ui.select(MAIN, "ctrlComomDevice", 1)
    wait_until(lambda: product.config().get("micid") == "mic-1", what="the saved microphone")
    assert product.sdk("SelectMic")[-1]["id"] == "mic-1"

    ui.click(MAIN, "ctrlEndPush")
    ui.wait_control(MAIN, "ctrlEndPush", visible=False, timeout=15000)
    assert ui.control(MAIN, "btnStartPushStream")["skin"] == "image_startStreamBtn_png"
    # Idle again: the start button comes back after 1500 ms.
    ui.wait_control(MAIN, "btnStartPushStream", enabled=True, timeout=10000)
    service.wait("rpc", "request", func="PcaStopPush")


def test_room_pushes_show_their_tips(main_window, ui, service):
    go_live(ui, service)
    for what, tip in (("ban", "您已被禁麦"), ("leave_chair", "已下麦"),
                      ("close", "APP已退出房间"), ("kick", "您已被踢出房间")):
        service.call("room_event", what=what, account_id=ACCOUNT_ID)
        ui.wait_control(MAIN, "ctrlTextErrorTips", text=tip, visible=True)
    # Each tip goes after 2900 ms.
    ui.wait_control(MAIN, "ctrlTextErrorTips", visible=False, timeout=10000)


def test_relogin_prompt_logs_in_again_or_leaves(main_window, ui, service):
    client = main_window
    service.call("push", **RELOGIN_PUSH)
    ui.wait_window(layout=RELOGIN, pid=client.pid)
    main_rect = ui.wait_window(layout=MAIN, pid=client.pid)["rect"]
    ui.click(RELOGIN, "ctrlBtnRelogin")
    # The login window takes the place of the hidden main window.
    assert ui.wait_window(layout=LOGIN, pid=client.pid)["rect"] == main_rect
    assert not ui.windows(layout=MAIN, pid=client.pid)
    log_in(ui, client)
    assert ui.control(MAIN, "ctrlComomDevice")["items"] == ["  默认"]
    assert not ui.control(MAIN, "ctrlEndPush")["visible"]

    service.call("push", **RELOGIN_PUSH)
    ui.wait_window(layout=RELOGIN, pid=client.pid)
    ui.click(RELOGIN, "ctrlBtnOut")
    assert client.wait(30) == 0


def test_close_dismiss_switch_user_then_quit(main_window, ui, service):
    client = main_window
    ui.click(MAIN, "btn_close")
    ui.wait_window(layout=CLOSE, pid=client.pid)
    assert ui.control(CLOSE, "ctrlCheckClose")["checked"]
    ui.click(CLOSE, "btn_close")
    ui.wait_gone(layout=CLOSE, pid=client.pid)
    assert ui.windows(layout=MAIN, pid=client.pid)

    ui.click(MAIN, "btn_close")
    ui.wait_window(layout=CLOSE, pid=client.pid)
    ui.click(CLOSE, "ctrlSwitchUser")
    ui.wait_control(CLOSE, "ctrlCheckClose", checked=False)
    ui.click(CLOSE, "btnOk")
    ui.wait_window(layout=LOGIN, pid=client.pid)
    service.wait("rpc", "request", func="Logout")
    log_in(ui, client)

    ui.click(MAIN, "btn_close")
    ui.wait_window(layout=CLOSE, pid=client.pid)
    ui.click(CLOSE, "btnOk")
    assert client.wait(30) == 0


@pytest.mark.parametrize("saved, shown", [("150", 80), ("-3", 80), (None, 80), ("35", 35)],
                         ids=["tooHigh", "negative", "missing", "kept"])
def test_saved_volume_out_of_range_gives_eighty(product, ui, saved, shown):
    if saved is not None:
        product.write_config({"volunm": saved})
    client = product.start()
    log_in(ui, client)
    assert ui.control(MAIN, "ctrlSliderAudio")["value"] == shown
    assert ui.text(MAIN, "ctrlAudioTips") == str(shown)


@pytest.mark.parametrize("saved, selected", [("mic-dup", 2), ("mic-gone", 0), (None, 0)],
                         ids=["lastOfTwoMatches", "unknownId", "noneSaved"])
def test_microphone_box_selects_the_last_device_with_the_saved_id(product, ui, saved, selected):
    product.env["GMESDK_MICS"] = ('[["mic-0", "Microphone A"], ["mic-dup", "Microphone B"], '
                                  '["mic-dup", "Microphone C"]]')
    if saved:
        product.write_config({"micid": saved})
    client = product.start()
    log_in(ui, client)
    box = wait_until(lambda: (lambda c: c if len(c["items"]) == 3 else None)(
        ui.control(MAIN, "ctrlComomDevice")), 30, "the microphone box")
    assert box["items"] == ["  Microphone A", "  Microphone B", "  Microphone C"]
    assert box["selected"] == selected


def test_microphone_with_a_non_ascii_id_is_selected_again_after_a_restart(product, ui):
    chosen = "话筒-é 2"
    product.env["GMESDK_MICS"] = json.dumps([["mic-0", "Microphone A"], [chosen, "Microphone B"],
                                             ["mic-2", "Microphone C"]])
    client = product.start()
    log_in(ui, client)
    wait_until(lambda: len(ui.control(MAIN, "ctrlComomDevice")["items"]) == 3, 30,
               "the microphone box")
    ui.select(MAIN, "ctrlComomDevice", 1)
    wait_until(lambda: product.config().get("micid") == chosen, what="the saved microphone")
    client.kill()

    again = product.start()
    log_in(ui, again)
    box = wait_until(lambda: (lambda c: c if len(c["items"]) == 3 else None)(
        ui.control(MAIN, "ctrlComomDevice")), 30, "the microphone box after the restart")
    assert box["selected"] == 1

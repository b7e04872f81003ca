"""Live voice end to end: the service's room methods, the room session, the voice library and the
voice SDK layer (its call journal shows what the voice library did)."""

import pytest

from conftest import LIVE_APP, requests, room_state, room_states
from roomkit import go_live, settle, wait_requests, wait_sdk
from winekit.constants import ACCOUNT_ID, LIVE_ROOM
from winekit.paths import windows_path


def test_start_enters_the_named_room_then_joins_voice_room_as_the_pushed_user(session, service,
                                                                             sdk):
    driver = session()
    mark = go_live(driver, service)

    assert room_states(driver, mark) == [22, 0, 6, 12]
    sent = [(e["func"], e["kind"]) for e in requests(service)]
    assert sent == [("PcaStartPush", 5), ("EnterRoom", 2), ("PcaStartPush", 5),
                    ("SetChairSpeakOnOff", 5), ("SetChairSpeakOnOff", 5)]
    enter = requests(service, "EnterRoom")[0]
    assert enter["opt"]["roomid"] == str(LIVE_ROOM)
    assert enter["req"] == {"room_id": str(LIVE_ROOM), "device_type": "DT_WINDOWS_ASSISTANT"}
    assert [e["req"] for e in requests(service, "SetChairSpeakOnOff")] == \
        [{"chair_speak_onoff": True}] * 2

    voice_user = service.call("room_model", account_id=ACCOUNT_ID)["voice_user"]
    init = wait_sdk(sdk, "Init")
    assert [(e["app_id"], e["user"], e["result"]) for e in init] == [(LIVE_APP, voice_user, 0)]
    entry = wait_sdk(sdk, "EnterRoom")
    assert len(entry) == 1
    assert entry[0]["room"] == str(LIVE_ROOM) and entry[0]["room_type"] == 3
    assert entry[0]["auth"] == "ok" and entry[0]["auth_mac_checked"] is True
    assert entry[0]["auth_user"] == voice_user
    # The microphone goes on only once the voice room is entered.
    ops = [e["op"] for e in sdk.entries()]
    answered = next(i for i, e in enumerate(sdk.entries())
                    if e["op"] == "Event" and e["type"] == 1)
    assert ops.index("Init") < ops.index("EnterRoom") < answered
    capture = [i for i, e in enumerate(sdk.entries())
               if e["op"] in ("EnableAudioCaptureDevice", "EnableAudioSend") and e["enable"]]
    assert len(capture) == 2 and min(capture) > answered
    state = room_state(driver)
    assert state["live"] and state["voiceUser"] == voice_user and state["roomId"] == LIVE_ROOM


@pytest.mark.parametrize("stop_ret, states, left", [
    (0, [7], True),
    (5, [23], False),
], ids=["stopped", "stop_refused"])
def test_stop_sends_stop_push_and_leaves_voice_room_only_when_the_service_agrees(
        session, service, sdk, stop_ret, states, left):
    driver = session()
    go_live(driver, service)
    if stop_ret:
        service.call("script_rpc", name="lanling.room.RoomExtObj.PcaStopPush",
                     replies=[{"ret": stop_ret}])
    mark = driver.mark()
    driver.send("stop")
    wait_requests(service, "PcaStopPush")
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=states[-1])
    settle(driver)
    assert room_states(driver, mark) == states
    if left:
        wait_sdk(sdk, "Uninit")
        ops = [e["op"] for e in sdk.entries()]
        assert ops.index("ExitRoom") < ops.index("Uninit")
        assert service.call("room_model", account_id=ACCOUNT_ID)["pushing"] == []
    else:
        assert not sdk.ops("ExitRoom", "Uninit")
    after = room_state(driver)
    assert after["live"] is (not left)
    assert (after["voiceUser"] == "") is left


def test_mute_unmute_volume_and_microphone_choice_reach_voice_sdk_and_chair(session, service,
                                                                            sdk):
    driver = session()
    go_live(driver, service)
    switches = lambda: [(e["op"], e["enable"]) for e in sdk.ops(  # noqa: E731
        "EnableAudioCaptureDevice", "EnableAudioSend")]
    before = len(switches())

    driver.send("mute")
    wait_requests(service, "SetChairSpeakOnOff", 3)
    driver.send("unmute")
    wait_requests(service, "SetChairSpeakOnOff", 4)
    assert switches()[before:] == [("EnableAudioCaptureDevice", False), ("EnableAudioSend", False),
                                   ("EnableAudioCaptureDevice", True), ("EnableAudioSend", True)]
    assert [e["req"].get("chair_speak_onoff", False)
            for e in requests(service, "SetChairSpeakOnOff")][2:] == [False, True]

    driver.send("volume 40")
    driver.send("selectMic mic-1")
    assert sdk.ops("SetMicVolume")[-1]["volume"] == 80
    selected = sdk.ops("SelectMic")[-1]
    assert selected["id"] == "mic-1" and selected["result"] == 0
    assert driver.find("selectMic")[-1]["result"] == 0


@pytest.mark.parametrize("env, lose, state", [
    ({"GMESDK_ENTER_RESULT": "7006"}, False, 24),  # the entry is answered with a refusal
    ({"GMESDK_ENTER_ERROR": "1003"}, False, 24),   # the entry is refused at once
    ({}, True, 25),                                # entered, then the connection is lost
], ids=["answered_refusal", "immediate_refusal", "connection_lost"])
def test_voice_room_failure_ends_live_voice_and_is_reported_not_shown_live(
        session, service, sdk, tmp_path, env, lose, state):
    # The SDK layer runs the commands of the GMESDK_CONTROL file once it appears.
    control = tmp_path / "gmesdk-control"
    driver = session(env=dict(env, GMESDK_CONTROL=windows_path(str(control))))
    service.call("room_set", account_id=ACCOUNT_ID, room_id=LIVE_ROOM, seated=True,
                 push_delay=0.2)
    mark = driver.mark()
    if lose:
        go_live(driver, service)
        mark = driver.mark()
        staged = tmp_path / "control.tmp"
        staged.write_text('{"cmd":"disconnect","result":1001}\n')
        staged.rename(control)
    else:
        driver.send("start")
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=state, timeout=30)
    # The service is told to stop; on its reply (7) the window's unInitLive finds live voice
    # already ended (18).
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=18, timeout=15)
    states = room_states(driver, mark)
    assert states[states.index(state):] == [state, 7, 18]
    wait_sdk(sdk, "Uninit")
    if not lose:
        assert 1 not in [e["value"] for e in driver.find("liveState", mark)]
        assert not [e for e in sdk.ops("EnableAudioCaptureDevice", "EnableAudioSend")
                    if e["enable"]]
    assert requests(service, "PcaStopPush")
    assert service.call("room_model", account_id=ACCOUNT_ID)["pushing"] == []
    after = room_state(driver)
    assert not after["live"] and after["voiceUser"] == ""


def test_while_live_a_second_join_start_or_room_entry_reaches_neither_sdk_nor_service(
        session, service, sdk):
    driver = session()
    go_live(driver, service)
    before = [e["func"] for e in requests(service)]
    mark = driver.mark()
    driver.send("initLive")
    driver.send("enter %d" % LIVE_ROOM)
    driver.send("start")
    settle(driver)
    assert room_states(driver, mark) == [17, 9]
    assert [e["func"] for e in requests(service)] == before
    assert len(sdk.ops("Init")) == 1 and len(sdk.ops("EnterRoom")) == 1
    assert room_state(driver)["live"]

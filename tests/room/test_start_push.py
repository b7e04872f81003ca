"""The start-push reply and what follows it: errors, a room to enter first (on a chair or not),
the wait for the voice user, and the push-wait watchdog."""

import time

import pytest

from conftest import requests, room_state, room_states
from roomkit import settle
from winekit.constants import ACCOUNT_ID

ROOM_ID = 777
START = "lanling.room.RoomExtObj.PcaStartPush"
VOICE_USER_PUSH = {"cmd": 100151, "type": "pb.BroadcastPcaStartPush",
                   "fields": {"user_id": "u-777"}}


@pytest.mark.parametrize("seated, start_replies, states, sent, voice_room", [
    # errors of the start itself
    (True, [{"ret": 34010}], [34010, 22], ["PcaStartPush"], None),
    (True, [{"ret": 34020}], [34020, 22], ["PcaStartPush"], None),
    (True, [{"ret": 34022}], [34022, 22], ["PcaStartPush"], None),
    (True, [{"ret": 5}], [22], ["PcaStartPush"], None),
    (True, [{"ret": 0, "rsp_hex": "ffffff"}], [22], ["PcaStartPush"], None),
    # a non-zero result names the room to enter first
    (True, [{"ret": 0, "rsp": {"result": 1, "room_id": "0"}}], [34010, 22], ["PcaStartPush"],
     None),
    (True, [], [22, 0, 6], ["PcaStartPush", "EnterRoom", "PcaStartPush"], None),
    (False, [], [22, 34022, 0], ["PcaStartPush", "EnterRoom"], None),
    (True, [{"ret": 0, "rsp": {"result": 1, "room_id": "778"}}], [22, 34003],
     ["PcaStartPush", "EnterRoom"], None),
    # result 0: the voice user follows, and the window joins the voice room
    (True, [{"ret": 0, "rsp": {"result": 0, "room_id": str(ROOM_ID)},
             "pushes": [VOICE_USER_PUSH]}], [6, 12],
     ["PcaStartPush", "SetChairSpeakOnOff", "SetChairSpeakOnOff"], str(ROOM_ID)),
    (True, [{"ret": 0, "rsp": {"result": 0, "room_id": str(2 ** 32 + ROOM_ID)},
             "pushes": [VOICE_USER_PUSH]}], [6, 12, 17], ["PcaStartPush"], None),
], ids=["error_34010", "error_34020", "error_34022", "error_other", "unreadable_reply",
        "named_no_room", "named_room_on_chair", "named_room_off_chair", "named_room_unknown",
        "voice_user_pushed", "room_beyond_32_bits"])
def test_start_push_reply_outcomes(session, service, sdk, seated, start_replies, states, sent,
                                   voice_room):
    driver = session()
    # The phone account sits (or not) in ROOM_ID; 100151 never comes by itself.
    service.call("room_set", account_id=ACCOUNT_ID, room_id=ROOM_ID, seated=seated,
                 push_delay=None)
    if start_replies:
        service.call("script_rpc", name=START, replies=start_replies)
    mark = driver.mark()
    driver.send("start")
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=states[-1], timeout=20)
    if voice_room:
        # Entered: the window switches the microphone and the chair's speech on.
        driver.wait("liveState", since=mark, value=1, timeout=20)
    settle(driver)

    assert room_states(driver, mark) == states
    assert [e["func"] for e in requests(service)] == sent
    for enter in requests(service, "EnterRoom"):
        assert enter["kind"] == 2
        assert enter["opt"]["roomid"] == enter["req"]["room_id"]
    if voice_room:
        assert [e["user"] for e in sdk.ops("Init")] == ["u-777"]
        assert [e["room"] for e in sdk.ops("EnterRoom")] == [voice_room]
    else:
        assert not sdk.ops("Init", "EnterRoom")


def test_without_voice_user_push_the_wait_ends_with_30_and_late_pushes_are_ignored(
        session, service, sdk):
    driver = session(tick_ms=None)  # the login object's own 2000 ms tick runs the watchdog
    # A voice user pushed while nobody waits for one is ignored.
    mark = driver.mark()
    service.call("push", **VOICE_USER_PUSH)
    service.wait("rpc", "push", cmd=100151)
    settle(driver)
    assert room_states(driver, mark) == []

    service.call("room_set", account_id=ACCOUNT_ID, room_id=ROOM_ID, seated=True,
                 push_delay=None)
    # The wait starts at the reply, after this moment: the watchdog's end comes more than 5000 ms
    # later (on a later tick; 10 ms for the clocks' rounding) however late this side sees it.
    started = time.monotonic()
    driver.send("start")
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=6, timeout=20)
    assert room_state(driver)["waiting"]
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=30, timeout=20)
    waited = time.monotonic() - started
    assert waited >= 4.99
    assert not room_state(driver)["waiting"]

    service.call("push", **VOICE_USER_PUSH)
    settle(driver, 1.0)
    assert room_states(driver, mark) == [22, 0, 6, 30]
    assert not sdk.ops("Init", "EnterRoom")
    assert room_state(driver)["voiceUser"] == ""

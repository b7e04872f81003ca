"""The microphone probe: a second voice object lists the SDK's microphones in a voice room of its
own and reports state 21; the live voice object still works after it on the one SDK context."""

import json

from conftest import LIVE_APP, PROBE_APP, room_states
from roomkit import go_live, settle, wait_sdk
from winekit.constants import ACCOUNT_ID

MICS = [["usb-7", "USB 麦克风"], ["line-2", "Line In"]]


def test_probe_lists_the_microphones_reports_21_and_leaves_the_sdk_to_live_voice(session,
                                                                                service, sdk):
    driver = session(env={"GMESDK_MICS": json.dumps(MICS, ensure_ascii=False)})
    mark = driver.mark()
    driver.send("probe")
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=21, timeout=30)
    # The main window's microphone box shows them, the first selected (no id saved).
    box = driver.wait("micBox", since=mark)
    assert (box["devices"], box["selected"]) == (MICS, 0)
    assert room_states(driver, mark) == [21]

    calls = [e for e in sdk.entries()
             if e["op"] in ("Init", "EnterRoom", "GetMicList", "ExitRoom", "Uninit")]
    assert [e["op"] for e in calls] == ["Init", "EnterRoom", "GetMicList", "ExitRoom", "Uninit"]
    assert (calls[0]["app_id"], calls[0]["user"]) == (PROBE_APP, "1%d" % ACCOUNT_ID)
    assert calls[1]["room"] == str(ACCOUNT_ID) and calls[1]["auth"] == "ok"

    go_live(driver, service)
    assert [(e["app_id"], e["result"]) for e in sdk.ops("Init")][1] == (LIVE_APP, 0)
    mark = driver.mark()
    driver.send("devices")
    assert driver.wait("devices", since=mark)["devices"] == MICS


def test_probe_whose_room_is_refused_stays_open_and_is_not_started_twice(session, service, sdk):
    driver = session(env={"GMESDK_ENTER_RESULT": "7006"})
    mark = driver.mark()
    driver.send("probe")
    wait_sdk(sdk, "Event", type=1)
    driver.send("probe")
    settle(driver, 1.0)
    assert room_states(driver, mark) == []
    assert len(sdk.ops("Init")) == 1 and not sdk.ops("GetMicList", "Uninit")
    mark = driver.mark()
    driver.send("devices")
    assert driver.wait("devices", since=mark)["devices"] == []

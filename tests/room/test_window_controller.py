"""The main window's live-voice controller (the window's own code, run without the window) through
a whole live-voice run against the service and the voice SDK layer: the UI states it paints, the
one-second rule after a stop, and what mute, unmute and the slider do to the microphone."""

from conftest import requests
from roomkit import wait_requests, wait_sdk
from winekit.constants import ACCOUNT_ID, LIVE_ROOM


def ui_states(driver, since):
    return [e["state"] for e in driver.find("ui", since)]


def press(driver, button, clock):
    driver.send("clock %d" % clock)
    driver.send("press " + button)


def start_by_the_window(driver, service):
    """The start button from idle until live with the microphone on (the account sits in the
    room, which the start enters first); returns the mark from before the press."""
    service.call("room_set", account_id=ACCOUNT_ID, room_id=LIVE_ROOM, seated=True,
                 push_delay=0.2)
    mark = driver.mark()
    press(driver, "start", 10000)
    driver.wait("ui", since=mark, state=5, timeout=30)
    # The microphone goes on with the chair's speech (the second switch after the voice room's).
    wait_requests(service, "SetChairSpeakOnOff", 2)
    return mark


def test_one_live_voice_run_paints_the_ui_states_in_order(session, service, sdk):
    driver = session()
    # Refused (the room is entered first), waiting, live; then muted, unmuted, ended.
    mark = start_by_the_window(driver, service)
    assert ui_states(driver, mark) == [2, 1, 3, 5]
    assert driver.find("hint", mark)
    switches = lambda: [e["enable"] for e in sdk.ops("EnableAudioSend")]  # noqa: E731
    assert switches()[-1:] == [True]

    # Each press is handled before the driver answers it.
    press(driver, "start", 10500)
    assert ui_states(driver, mark)[-1] == 7
    assert driver.find("slider", mark)[-1]["value"] == 0
    assert switches()[-1:] == [False]
    press(driver, "start", 11000)
    assert ui_states(driver, mark)[-1] == 6
    assert driver.find("slider", mark)[-1]["value"] == 80
    assert switches()[-1:] == [True]
    wait_requests(service, "SetChairSpeakOnOff", 4)
    assert [e["req"].get("chair_speak_onoff", False)
            for e in requests(service, "SetChairSpeakOnOff")][2:] == [False, True]

    press(driver, "end", 12000)
    driver.wait("ui", since=mark, state=0, timeout=30)
    wait_sdk(sdk, "Uninit")
    driver.wait("idleTimer", since=mark)
    driver.send("idle")
    assert ui_states(driver, mark) == [2, 1, 3, 5, 7, 6, 8, 0, 1]

    # Within a second of the stop a start is ignored; from then on it is taken.
    again = driver.mark()
    press(driver, "start", 12999)
    assert ui_states(driver, again) == []
    press(driver, "start", 13000)
    driver.wait("ui", since=again, state=2)
    wait_requests(service, "PcaStartPush", 3)


def test_slider_mutes_at_zero_and_unmutes_at_the_new_volume(session, service, sdk):
    driver = session()
    start_by_the_window(driver, service)

    step = driver.mark()
    driver.send("slide 0")
    assert driver.find("saved", step)[-1]["volunm"] == "0"
    assert ui_states(driver, step) == [7]
    driver.send("slide 40")
    assert ui_states(driver, step) == [7, 6]
    assert driver.find("volumeTip", step)[-1]["value"] == 40
    wait_sdk(sdk, "SetMicVolume", volume=80)
    assert sdk.ops("EnableAudioSend")[-1]["enable"] is True

"""Steps the room scenarios share."""

import time

from conftest import requests
from winekit.constants import ACCOUNT_ID, LIVE_ROOM


def go_live(driver, service, room_id=LIVE_ROOM):
    """From idle to live with the microphone on: the account sits in room_id, the desktop is
    started and goes through the whole road (room named, entered, started again, voice user,
    voice room, microphone). Returns the driver's event mark from before the start."""
    service.call("room_set", account_id=ACCOUNT_ID, room_id=room_id, seated=True, push_delay=0.2)
    mark = driver.mark()
    driver.send("start")
    driver.wait("liveState", since=mark, value=1, timeout=30)
    # The window switches the microphone on and the chair's speech with it.
    wait_requests(service, "SetChairSpeakOnOff", 2)
    return mark


def wait_requests(service, func, count=1, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        found = requests(service, func)
        if len(found) >= count:
            return found
        if time.monotonic() > deadline:
            raise AssertionError("service: %d %s request(s) expected, got %d"
                                 % (count, func, len(found)))
        time.sleep(0.05)


def settle(driver, seconds=0.5):
    """Lets replies and pushes in flight arrive, then syncs with the driver's UI thread."""
    time.sleep(seconds)
    driver.send("state")  # a round trip through the UI thread


def wait_sdk(sdk, op, timeout=15, **fields):
    deadline = time.monotonic() + timeout
    while True:
        found = [e for e in sdk.ops(op) if all(e.get(k) == v for k, v in fields.items())]
        if found:
            return found
        if time.monotonic() > deadline:
            raise AssertionError("voice SDK: no %s %r; journal ops: %r"
                                 % (op, fields, [e["op"] for e in sdk.entries()][-20:]))
        time.sleep(0.05)

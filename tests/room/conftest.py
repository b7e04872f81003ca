"""Fixtures of the room scenarios: the local service with its room model, the room driver under
Wine (client core, room session and the main window's part in live voice) and the voice SDK
layer's call journal."""

import json
import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The core driver's Python side (Driver) lives with the client-core scenarios.
sys.path.append(os.path.join(os.path.dirname(HERE), "client"))

from tandrel_service.testkit import *  # noqa: E402,F401,F403

from driver import Driver  # noqa: E402
from winekit.constants import ACCOUNT_ID, APP_KEYS  # noqa: E402
from winekit.paths import windows_path  # noqa: E402
from winekit.sdk_journal import SdkJournal  # noqa: E402

ROOM = "lanling.room.RoomExtObj"
LIVE_APP = "1400000001"   # server type 1
PROBE_APP = "1400000002"  # the probe's selector 0


@pytest.fixture
def sdk(tmp_path):
    return SdkJournal(str(tmp_path / "gmesdk.jsonl"))


@pytest.fixture
def make_driver(bin_dir, wine_run, tmp_path, sdk):
    """make_driver(env=..., tick_ms=...) starts a room driver; all are stopped at the end.
    tick_ms None keeps the login object's 2000 ms tick (the push-wait watchdog runs on it)."""
    drivers = []

    def make(env=None, tick_ms=3600000):
        base = {"VQCOMMON_LOG_DIR": str(tmp_path / "log"),
                "VQCOMMON_CFG_DIR": str(tmp_path / "cfg"),
                "VQCOMMON_DEBUG_FILE": str(tmp_path / "debug.txt"),
                "GMESDK_JOURNAL": windows_path(sdk.path),
                "GMESDK_APP_KEYS": json.dumps(APP_KEYS)}
        base.update(env or {})
        args = ["--tick-ms", str(tick_ms)] if tick_ms else []
        d = Driver(wine_run, os.path.join(bin_dir, "room_driver.exe"), env=base, args=args)
        drivers.append(d)
        return d

    yield make
    for d in drivers:
        d.stop()


@pytest.fixture
def session(make_driver, service):
    """session(env=..., tick_ms=...): a driver logged in on the service by key, acting as the
    main window ("window on")."""
    def start(env=None, tick_ms=3600000):
        d = make_driver(env=env, tick_ms=tick_ms)
        d.send("set host=127.0.0.1 port=%d serverType=1" % service.rpc_port)
        # With a key held, the login object sends "Login" as soon as the channel connects.
        d.send("key " + service.call("issue_key", account_id=ACCOUNT_ID))
        mark = d.mark()
        d.send("connect")
        d.wait("PLATFORM_LOGIN_STATE", since=mark, value=1, timeout=30)
        d.send("window on")
        return d
    return start


def room_states(driver, since=0):
    return [e["value"] for e in driver.find("PLATFORM_ROOM_STATE", since)]


def requests(service, func=None):
    """The room requests the service received (since its mark), oldest first."""
    return [e for e in service.find("rpc", "request")
            if e["obj"] == ROOM and (func is None or e["func"] == func)]


def room_state(driver):
    """The room object as the driver sees it: roomId, playerId, live, waiting, voiceUser,
    connected, login."""
    mark = driver.mark()
    driver.send("state")
    return driver.wait("room", since=mark)

"""Login over the form and the RPC channel, end to end against the local service."""

import pytest

from conftest import ACCOUNT, MACHINE_ID

USER_STATUS = "lanling.userstatus.UserStatusExtObj"


def login_ok(driver, service):
    """Logs in with the test account and returns the key the service issued."""
    mark = driver.mark()
    driver.send("login %s %s" % (ACCOUNT[0], ACCOUNT[1]))
    driver.wait("PLATFORM_LOGIN_STATE", since=mark, value=1, timeout=30)
    return service.wait("rpc", "request", func="Login")[-1]["req"]["key"]


def test_first_frame_is_login_with_key_device_and_machine_id(make_driver, service, connect):
    driver = make_driver()
    connect(driver)
    driver.send("login %s %s" % (ACCOUNT[0], ACCOUNT[1]))
    driver.wait("PLATFORM_LOGIN_STATE", value=1, timeout=30)
    issued = service.call("issued_keys")
    first = service.wait("rpc", "request")[0]
    assert first["name"] == USER_STATUS + ".Login"
    assert first["kind"] == 1 and first["seq"] == 1
    assert first["req"] == {"key": next(iter(issued)), "deviceType": "DT_WINDOWS_ASSISTANT",
                            "deviceId": MACHINE_ID}
    assert first["opt"] == {"appid": "1", "device-type": "DT_WINDOWS_ASSISTANT"}
    # The room session learns the account before state 1 is fired.
    names = [e["ev"] for e in driver.events]
    assert names.index("room.setPlayer") < names.index("PLATFORM_LOGIN_STATE")
    assert driver.find("room.setPlayer")[0]["account"] == ACCOUNT[2]
    state = driver.state()
    assert state["connected"] and state["account"] == ACCOUNT[2]
    assert state["token"] == next(iter(issued))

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


@pytest.mark.parametrize("reply, state", [
    ({"ret": 37001, "desc": "key expired"}, 37001),
    ({"ret": 37004}, 37004),
    ({"ret": 2}, 2),
    ({"body_hex": "ffffff"}, -1),             # an envelope that does not parse
    ({"ret": 0, "rsp_hex": "ffffff"}, -1),    # a LoginRes that does not parse
], ids=["expired", "relogin", "common", "badenvelope", "badloginres"])
def test_login_reply_error_clears_session_and_closes_channel(make_driver, service, connect,
                                                             reply, state):
    service.call("script_rpc", name=USER_STATUS + ".Login", replies=[reply])
    driver = make_driver()
    connect(driver)
    mark = driver.mark()
    driver.send("login %s %s" % (ACCOUNT[0], ACCOUNT[1]))
    driver.wait("PLATFORM_LOGIN_STATE", since=mark, value=state, timeout=30)
    service.wait("rpc", "disconnect")
    after = driver.state()
    assert not after["hasKey"] and after["token"] == "" and after["account"] == 0
    assert 1 not in driver.login_states(mark)
    assert not driver.find("room.setPlayer")
    # The channel stays closed: no reconnection and no second Login.
    driver.send("tick 0")
    assert len(service.find("rpc", "connect")) == 1
    assert len(service.find("rpc", "request", func="Login")) == 1


def test_heartbeat_every_thirtieth_tick_only_when_logged_in(make_driver, service, connect):
    driver = make_driver(args=["--tick-ms", "3600000"])  # only the ticks we ask for
    connect(driver)
    driver.send("tick 30")
    login_ok(driver, service)
    driver.send("tick 29")
    driver.send("state")
    assert not service.find("rpc", "request", func="Heartbeat")
    driver.send("tick 1")
    beat = service.wait("rpc", "request", func="Heartbeat")[0]
    assert beat["kind"] == 0 and beat["req"] == {"userId": str(ACCOUNT[2])}
    driver.send("tick 30")
    service.wait("rpc", "request", func="Heartbeat", count=2)


def test_heartbeats_follow_the_timer(make_driver, service, connect):
    # A 50 ms tick: a heartbeat every 30 ticks, so sent never closer than 1.45 s apart (a late
    # tick is followed by the next one on the timer's own schedule). The times are taken where
    # the service receives them, and a loaded machine can hold one heartbeat up on its way
    # longer than the next: over four gaps together such a delay counts once, so the four take
    # at least 4 x 1.2 s; a single gap is only held to half the rule. Both still catch a
    # heartbeat on every tick or every few ticks (the exact count of 30 has its own test).
    driver = make_driver(args=["--tick-ms", "50"])
    connect(driver)
    login_ok(driver, service)
    beats = service.wait("rpc", "request", func="Heartbeat", count=5, timeout=60)
    times = [b["t"] for b in beats[:5]]
    assert times[4] - times[0] >= 4 * 1.2, times
    assert all(b - a >= 0.75 for a, b in zip(times, times[1:])), times


@pytest.mark.parametrize("fault", [
    {"fault": "drop"},
    {"fault": "drop", "rst": True},
    {"fault": "bad_header"},
    {"fault": "oversize"},
    {"fault": "refuse", "seconds": 3},
], ids=["drop", "reset", "badheader", "oversize", "refuse"])
def test_reconnection_logs_in_again_with_the_same_key(make_driver, service, connect, fault):
    driver = make_driver()
    connect(driver)
    key = login_ok(driver, service)
    mark = driver.mark()
    service.call("fault", **fault)
    driver.wait("SOCKET_DISCONNECT", since=mark, timeout=20)
    driver.wait("SOCKET_RECONNECTION", since=mark, timeout=40)
    driver.wait("PLATFORM_LOGIN_STATE", since=mark, value=1, timeout=20)
    assert driver.login_states(mark) == [14, 1]
    connects = service.find("rpc", "connect")
    relogin = service.find("rpc", "request", conn=connects[-1]["conn"])[0]
    assert relogin["func"] == "Login" and relogin["seq"] == 1 and relogin["req"]["key"] == key
    assert driver.state()["connected"]


@pytest.mark.parametrize("push, state", [
    ({"cmd": 501001, "type": "pb.BroadcastRelogin",
      "fields": {"deviceId": "12345", "device_type": "DT_WINDOWS_ASSISTANT"}}, 13),
    ({"cmd": 501001, "type": "pb.BroadcastRelogin",
      "fields": {"deviceId": MACHINE_ID, "device_type": "DT_WINDOWS_ASSISTANT"}}, None),
    ({"cmd": 501001, "type": "pb.BroadcastRelogin",
      "fields": {"deviceId": "12345", "device_type": "DT_FLASHPLAYER"}}, None),
    ({"cmd": 501001, "raw_hex": "ffff"}, None),
    ({"cmd": 501002, "type": "pb.BroadcastTakeLeave", "fields": {"account_id": "1"}}, 12),
], ids=["reloginOther", "reloginSelf", "reloginPhone", "reloginBroken", "takeLeave"])
def test_session_pushes_end_the_session(make_driver, service, connect, push, state):
    driver = make_driver()
    connect(driver)
    login_ok(driver, service)
    mark = driver.mark()
    service.call("push", **push)
    if state is not None:
        driver.wait("PLATFORM_LOGIN_STATE", since=mark, value=state)
        ends = driver.find("room.endSession", since=mark)
        assert [e["reason"] for e in ends] == [3]
        names = [e["ev"] for e in driver.events[mark:]]
        assert names.index("room.endSession") < names.index("PLATFORM_LOGIN_STATE")
    else:
        # A take-leave push after it: once that one is handled, the first one was too.
        service.call("push", cmd=501002, type="pb.BroadcastTakeLeave", fields={})
        driver.wait("PLATFORM_LOGIN_STATE", since=mark, value=12)
        assert driver.login_states(mark) == [12]


def test_push_and_reply_that_do_not_parse_keep_the_channel(make_driver, service, connect):
    driver = make_driver()
    connect(driver)
    login_ok(driver, service)
    driver.send("listen lanling.room.RoomExtObj.PcaStartPush")
    service.call("push", body_hex="ffffffff")        # not a ServerPush at all
    service.call("fault", fault="unknown_seq")          # a reply nobody asked for
    service.call("script_rpc", name="lanling.room.RoomExtObj.PcaStartPush",
                 replies=[{"body_hex": "0a"}])
    mark = driver.mark()
    driver.send("rpc lanling.room.RoomExtObj PcaStartPush 5")
    reply = driver.wait("rpc", since=mark, name="lanling.room.RoomExtObj.PcaStartPush")
    assert reply["code"] == -1 and reply["bodyLength"] == 0
    assert not driver.find("SOCKET_DISCONNECT")
    assert driver.state()["connected"] and driver.state()["login"] == 1


def test_requests_are_numbered_per_connection_with_envelope_options(make_driver, service,
                                                                   connect):
    driver = make_driver()
    connect(driver)
    mark = driver.mark()
    driver.send("rpc lanling.room.RoomExtObj PcaStopPush 5")
    assert driver.find("sent", since=mark)[0]["seq"] == 0  # no connection object yet
    login_ok(driver, service)
    driver.send("rpc lanling.room.RoomExtObj EnterRoom 2 roomid=777")
    driver.send("rpc lanling.room.RoomExtObj PcaStopPush 5")
    requests = service.wait("rpc", "request", count=3)
    assert [(r["func"], r["seq"], r["kind"]) for r in requests] == [
        ("Login", 1, 1), ("EnterRoom", 2, 2), ("PcaStopPush", 3, 5)]
    assert requests[1]["opt"] == {"appid": "1", "device-type": "DT_WINDOWS_ASSISTANT",
                                  "roomid": "777"}
    assert requests[2]["req_len"] == 0


def test_logout_reply_ends_room_session_then_state_eleven(make_driver, service, connect):
    driver = make_driver()
    connect(driver)
    key = login_ok(driver, service)
    mark = driver.mark()
    driver.send("logoutOrClose")
    driver.wait("PLATFORM_LOGIN_STATE", since=mark, value=11)
    request = service.find("rpc", "request", func="Logout")[0]
    assert request["kind"] == 1 and request["req"] == {"key": key}
    names = [e["ev"] for e in driver.events[mark:]]
    assert names.index("room.endSession") < names.index("PLATFORM_LOGIN_STATE")
    driver.send("logout 1")
    service.wait("rpc", "disconnect")
    assert driver.state()["token"] == ""


def test_failed_first_connect_fires_network_close_and_is_not_retried(make_driver, service,
                                                                     connect):
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        closed_port = s.getsockname()[1]
    driver = make_driver()
    connect(driver)
    driver.send("set port=%d" % closed_port)
    mark = driver.mark()
    driver.send("login %s %s" % (ACCOUNT[0], ACCOUNT[1]))
    driver.wait("NETWORK_CLOSE", since=mark, timeout=20)
    driver.send("tick 0")
    assert driver.login_states(mark) == []
    assert driver.find("SOCKET_CONNECT_CLOSE", since=mark)
    assert not driver.find("SOCKET_RECONNECTION", since=mark)


def test_new_connection_stays_up_after_the_old_one_is_released(make_driver, service, connect):
    import time
    driver = make_driver()
    connect(driver)
    login_ok(driver, service)
    # Each connect releases the previous connection, whose last reports arrive later on its own
    # thread; they must not mark the newest connection as down.
    driver.send("connect")
    driver.send("connect")
    deadline = time.monotonic() + 20
    while not (driver.state()["connected"] and len(service.call("connections")) == 1):
        assert time.monotonic() < deadline, "the newest connection never settled"
        time.sleep(0.2)
    time.sleep(1)
    assert driver.state()["connected"]
    assert len(service.call("connections")) == 1


def test_key_login_sends_login_only_while_connected(make_driver, service, connect):
    driver = make_driver()
    connect(driver)
    key = login_ok(driver, service)
    mark = driver.mark()
    driver.send("key %s" % key)
    driver.wait("PLATFORM_LOGIN_STATE", since=mark, value=1)
    again = service.wait("rpc", "request", func="Login", count=2)[1]
    assert again["req"]["key"] == key and again["seq"] == 2
    driver.send("logout 1")
    service.wait("rpc", "disconnect")
    driver.send("key %s" % key)
    driver.send("tick 0")
    assert len(service.find("rpc", "request", func="Login")) == 2
    assert driver.state()["hasKey"]

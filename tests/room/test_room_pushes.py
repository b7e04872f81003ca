"""Room pushes from the service's room model while live: each becomes its room state, and those
that take the account off the air stop live push and leave the voice room."""

import pytest

from conftest import requests, room_state, room_states
from roomkit import go_live, settle, wait_requests, wait_sdk
from winekit.constants import ACCOUNT_ID

OTHER = 770001


@pytest.mark.parametrize("what, state, stops", [
    ("sit", 3, False),
    ("unban", 15, False),
    ("leave_chair", 4, True),
    ("ban", 16, True),
    ("kick", 34005, True),
    ("close", 34007, True),
    ("player_leave", 34007, True),  # the phone app is gone from the room
])
def test_room_push_turns_into_its_room_state(session, service, sdk, what, state, stops):
    driver = session()
    go_live(driver, service)
    mark = driver.mark()
    service.call("room_event", what=what, account_id=ACCOUNT_ID)
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=state)
    if stops:
        wait_requests(service, "PcaStopPush")
        driver.wait("PLATFORM_ROOM_STATE", since=mark, value=7)
        wait_sdk(sdk, "Uninit")
        settle(driver)
        assert room_states(driver, mark) == [state, 7]
        assert not room_state(driver)["live"]
    else:
        settle(driver)
        assert room_states(driver, mark) == [state]
        assert not requests(service, "PcaStopPush")
        assert room_state(driver)["live"]
        assert not sdk.ops("ExitRoom", "Uninit")


def test_pushes_about_other_players_or_rooms_change_nothing(session, service, sdk):
    driver = session()
    go_live(driver, service)
    mark = driver.mark()
    for what in ("sit", "leave_chair", "ban", "kick", "player_leave"):
        service.call("room_event", what=what, account_id=ACCOUNT_ID, player=OTHER)
    service.call("push", cmd=100050, type="pb.BroadcastCloseRoom", fields={"room_id": "999"})
    service.wait("rpc", "push", cmd=100050)
    settle(driver, 1.0)
    assert room_states(driver, mark) == []
    assert not requests(service, "PcaStopPush")
    assert room_state(driver)["live"]
    assert not sdk.ops("ExitRoom", "Uninit")

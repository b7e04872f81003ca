"""The login session's end reaches the room session: room states 13 and 14, once the live voice
object exists (the window made it at start-up)."""

import pytest

from conftest import room_states
from roomkit import settle


@pytest.mark.parametrize("end", ["logout", "take_leave"])
def test_session_end_reports_room_states_13_and_14(session, service, end):
    driver = session()
    mark = driver.mark()
    if end == "logout":
        driver.send("logout 2")  # "Logout", whose reply ends the room session
        service.wait("rpc", "request", func="Logout")
    else:
        service.call("push", cmd=501002)
    driver.wait("PLATFORM_ROOM_STATE", since=mark, value=14)
    settle(driver)
    assert room_states(driver, mark) == [13, 14]

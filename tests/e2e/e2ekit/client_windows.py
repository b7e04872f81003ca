"""The client's windows as the tests drive them: the login window and the main window."""

import time

from uidriver import UiError
from winekit.constants import ACCOUNT, ACCOUNT_ID, LIVE_ROOM

LOGIN = "XML_LoginWnd"
MAIN = "XML_MAINWND"


def wait_login(ui, client):
    """Waits for the client's first window, the login window. One that never comes is reported
    with whether the client is still running, and then where its windows are, or how it ended."""
    try:
        return ui.wait_window(layout=LOGIN, pid=client.pid, timeout=60000)
    except UiError as e:
        if client.running():
            raise UiError("%s; the client is still running; %s" % (e, ui.whereabouts(client.pid))
                          ) from None
        raise UiError("%s; the client ended with exit code %s" % (e, client.code)) from None


def log_in(ui, client, account=ACCOUNT):
    """Types the account into the open login window and logs in; returns the main window."""
    wait_login(ui, client)
    ui.settext(LOGIN, "ctrlEditId", account[0])
    ui.settext(LOGIN, "ctrlEditPassword", account[1])
    ui.click(LOGIN, "ctrlBtnLogin")
    return ui.wait_window(layout=MAIN, pid=client.pid, timeout=30000)


def go_live(ui, service):
    service.call("room_set", account_id=ACCOUNT_ID, room_id=LIVE_ROOM, seated=True,
                 push_delay=0.2)
    ui.wait_control(MAIN, "btnStartPushStream", enabled=True)
    # The first second of the process refuses a start (as a second after a stop does).
    time.sleep(1.2)
    ui.click(MAIN, "btnStartPushStream")
    ui.wait_control(MAIN, "gifPushStream", visible=True, timeout=30000)
    ui.wait_control(MAIN, "ctrlEndPush", visible=True, enabled=True)

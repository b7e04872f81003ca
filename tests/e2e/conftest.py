"""Fixtures of the end-to-end tests: the product's folder (Tandrel.exe and its libraries, with a
server.ini pointing at the local service), the service on the update host's built-in port, the
client started through the exit-code runner, and the UI driver."""

import glob
import json
import os
import socket
import sys
import time

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from tandrel_service.testkit import *  # noqa: E402,F401,F403
from tandrel_service.testkit import TEST_SECRET, update_host_service  # noqa: E402
from uidriver import UiDriver, UiError  # noqa: E402
from winekit.constants import ACCOUNT, ACCOUNT_ID, APP_KEYS, LIVE_ROOM, MACHINE_ID  # noqa: E402,F401
from winekit.paths import windows_path  # noqa: E402
from winekit.query import run_query  # noqa: E402,F401
from e2ekit.runner import Client  # noqa: E402

LOGIN = "XML_LoginWnd"
MAIN = "XML_MAINWND"


@pytest.fixture
def service(tmp_path, cert_dir):
    """The service as API, RPC and update host; the update host's port is built into the client,
    so the service waits while another run holds it."""
    svc = update_host_service(str(tmp_path / "service"), cert_dir, wait=300)
    try:
        yield svc
    finally:
        svc.stop()


def make_app_dir(bin_dir, folder, service, leave_out=()):
    """The product's folder: links to the built programs and libraries, and a server.ini."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(bin_dir):
        if name.lower().endswith((".dll", ".exe")) and name not in leave_out:
            os.symlink(os.path.join(bin_dir, name), os.path.join(folder, name))
    if service is not None:
        with open(os.path.join(folder, "server.ini"), "w") as f:
            f.write("[Domain]\r\nbaseUrl=%s\r\nconnectDomain=127.0.0.1\r\nconnectPort=%d\r\n"
                    "serverType=1\r\ndesc=end-to-end test\r\ncaFile=%s\r\n"
                    % (service.base_url, service.rpc_port, windows_path(service.ca)))
    return folder


class Product:
    """The product installed in a test folder, with its per-user state in the test's folder."""

    def __init__(self, bin_dir, wine_run, tmp_path, service, leave_out=()):
        self.bin_dir = bin_dir
        self.wine_run = wine_run
        self.tmp = tmp_path
        self.dir = make_app_dir(bin_dir, str(tmp_path / "app"), service, leave_out)
        self.cfg_dir = tmp_path / "cfg"
        self.debug = tmp_path / "debug.txt"
        self.sdk_journal = tmp_path / "gmesdk.jsonl"
        self.installer_mark = tmp_path / "installer-ran.txt"
        self.env = dict(os.environ)
        self.env.update({
            "LIVE_TEST_SECRET": TEST_SECRET, "VQCOMMON_MACHINE_ID": MACHINE_ID,
            "VQCOMMON_LOG_DIR": str(tmp_path / "log"), "VQCOMMON_CFG_DIR": str(self.cfg_dir),
            "VQCOMMON_DEBUG_FILE": str(self.debug),
            "GMESDK_JOURNAL": windows_path(str(self.sdk_journal)),
            "GMESDK_APP_KEYS": json.dumps(APP_KEYS),
            "TANDREL_INSTALLER_MARK": windows_path(str(self.installer_mark))})
        self.clients = []

    def start(self, args=(), runner_args=(), cwd=None):
        """Starts Tandrel.exe; cwd is its working folder (the test's own by default)."""
        c = Client(self.wine_run, self.bin_dir, self.dir, self.env, args, runner_args, cwd=cwd)
        self.clients.append(c)
        return c

    def config(self):
        """The configuration store as key -> value."""
        path = self.cfg_dir / "config.ini"
        if not path.exists():
            return {}
        out = {}
        for line in path.read_text(encoding="utf-8").splitlines():
            if "=" in line:
                k, v = line.split("=", 1)
                out[k] = v
        return out

    def write_config(self, values):
        os.makedirs(self.cfg_dir, exist_ok=True)
        (self.cfg_dir / "config.ini").write_text(
            "".join("%s=%s\n" % kv for kv in values.items()), encoding="utf-8")

    def sdk(self, *ops):
        if not self.sdk_journal.exists():
            return []
        with open(self.sdk_journal, encoding="utf-8") as f:
            entries = [json.loads(line) for line in f if line.strip()]
        return [e for e in entries if not ops or e["op"] in ops]

    def debug_lines(self):
        if not self.debug.exists():
            return []
        return self.debug.read_text(encoding="utf-8", errors="replace").splitlines()

    def stop(self):
        for c in self.clients:
            c.kill()


@pytest.fixture
def product(bin_dir, wine_run, tmp_path, service):
    p = Product(bin_dir, wine_run, tmp_path, service)
    yield p
    p.stop()


@pytest.fixture
def ui(bin_dir, wine_run):
    driver = UiDriver(wine_run, bin_dir)
    yield driver
    driver.stop()


class VoiceSink:
    """Where the voice SDK layer sends the synthetic voice stream (GMESDK_VOICE_SINK): a UDP
    socket on 127.0.0.1. Each datagram is a JSON header line and the samples; drain() reads what
    has arrived so far without waiting, so a test sees exactly what was sent before it asked."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.setblocking(False)
        self.address = "127.0.0.1:%d" % self.sock.getsockname()[1]

    def drain(self):
        """The headers of the datagrams that have arrived since the last drain."""
        headers = []
        while True:
            try:
                data = self.sock.recv(65536)
            except BlockingIOError:
                return headers
            headers.append(json.loads(data.split(b"\n", 1)[0]))

    def close(self):
        self.sock.close()


def wait_until(check, timeout=15, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


def wait_login(ui, client):
    """Waits for the client's first window, the login window. One that never comes is reported
    with whether the client is still running or how it ended."""
    try:
        return ui.wait_window(layout=LOGIN, pid=client.pid, timeout=60000)
    except UiError as e:
        if client.running():
            raise UiError("%s; the client is still running" % e) from None
        raise UiError("%s; the client ended with exit code %s" % (e, client.code)) from None


def log_in(ui, client, account=ACCOUNT):
    """Types the account into the open login window and logs in; returns the main window."""
    wait_login(ui, client)
    ui.settext(LOGIN, "ctrlEditId", account[0])
    ui.settext(LOGIN, "ctrlEditPassword", account[1])
    ui.click(LOGIN, "ctrlBtnLogin")
    return ui.wait_window(layout=MAIN, pid=client.pid, timeout=30000)


def offer_update(service, version, installer, force=False, prefix=None):
    """The service's manifest names version (optional, or forced) and its installer route serves
    the program file installer; installers of that version left in the temporary folders of the
    Wine prefix (the test prefix by default) by an earlier run are removed, so the client
    downloads this one."""
    body = {"version": version}
    if force:
        body["force"] = "1"
    service.call("set_default", name="manifest", spec={"body": body})
    service.call("set_installer", path=installer)
    for path in installers_in_temp(version, prefix):
        os.remove(path)


def temp_folders(prefix=None):
    """The temporary folders of the users of a Wine prefix (the test prefix by default): where
    the client downloads installers."""
    prefix = prefix or os.environ.get("WINEPREFIX", "")
    users = os.path.join(prefix, "drive_c", "users")
    return [d for d in glob.glob(os.path.join(users, "*", "*", "Local", "Temp"))
            + glob.glob(os.path.join(users, "*", "Temp")) if os.path.isdir(d)]


def installers_in_temp(version, prefix=None):
    return [p for d in temp_folders(prefix)
            for p in glob.glob(os.path.join(d, "Tandrel_%s_Setup.exe" % version))]

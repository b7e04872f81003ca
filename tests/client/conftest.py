"""Fixtures of the client-core scenarios: the local service and the core driver under Wine."""

import os
import shutil
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tandrel_service.testkit import *  # noqa: E402,F401,F403
from tandrel_service.testkit import TEST_SECRET, update_host_service  # noqa: E402

from driver import Driver  # noqa: E402
from winekit.constants import ACCOUNT_ID, MACHINE_ID  # noqa: E402
from winekit.constants import ACCOUNT as _NAME_AND_PASSWORD  # noqa: E402
from winekit.paths import windows_path  # noqa: E402

ACCOUNT = _NAME_AND_PASSWORD + (ACCOUNT_ID,)


@pytest.fixture
def make_driver(bin_dir, wine_run, tmp_path):
    """make_driver(env=..., args=..., exe_dir=...) starts a driver; all are stopped at the end."""
    drivers = []

    def make(env=None, args=(), exe_dir=None):
        base = {"LIVE_TEST_SECRET": TEST_SECRET, "VQCOMMON_MACHINE_ID": MACHINE_ID,
                "VQCOMMON_LOG_DIR": str(tmp_path / "log"),
                "VQCOMMON_CFG_DIR": str(tmp_path / "cfg"),
                "VQCOMMON_DEBUG_FILE": str(tmp_path / "debug.txt")}
        base.update(env or {})
        exe = os.path.join(exe_dir or bin_dir, "core_driver.exe")
        d = Driver(wine_run, exe, env=base, args=args)
        drivers.append(d)
        return d

    yield make
    for d in drivers:
        d.stop()


@pytest.fixture
def connect(service):
    """connect(driver): points the driver at the service (trusted CA, API base, RPC port)."""
    def point(driver, base=None, lowspeed=None):
        line = "set base=%s host=127.0.0.1 port=%d ca=%s" % (
            base or service.base_url, service.rpc_port, windows_path(service.ca))
        if lowspeed:
            line += " lowspeed=%d" % lowspeed
        driver.send(line)
    return point


@pytest.fixture
def update_service(tmp_path, cert_dir):
    """The service on the update host's built-in port; waits while another run holds the port."""
    svc = update_host_service(str(tmp_path / "update-service"), cert_dir, wait=120)
    try:
        yield svc
    finally:
        svc.stop()

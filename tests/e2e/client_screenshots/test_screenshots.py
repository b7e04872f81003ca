"""Screenshots of the product's five windows as a user sees them, under Xvfb.

Run as a test of its own: the outer run copies the test Wine prefix, switches the copy to the X11
driver and runs this file again inside xvfb-run (TANDREL_XVFB_INNER=1), where the product is
driven through its windows and each window is photographed with ImageMagick. The PNGs are kept
in TANDREL_SCREENSHOTS. A missing Xvfb or ImageMagick fails the test."""

import os
import shutil
import subprocess
import sys

import pytest

from e2ekit.client_windows import LOGIN, MAIN, log_in, wait_login
from e2ekit.product import Product
from e2ekit.screenshots import out_dir, shoot
from e2ekit.update import installers_in_temp
from winekit.constants import ACCOUNT_ID, LIVE_ROOM

INNER = os.environ.get("TANDREL_XVFB_INNER") == "1"
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


@pytest.mark.skipif(INNER, reason="the outer run")
def test_five_windows_are_photographed_under_xvfb(tmp_path):
    for tool in ("xvfb-run", "import", "convert"):
        if not shutil.which(tool):
            pytest.fail("%s is missing (install xvfb and imagemagick)" % tool)
    source = os.environ.get("WINEPREFIX")
    if not source or not os.path.isdir(source):
        pytest.fail("WINEPREFIX does not name the test Wine prefix")
    prefix = tmp_path / "pfx"
    shutil.copytree(source, prefix, symlinks=True)
    (prefix / "drive_c" / "x11.reg").write_bytes(
        b'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n"Graphics"="x11"\r\n')
    env = dict(os.environ, WINEPREFIX=str(prefix), TANDREL_XVFB_INNER="1")
    folder = out_dir()
    for name in os.listdir(folder):
        if name.endswith(".png"):
            os.remove(os.path.join(folder, name))
    try:
        run = subprocess.run(
            ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "bash", "-c",
             # The prefix copy takes the X11 driver before any program of the run starts.
             '"$0" -k; "$1" regedit /S "C:\\x11.reg"; "$0" -w; "$1" cmd /c exit; '
             # The inner run's folder (the client's log among it) stays with the outer one's.
             'exec "$2" -m pytest -q -p no:cacheprovider -x --basetemp "$4" "$3"',
             WINESERVER, WINE, sys.executable, os.path.abspath(__file__),
             str(tmp_path / "inner")],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            timeout=500)
    finally:
        subprocess.run([WINESERVER, "-k"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The copy of the prefix is some 700 MB: it goes with the run.
        shutil.rmtree(prefix, ignore_errors=True)
    with open(os.path.join(folder, "inner.log"), "wb") as f:
        f.write(run.stdout)
    assert run.returncode == 0, run.stdout.decode("utf-8", "replace")[-6000:]
    shots = sorted(n for n in os.listdir(folder) if n.endswith(".png"))
    assert shots == ["close.png", "login.png", "main_live.png", "relogin.png", "update.png"]


@pytest.mark.skipif(not INNER, reason="runs inside xvfb-run")
def test_inner_product_windows(bin_dir, wine_run, tmp_path, service, ui):
    version = "1.0.2.31"
    service.call("set_default", name="manifest", spec={"body": {"version": version}})
    product = Product(bin_dir, wine_run, tmp_path, service)
    try:
        client = product.start()
        wait_login(ui, client)
        ui.settext(LOGIN, "ctrlEditId", "10001")
        ui.click(LOGIN, "ctrlBtnLogin")
        ui.wait_control(LOGIN, "textLoginTips", text="请输入密码")
        shoot(ui, LOGIN, client.pid, "login.png")

        log_in(ui, client)
        service.call("room_set", account_id=ACCOUNT_ID, room_id=LIVE_ROOM, seated=True,
                     push_delay=0.2)
        ui.cmd("sleep", ms=1200)
        ui.click(MAIN, "btnStartPushStream")
        ui.wait_control(MAIN, "gifPushStream", visible=True, timeout=30000)
        shoot(ui, MAIN, client.pid, "main_live.png")

        ui.click(MAIN, "ctrlBtnNewVersion")
        shoot(ui, "XML_UpdateProgramWnd", client.pid, "update.png")
        ui.click("XML_UpdateProgramWnd", "btn_close")
        ui.wait_gone(layout="XML_UpdateProgramWnd", pid=client.pid)

        ui.click(MAIN, "btn_close")
        shoot(ui, "XML_CloseWin", client.pid, "close.png")
        ui.click("XML_CloseWin", "btn_close")
        ui.wait_gone(layout="XML_CloseWin", pid=client.pid)

        service.call("push", cmd=501001, type="pb.BroadcastRelogin",
                     fields={"deviceId": "12345", "device_type": "DT_WINDOWS_ASSISTANT"})
        shoot(ui, "XML_ReloginWin", client.pid, "relogin.png")
        ui.click("XML_ReloginWin", "ctrlBtnOut")
        assert client.wait(30) == 0
    finally:
        product.stop()
        for path in installers_in_temp(version):
            os.remove(path)

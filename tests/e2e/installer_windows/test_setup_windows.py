"""The installer jzsetup.exe run with its windows, each case in a fresh copy of the test prefix,
driven through the windows' accessible trees the way assistive tools drive them: the second
installer's notice, the licence page's refusals (agreement cleared, a bad folder, too little
space), the running-client prompt, and a whole windowed install from the licence page to the
finish page, whose "完成" starts the installed client."""

import os
import subprocess

import pytest

from e2ekit.poll import wait_until
from e2ekit.product import write_server_ini
from e2ekit.setup_prefix import INSTALL, assert_install_registered, assert_payload_installed, \
    installer_copy, wait_login_window
from e2ekit.setup_windows import MAIN, settle, start_windowed, type_folder
from uidriver import UiDriver

CHECK = "SetupCheckWindow"
SETUP_RUNS = "岚铃助手安装程序已经在运行。"
BAD_PATH = "安装路径非法"
DISK_ERROR = "读写磁盘发生错误，请检查磁盘空间是\n否足够以及安装目录是否具有读写权限！"
CLIENT_RUNS = "检测到岚铃助手正在运行，[继续]\n将关闭岚铃助手，[取消]退出安装。"
WM_KEYDOWN, WM_KEYUP, VK_RETURN = 0x100, 0x101, 0x0D


@pytest.fixture
def ui(prefix, wine_run, bin_dir):
    driver = UiDriver(wine_run, bin_dir, env=prefix.env)
    yield driver
    driver.stop()


def host_window(ui, pid):
    windows = ui.windows(pid=pid, **{"class": "QUI_HOST_WINDOW"})
    assert len(windows) == 1, windows
    return windows[0]["hwnd"]


def press_enter(ui, pid):
    hwnd = host_window(ui, pid)
    ui.cmd("post", hwnd=hwnd, msg=WM_KEYDOWN, wparam=VK_RETURN, lparam=1)
    ui.cmd("post", hwnd=hwnd, msg=WM_KEYUP, wparam=VK_RETURN, lparam=0xC0000001)


def prompt_text(ui, pid):
    return ui.acc_wait("msgBoxText", root=MAIN, pid=pid)["value"]


def test_second_windowed_installer_says_the_first_runs_and_the_first_reaches_its_main_window(
        prefix, bin_dir, ui):
    first = start_windowed(prefix, bin_dir, ui)
    second = prefix.start(installer_copy(prefix, bin_dir))
    ui.acc_wait("checkLabel", root=CHECK, pid=second.pid, value=SETUP_RUNS, timeout=120000)
    assert ui.acc_get("cancelButton", root=CHECK, pid=second.pid)["value"] == "确定"
    ui.acc_do("cancelButton", root=CHECK, pid=second.pid)
    assert second.wait(60) == 0
    # The first one goes on, on its licence page with the default folder and the space its
    # payload needs.
    assert ui.acc_get("setupPathEdit", root=MAIN, pid=first.pid)["value"] == INSTALL
    required = ui.acc_get("requireLabel", root=MAIN, pid=first.pid)["value"]
    assert required.startswith("所需空间：") and required.endswith("M")
    assert int(required[len("所需空间："):-1]) >= 1
    assert ui.acc_get("nextButton", root=MAIN, pid=first.pid)["enabled"]
    assert first.running()


def test_licence_page_places_the_minimise_button_and_the_agreement_on_one_line(
        prefix, bin_dir, ui):
    run = start_windowed(prefix, bin_dir, ui)
    place = {name: ui.acc_get(name, root=MAIN, pid=run.pid)["location"]
             for name in ("closeButton", "minimumButton", "agreementCheckbox", "agreementLabel")}
    # The minimise button: the close button's size, 6 px left of it, on its top.
    cx, cy, cw, ch = place["closeButton"]
    mx, my, mw, mh = place["minimumButton"]
    assert (mw, mh) == (cw, ch) == (28, 24), place
    assert (mx + mw, my) == (cx - 6, cy), place
    # The check box is as tall as its 16 px mark or its caption, whichever is taller; its caption
    # is centred 1 px low, and the link beside it, at the box's top + 1, shares that line.
    bx, by, bw, bh = place["agreementCheckbox"]
    lx, ly, lw, lh = place["agreementLabel"]
    assert abs(bh - max(16, lh)) <= 1, place
    assert ly == by + 1, place
    assert abs((ly + lh / 2) - (by + bh / 2 + 1)) <= 1, place
    run.kill()


def test_licence_page_refuses_a_cleared_agreement_a_bad_folder_and_too_little_space(
        prefix, bin_dir, ui, tmp_path):
    run = start_windowed(prefix, bin_dir, ui)
    # Agreement cleared: the install button is disabled and Enter does nothing.
    ui.acc_do("agreementCheckbox", root=MAIN, pid=run.pid)
    ui.acc_wait("nextButton", root=MAIN, pid=run.pid, enabled=False)
    ui.acc_wait("nextButton", root=MAIN, pid=run.pid, focused=True)
    press_enter(ui, run.pid)
    settle(ui, run.pid)
    # Still the licence page (the progress bar's page is hidden), no prompt, nothing written.
    ui.acc_wait_gone("progressBar", root=MAIN, pid=run.pid)
    ui.acc_wait_gone("msgBoxText", root=MAIN, pid=run.pid)
    assert not os.path.exists(prefix.unix(INSTALL))
    ui.acc_do("agreementCheckbox", root=MAIN, pid=run.pid)
    ui.acc_wait("nextButton", root=MAIN, pid=run.pid, enabled=True)

    # A typed folder with a character no path may hold: prompt 0, closed with "确定".
    type_folder(ui, run.pid, r"C:\a|b\Tandrel")
    ui.acc_do("nextButton", root=MAIN, pid=run.pid)
    assert prompt_text(ui, run.pid) == BAD_PATH
    assert ui.acc_get("msgBoxCancelBtn", root=MAIN, pid=run.pid)["value"] == "确定"
    ui.acc_do("msgBoxCancelBtn", root=MAIN, pid=run.pid)
    ui.acc_wait_gone("msgBoxText", root=MAIN, pid=run.pid)

    # A drive of 4 MiB, less than the payload needs: prompt 1.
    small = tmp_path / "small"
    small.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", str(small)],
                             stderr=subprocess.PIPE)
    assert mounted.returncode == 0, "a small drive needs tmpfs: %r" % mounted.stderr
    try:
        os.symlink(str(small), os.path.join(prefix.path, "dosdevices", "r:"))
        type_folder(ui, run.pid, r"R:\Tandrel")
        ui.acc_do("nextButton", root=MAIN, pid=run.pid)
        assert prompt_text(ui, run.pid) == DISK_ERROR
        assert os.listdir(str(small)) == []
    finally:
        run.kill()
        prefix.stop()
        subprocess.run(["umount", str(small)])


def test_running_client_prompt_cancel_keeps_everything_and_continue_ends_it_and_installs(
        prefix, bin_dir, wine_run, ui, payload):
    folder = prefix.unix(INSTALL)
    write_server_ini(folder)
    os.makedirs(folder, exist_ok=True)
    standin = os.path.join(bin_dir, "setup_standin_client.exe")
    with open(standin, "rb") as f:
        earlier = f.read()
    with open(os.path.join(folder, "Tandrel.exe"), "wb") as f:
        f.write(earlier)

    def client_from_the_install_folder():
        client = prefix.start(INSTALL + r"\Tandrel.exe")
        wait_until(lambda: os.path.exists(prefix.unix(r"C:\standin_record.txt")), timeout=60,
                   what="the stand-in client to start")
        os.remove(prefix.unix(r"C:\standin_record.txt"))
        return client

    # "取消": the run ends, the client runs on and nothing of the folder was removed.
    client = client_from_the_install_folder()
    run = start_windowed(prefix, bin_dir, ui)
    ui.acc_do("nextButton", root=MAIN, pid=run.pid)
    assert prompt_text(ui, run.pid) == CLIENT_RUNS
    assert ui.acc_get("msgBoxOkBtn", root=MAIN, pid=run.pid)["value"] == "继续"
    ui.acc_do("msgBoxCancelBtn", root=MAIN, pid=run.pid)
    assert run.wait(60) == 0
    assert client.running()
    assert sorted(os.listdir(folder)) == ["Tandrel.exe", "server.ini"]
    with open(os.path.join(folder, "Tandrel.exe"), "rb") as f:
        assert f.read() == earlier

    # "继续": the client is ended and the install goes on to the finish page.
    run = start_windowed(prefix, bin_dir, ui)
    ui.acc_do("nextButton", root=MAIN, pid=run.pid)
    assert prompt_text(ui, run.pid) == CLIENT_RUNS
    ui.acc_do("msgBoxOkBtn", root=MAIN, pid=run.pid)
    assert client.wait(60) == 0
    ui.acc_wait("finishButton", root=MAIN, pid=run.pid, timeout=180000)
    assert_payload_installed(folder, payload)
    assert_install_registered(prefix, INSTALL)

    # "完成" with the box checked starts the installed client; the installer ends with 0.
    assert ui.acc_get("runWQCheckbox", root=MAIN, pid=run.pid)["checked"]
    ui.acc_do("finishButton", root=MAIN, pid=run.pid)
    assert run.wait(60) == 0
    wait_login_window(ui, prefix=prefix)

"""The windowed removal end to end, in a fresh copy of the test prefix: a silent install puts the
product in place and starts the client; uninstall.exe, started as the uninstall entry names it,
asks for confirmation, asks again while the client runs, goes on once it has ended, and its
temporary copy deletes the product behind the progress window, removes the registrations and
ends with 0 from its finish page. The windows are read through their accessible tree and driven
with posted keys and clicks at the elements' places, as a user would."""

import os

from e2ekit.client_windows import LOGIN
from e2ekit.poll import wait_until
from e2ekit.product import write_server_ini
from e2ekit.setup_prefix import CSIDL, INSTALL, PRODUCT_KEY, RUN_KEY, UNINSTALL_KEY, \
    installer_copy, product_files, wait_login_window
from e2ekit.uninstall_prompt import PROMPT, TITLE, VK_RETURN, click, readable
from uidriver import UiDriver
# The installer end to end's prefix, payload and helpers (fixtures included).

PROGRESS = "UninstMainWindow"
DOCUMENT = "报告.docx"


def test_windowed_removal_confirms_waits_for_the_client_and_removes_everything_but_the_document(
        prefix, bin_dir, wine_run, payload):  # noqa: F811
    folder = prefix.unix(INSTALL)
    write_server_ini(folder)
    assert prefix.run(installer_copy(prefix, bin_dir), ["-silence", INSTALL]) == 0
    with open(os.path.join(folder, DOCUMENT), "wb") as f:
        f.write(b"the user's own document")
    assert all(readable(prefix, "link", link) for link in prefix.links())
    uninstall_string = prefix.readback("reg", UNINSTALL_KEY, "UninstallString").split("\t")[0]
    assert uninstall_string == '"%s\\uninstall.exe"' % INSTALL

    ui = UiDriver(wine_run, bin_dir, env=prefix.env)
    try:
        client = wait_login_window(ui, prefix=prefix)  # the client the install started runs from the folder
        first = prefix.start(uninstall_string.strip('"'))
        prompt = {"root": PROMPT, "pid": first.pid}
        posted = {"title": TITLE, "pid": first.pid}

        label = ui.acc_wait("uninstallLabel", timeout=120000, **prompt)
        assert label["value"] == "确定卸载岚铃助手吗？"
        assert ui.acc_get("okButton", **prompt)["value"] == "卸载"
        ui.acc_wait_gone("retryLabel", timeout=1000, **prompt)

        # Enter confirms; the client still runs, so the prompt comes back asking to close it.
        ui.cmd("key", vk=VK_RETURN, **posted)
        ui.acc_wait("retryLabel", timeout=60000, **prompt)
        assert ui.acc_get("uninstallLabel", **prompt)["value"] == "检测到岚铃助手正在运行"
        assert ui.acc_get("retryLabel1", **prompt)["value"] == "或者单击[取消]退出卸载"
        retry = ui.acc_get("okButton", **prompt)
        assert retry["value"] == "重试"

        # The user closes the client, then retries with a click. Once the client's process has
        # left the process list the retry finds no client, and the first stage hands over to its
        # temporary copy and ends.
        ui.close(LOGIN, pid=client["pid"])
        wait_until(lambda: client["pid"] not in prefix.pids_running_from(INSTALL), 60,
                   "the client to end")
        click(ui, ui.acc_get("okButton", **prompt), **posted)
        assert first.wait(180) == 0

        # The temporary copy shows the progress window and reaches its finish page.
        progress = {"root": PROGRESS, "title": TITLE}
        ui.acc_wait(PROGRESS, timeout=120000, **progress)
        window = ui.wait_window(title=TITLE, timeout=10000)
        copy_pid = window["pid"]
        assert copy_pid != first.pid
        ui.cmd("hold-process", pid=copy_pid)
        finish = ui.acc_wait("finishButton", timeout=300000, **progress)
        assert finish["value"] == "完成"
        ui.acc_wait_gone("progressBar", timeout=1000, **progress)
        assert ui.acc_get("closeButton", **progress)["enabled"] is True
        click(ui, finish, title=TITLE, pid=copy_pid)
        assert ui.cmd("wait-exit", pid=copy_pid, timeout=60000)["exitCode"] == 0
    finally:
        ui.stop()

    # Every product file is gone, the user's document stays.
    wait_until(lambda: not any(os.path.exists(os.path.join(folder, n))
                               for n in product_files(payload)),
               timeout=60, what="the product's files to go")
    with open(os.path.join(folder, DOCUMENT), "rb") as f:
        assert f.read() == b"the user's own document"
    assert sorted(os.listdir(folder)) == sorted(["server.ini", DOCUMENT])
    # The registrations are gone: the product key, the uninstall entry, the Run value, the links.
    assert not readable(prefix, "reg", PRODUCT_KEY, "InstallDir")
    assert not readable(prefix, "reg", UNINSTALL_KEY, "UninstallString")
    assert not readable(prefix, "reg", RUN_KEY, "Tandrel")
    assert not any(readable(prefix, "link", link) for link in prefix.links())
    # The firewall rules went by their name, through System32's netsh.
    netsh = prefix.readback("folder", str(CSIDL["system"])) + "\\netsh.exe"
    with open(prefix.unix(r"C:\netsh_record.txt"), "rb") as f:
        lines = [line for line in f.read().decode("utf-8").split("\r\n") if line]
    assert lines[-1].lower() == ('"%s" advfirewall firewall del rule name="%s\\Tandrel.exe"'
                                 % (netsh, INSTALL)).lower()


def test_cancel_ends_the_first_stage_with_0_and_changes_nothing(prefix, bin_dir, wine_run,
                                                                payload):  # noqa: F811
    folder = prefix.unix(INSTALL)
    write_server_ini(folder)
    assert prefix.run(installer_copy(prefix, bin_dir), ["-silence", INSTALL]) == 0
    ui = UiDriver(wine_run, bin_dir, env=prefix.env)
    try:
        first = prefix.start(INSTALL + r"\uninstall.exe")
        prompt = {"root": PROMPT, "pid": first.pid}
        cancel = ui.acc_wait("cancelButton", timeout=120000, **prompt)
        assert cancel["value"] == "取消"
        click(ui, cancel, title=TITLE, pid=first.pid)
        assert first.wait(60) == 0
    finally:
        ui.stop()
    assert all(os.path.exists(os.path.join(folder, n)) for n in product_files(payload))
    assert readable(prefix, "reg", UNINSTALL_KEY, "UninstallString")

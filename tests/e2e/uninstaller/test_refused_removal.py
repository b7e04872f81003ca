"""Removals that the uninstaller refuses to start, each in a fresh copy of the test prefix. The
folder below the user's data folder that takes the temporary copy ("ZAVire\\Tandrel\\setup\\
uninstall" in %APPDATA%) is a link to a folder of the user's own: after the confirmation the
prompt comes back saying that nothing was removed and why, its button ends the first stage with
0, a silent run ends with 0 and logs the refusal, and the product, its registrations and the
link's target are as they were. An uninstaller started from a folder without the product opens
its prompt with that reason, and a second stage handed an install folder that has been made a
link since the first stage opens it with its own."""

import os
import shutil

from e2ekit.client_windows import LOGIN
from e2ekit.poll import wait_until
from e2ekit.product import write_server_ini
from e2ekit.setup_prefix import CSIDL, INSTALL, PRODUCT_KEY, UNINSTALL_KEY, installer_copy, \
    product_files, wait_login_window
from e2ekit.uninstall_prompt import PROMPT, TITLE, VK_RETURN, click, readable
from uidriver import UiDriver

REFUSED = "无法卸载岚铃助手"
NOT_PRODUCT_REASON = "此文件夹中没有安装岚铃助手\n未做任何更改。"
LINK_REASON = "数据文件夹中的临时卸载目录是链接\n未做任何更改。"
INSTALL_LINK_REASON = "安装文件夹或其上级文件夹是链接\n未做任何更改。"


def refuses_with(ui, prompt, posted, reason):
    """The prompt in its refused form with the reason; its one button ends the first stage."""
    assert ui.acc_wait("reasonLabel", timeout=60000, **prompt)["value"] == reason
    assert ui.acc_get("uninstallLabel", **prompt)["value"] == REFUSED
    ui.acc_wait_gone("cancelButton", timeout=1000, **prompt)
    ui.acc_wait_gone("retryLabel", timeout=1000, **prompt)
    ok = ui.acc_get("okButton", **prompt)
    assert ok["value"] == "确定"
    click(ui, ok, **posted)


def close_installed_client(ui, prefix):
    """Ends the client a silent install started: the check would ask to close it first."""
    client = wait_login_window(ui, prefix=prefix)
    ui.close(LOGIN, pid=client["pid"])
    wait_until(lambda: client["pid"] not in prefix.pids_running_from(INSTALL), 60,
               "the client to end")


def setup_folder(prefix):
    """The Linux path of the setup programs' folder in the user's data folder (log, copies)."""
    return prefix.unix(prefix.readback("folder", str(CSIDL["appdata"])) +
                       r"\ZAVire\Tandrel\setup")


def assert_silent_refusal_logged(prefix, model, reason):
    """The log's last run of the model says it refused for the reason and changed nothing."""
    with open(os.path.join(setup_folder(prefix), "unistV2.log"), "rb") as f:
        log = f.read().decode("utf-16")
    run = log[log.rindex("run model is %d." % model):]
    assert "the removal was refused (reason %d); nothing was changed." % reason in run


def test_a_link_at_the_copies_folder_refuses_the_removal_with_its_reason_and_changes_nothing(
        prefix, bin_dir, wine_run, payload):  # noqa: F811
    folder = prefix.unix(INSTALL)
    write_server_ini(folder)
    assert prefix.run(installer_copy(prefix, bin_dir), ["-silence", INSTALL]) == 0
    copies = os.path.join(setup_folder(prefix), "uninstall")
    shutil.rmtree(copies, ignore_errors=True)
    victim = prefix.unix(r"C:\Users\Public\mine")
    os.makedirs(os.path.join(victim, "old"))
    with open(os.path.join(victim, "old", "keep.txt"), "wb") as f:
        f.write(b"keep")
    os.symlink(victim, copies)

    ui = UiDriver(wine_run, bin_dir, env=prefix.env)
    try:
        close_installed_client(ui, prefix)
        first = prefix.start(INSTALL + r"\uninstall.exe")
        prompt = {"root": PROMPT, "pid": first.pid}
        posted = {"title": TITLE, "pid": first.pid}
        ui.acc_wait("uninstallLabel", timeout=120000, value="确定卸载岚铃助手吗？", **prompt)
        ui.cmd("key", vk=VK_RETURN, **posted)

        refuses_with(ui, prompt, posted, LINK_REASON)
        assert first.wait(60) == 0
    finally:
        ui.stop()
    # The silent first stage refuses as well, ends with 0 and says why in its log.
    assert prefix.run(INSTALL + r"\uninstall.exe", ["-silence"]) == 0
    assert_silent_refusal_logged(prefix, 1, -3)

    # Nothing was removed, nothing went through the link, and no copy was made or started.
    assert all(os.path.exists(os.path.join(folder, n)) for n in product_files(payload))
    assert readable(prefix, "reg", PRODUCT_KEY, "InstallDir")
    assert readable(prefix, "reg", UNINSTALL_KEY, "UninstallString")
    assert all(readable(prefix, "link", link) for link in prefix.links())
    assert os.path.islink(copies)
    assert os.listdir(victim) == ["old"]
    with open(os.path.join(victim, "old", "keep.txt"), "rb") as f:
        assert f.read() == b"keep"


def test_an_uninstaller_in_a_folder_without_the_product_opens_its_prompt_saying_so(
        prefix, bin_dir, wine_run):  # noqa: F811
    downloads = prefix.unix(r"C:\Downloads")
    os.makedirs(downloads)
    shutil.copy(os.path.join(bin_dir, "uninstall.exe"), downloads)
    with open(os.path.join(downloads, "holiday.jpg"), "wb") as f:
        f.write(b"mine")
    ui = UiDriver(wine_run, bin_dir, env=prefix.env)
    try:
        first = prefix.start(r"C:\Downloads\uninstall.exe")
        refuses_with(ui, {"root": PROMPT, "pid": first.pid}, {"title": TITLE, "pid": first.pid},
                     NOT_PRODUCT_REASON)
        assert first.wait(60) == 0
    finally:
        ui.stop()
    assert sorted(os.listdir(downloads)) == ["holiday.jpg", "uninstall.exe"]
    assert not os.path.exists(os.path.join(setup_folder(prefix), "uninstall"))


def test_a_second_stage_whose_install_folder_became_a_link_says_so_and_changes_nothing(
        prefix, bin_dir, wine_run, payload):  # noqa: F811
    folder = prefix.unix(INSTALL)
    write_server_ini(folder)
    assert prefix.run(installer_copy(prefix, bin_dir), ["-silence", INSTALL]) == 0
    # The second stage as the first starts it, from a folder of its own.
    stage = prefix.unix(r"C:\Users\Public\stage")
    os.makedirs(stage)
    shutil.copy(os.path.join(bin_dir, "uninstall.exe"), stage)
    second = r"C:\Users\Public\stage\uninstall.exe"
    mine = folder + ".mine"

    ui = UiDriver(wine_run, bin_dir, env=prefix.env)
    try:
        close_installed_client(ui, prefix)
        # Between the stages the install folder goes aside and a link to it takes its name.
        os.rename(folder, mine)
        os.symlink(mine, folder)
        windowed = prefix.start(second, ["-delete", "-path", INSTALL])
        refuses_with(ui, {"root": PROMPT, "pid": windowed.pid},
                     {"title": TITLE, "pid": windowed.pid}, INSTALL_LINK_REASON)
        assert windowed.wait(60) == 0
    finally:
        ui.stop()
    # The silent second stage refuses as well, ends with 0 and says why in its log.
    assert prefix.run(second, ["-silencedelete", "-path", INSTALL]) == 0
    assert_silent_refusal_logged(prefix, 3, -8)

    # Nothing went through the link: the folder it leads to, the registrations and links stay.
    assert os.path.islink(folder)
    assert all(os.path.exists(os.path.join(mine, n)) for n in product_files(payload))
    assert readable(prefix, "reg", PRODUCT_KEY, "InstallDir")
    assert readable(prefix, "reg", UNINSTALL_KEY, "UninstallString")

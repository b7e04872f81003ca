"""The installer jzsetup.exe end to end, each case in a fresh copy of the test prefix: a silent
install writes the embedded payload, registers the product and starts the client, whose login
window logs in against the local service; the exit codes a Windows parent sees; a reinstall over
the running client; and a removal from a folder that held the user's own document."""

import os
import subprocess

import pytest

from e2ekit.client_windows import LOGIN, MAIN
from e2ekit.poll import wait_until
from e2ekit.product import write_server_ini
from e2ekit.setup_prefix import INSTALL, SETUP_MUTEX, assert_install_registered, \
    assert_payload_installed, installer_copy, product_files, wait_login_window
from pe_image import payload_of
from uidriver import UiDriver
from winekit.constants import ACCOUNT


def test_silent_install_writes_the_payload_registers_and_starts_a_client_that_logs_in(
        prefix, bin_dir, wine_run, service, payload):
    folder = prefix.unix(INSTALL)
    write_server_ini(folder, service)
    setup = installer_copy(prefix, bin_dir)
    assert prefix.run(setup, ["-silence", INSTALL]) == 0

    assert_payload_installed(folder, payload)
    # The manifest lists the payload; the folder was there before (it held server.ini).
    with open(os.path.join(folder, "install.lst"), "rb") as f:
        manifest = f.read().decode("utf-8").split("\r\n")
    assert manifest[:2] == ["?Tandrel install record 1", "?folder=existing"]
    assert sorted(line for line in manifest[2:] if line) == sorted(os.listdir(payload))

    assert_install_registered(prefix, INSTALL)

    # The client the installer started shows its login window and logs in.
    ui = UiDriver(wine_run, bin_dir, env=prefix.env)
    try:
        login = wait_login_window(ui, prefix=prefix)
        ui.settext(LOGIN, "ctrlEditId", ACCOUNT[0], pid=login["pid"])
        ui.settext(LOGIN, "ctrlEditPassword", ACCOUNT[1], pid=login["pid"])
        ui.click(LOGIN, "ctrlBtnLogin", pid=login["pid"])
        ui.wait_window(layout=MAIN, pid=login["pid"], timeout=120000)
        service.wait("rpc", "request", func="Login", timeout=60)
    finally:
        ui.stop()


SILENT_FAILURES = {
    "anotherInstallerHoldsTheMutex": (["--hold-mutex", SETUP_MUTEX], ["-silence", INSTALL], -1),
    "mutexNameTakenByAnotherObject": (["--hold-event", SETUP_MUTEX], ["-silence", INSTALL], -1),
    "folderOnAnUnmappedDrive": ([], ["-silence", r"Q:\Tandrel"], -3),
    "folderWithAnInvalidCharacter": ([], ["-silence", r"C:\a|b"], -3),
    "payloadThatCannotBeRead": ([], ["-silence", INSTALL], -5),
}


@pytest.mark.parametrize("case", sorted(SILENT_FAILURES))
def test_silent_run_exit_codes_as_a_windows_parent_sees_them(prefix, bin_dir, case):
    runner_args, args, code = SILENT_FAILURES[case]
    data = None
    if case == "payloadThatCannotBeRead":
        # The archive's start header damaged inside an otherwise sound program file.
        with open(os.path.join(bin_dir, "jzsetup.exe"), "rb") as f:
            data = bytearray(f.read())
        at = data.find(payload_of(os.path.join(bin_dir, "jzsetup.exe"))[:64])
        assert at > 0
        data[at + 12:at + 32] = bytes(20)
    setup = installer_copy(prefix, bin_dir, data)
    assert prefix.run(setup, args, runner_args) == code
    # Nothing of the product was written.
    assert not os.path.exists(os.path.join(prefix.unix(INSTALL), "Tandrel.exe"))


def test_reinstall_over_the_running_client_ends_it_and_moves_a_held_dll_aside(
        prefix, bin_dir, wine_run, payload):
    folder = prefix.unix(INSTALL)
    write_server_ini(folder)
    setup = installer_copy(prefix, bin_dir)
    assert prefix.run(setup, ["-silence", INSTALL]) == 0
    ui = UiDriver(wine_run, bin_dir, env=prefix.env)
    try:
        first = wait_login_window(ui, prefix=prefix)
        # Another program keeps one of the client's libraries loaded from the install folder.
        holder = subprocess.Popen(
            [wine_run, os.path.join(bin_dir, "setup_dll_holder.exe"),
             INSTALL + r"\vqnetwork.dll"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=prefix.env)
        try:
            assert holder.stdout.readline().decode().strip() == "loaded"
            assert prefix.run(setup, ["-silence", INSTALL]) == 0
            ui.wait_gone(layout=LOGIN, pid=first["pid"], timeout=60000)
            assert holder.poll() is None
            assert os.path.exists(os.path.join(folder, "vqnetwork.dll.old"))
            assert_payload_installed(folder, payload)
            # The reinstall started a client of its own.
            second = wait_login_window(ui, prefix=prefix)
            assert second["pid"] != first["pid"]
        finally:
            holder.stdin.close()
            holder.wait(60)
    finally:
        ui.stop()


def test_removal_from_a_folder_the_user_had_keeps_the_document_and_takes_every_product_file(
        prefix, bin_dir, payload):
    folder = prefix.unix(r"C:\Users\Public\My Apps")
    os.makedirs(folder)
    with open(os.path.join(folder, "报告.docx"), "wb") as f:
        f.write(b"the user's own document")
    write_server_ini(folder)
    setup = installer_copy(prefix, bin_dir)
    assert prefix.run(setup, ["-silence", r"C:\Users\Public\My Apps"]) == 0
    assert_payload_installed(folder, payload)

    assert prefix.run(r"C:\Users\Public\My Apps\uninstall.exe", ["-silence"]) == 0
    # The temporary copy removes the files after the first stage has ended.
    wait_until(lambda: not any(os.path.exists(os.path.join(folder, n))
                               for n in product_files(payload)),
               timeout=180, what="the product's files to go")
    with open(os.path.join(folder, "报告.docx"), "rb") as f:
        assert f.read() == b"the user's own document"
    assert sorted(os.listdir(folder)) == sorted(["server.ini", "报告.docx"])

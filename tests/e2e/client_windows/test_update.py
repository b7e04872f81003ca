"""Offered and forced updates: the update window, the download, the installer started and the
client gone."""

import os

import pytest

from e2ekit.client_windows import LOGIN, MAIN, log_in
from e2ekit.poll import wait_until
from e2ekit.update import installers_in_temp, offer_update, temp_folders

UPDATE = "XML_UpdateProgramWnd"


@pytest.fixture
def newer(service, bin_dir, request):
    """Offers version (the test's parameter) with the test installer; cleans the download."""
    def offer(version, force=False):
        offer_update(service, version, os.path.join(bin_dir, "test_installer.exe"), force)
        request.addfinalizer(lambda: [os.remove(p) for p in installers_in_temp(version)])
    return offer


def test_offered_update_downloads_and_starts_the_installer(product, ui, service, newer):
    newer("1.0.2.21")
    client = product.start()
    log_in(ui, client)
    ui.wait_control(MAIN, "ctrlBtnNewVersion", visible=True)
    ui.click(MAIN, "ctrlBtnNewVersion")
    ui.wait_window(layout=UPDATE, pid=client.pid)
    assert ui.text(UPDATE, "ctrlTextOld") == "当前版本 1.0.1.3014"
    assert ui.text(UPDATE, "ctrlTextNew") == "1.0.2.21"
    assert not ui.control(UPDATE, "ctrlGifUpdate")["visible"]

    # Closable while offered; the main window carries on.
    ui.click(UPDATE, "btn_close")
    ui.wait_gone(layout=UPDATE, pid=client.pid)
    ui.click(MAIN, "ctrlBtnNewVersion")
    ui.wait_window(layout=UPDATE, pid=client.pid)
    ui.click(UPDATE, "btnUpdate")
    assert client.wait(60) == 0
    # The installer runs on after the client has gone.
    wait_until(product.installer_mark.exists, 30, "the installer")
    wait_until(lambda: product.installer_mark.read_text().startswith("ran with 0 arguments"),
               10, "the installer's mark")


def test_forced_update_cannot_be_dismissed_and_survives_a_failed_download(product, ui, service,
                                                                          newer):
    newer("1.0.2.22", force=True)
    service.call("script_http", route="installer", replies=[{"mode": "404"}])
    client = product.start()
    ui.wait_window(layout=UPDATE, pid=client.pid, timeout=60000)
    assert ui.windows(layout=LOGIN, pid=client.pid)
    ui.close(UPDATE)
    ui.click(UPDATE, "btn_close")
    ui.wait_control(UPDATE, "btnUpdate", visible=True)

    ui.click(UPDATE, "btnUpdate")
    service.wait("http", "installer", timeout=30)
    # The failed download brings the versions view back.
    ui.wait_control(UPDATE, "btnUpdate", visible=True, timeout=30000)
    assert not ui.control(UPDATE, "ctrlGifUpdate")["visible"]
    assert not product.installer_mark.exists()

    ui.click(UPDATE, "btnUpdate")
    assert client.wait(60) == 0
    # The installer runs on after the client has gone.
    wait_until(product.installer_mark.exists, 30, "the installer")
    wait_until(lambda: product.installer_mark.read_text().startswith("ran with 0 arguments"),
               10, "the installer's mark")


def test_installer_planted_under_its_name_is_not_started(product, ui, service, newer, bin_dir):
    # Any program of the user can put a file where the installer will be; the client downloads
    # its own and starts that one. The planted file runs like the real one but is longer.
    newer("1.0.2.23", force=True)
    real = os.path.join(bin_dir, "test_installer.exe")
    with open(real, "rb") as f:
        planted = f.read() + b"\0" * 4096
    folders = temp_folders()
    assert folders
    for folder in folders:
        with open(os.path.join(folder, "Tandrel_1.0.2.23_Setup.exe"), "wb") as f:
            f.write(planted)
    client = product.start()
    ui.wait_window(layout=UPDATE, pid=client.pid, timeout=60000)
    ui.click(UPDATE, "btnUpdate")
    assert client.wait(60) == 0
    wait_until(lambda: product.installer_mark.exists()
               and len(product.installer_mark.read_text().splitlines()) == 2, 30,
               "the installer's mark")
    assert product.installer_mark.read_text().splitlines()[1] == "size %d" % os.path.getsize(real)
    assert len(service.find("http", "installer")) == 1

"""Version check and installer download against the service on the built-in update host."""

import os
import subprocess

import pytest

from winekit.paths import unix_path, windows_path


def fresh_driver(make_driver, update_service, connect_update, **kw):
    driver = make_driver(**kw)
    connect_update(driver)
    return driver


@pytest.fixture
def connect_update(update_service):
    def point(driver, lowspeed=None):
        line = "set ca=%s" % windows_path(update_service.ca)
        if lowspeed:
            line += " lowspeed=%d" % lowspeed
        driver.send(line)
    return point


def check(driver):
    mark = driver.mark()
    driver.send("check", timeout=30)
    return driver.wait("checkVersion", since=mark)["result"], driver.find("PLATFORM_VERSION",
                                                                           since=mark)


@pytest.mark.parametrize("manifest, mode", [
    ({"body": {"version": "1.0.1.3014"}}, 0),
    ({"body": {"version": "1.0.2.0"}}, 1),
    ({"body": {"version": "1.0.2.0", "force": "1"}}, 2),
    ({"body": {"version": "1.0.2.0", "force": "1.0"}}, 2),
    ({"body": {"version": "1.0.2.0", "force": "0"}}, 1),
    ({"body": {"version": "1.0.10.0"}}, 1),
    ({"body": {"version": "1.0.1.999"}}, 0),
    ({"body": {"version": "1.0/../../evil"}}, 0),
    ({"body": {"force": "1"}}, 0),
    ({"status": 500, "body": {"version": "9.0"}}, 0),
], ids=["same", "offered", "forced", "forced1dot0", "force0", "numericNewer", "numericOlder",
        "pathVersion", "noVersion", "status500"])
def test_manifest_decides_the_update_mode(make_driver, update_service, connect_update,
                                          manifest, mode):
    update_service.call("script_http", route="manifest", replies=[manifest])
    driver = fresh_driver(make_driver, update_service, connect_update)
    result, fired = check(driver)
    assert result == mode
    assert len(fired) == (1 if mode else 0)
    request = update_service.wait("http", "manifest")[0]
    assert request["method"] == "GET" and request["query"].startswith("header=&t=")
    assert not [h for h in request["headers"] if h[0].lower() == "content-type"]


def test_update_host_is_refused_without_the_ca_setting(make_driver, update_service):
    # Without a CA file only the system's roots count, and the test CA is not one of them.
    update_service.call("set_default", name="manifest", spec={"body": {"version": "1.0.2.0"}})
    driver = make_driver()
    result, fired = check(driver)
    assert (result, fired) == (0, [])
    assert not update_service.find("http", "manifest")


def test_newer_version_is_asked_for_once(make_driver, update_service, connect_update):
    update_service.call("set_default", name="manifest", spec={"body": {"version": "1.0.2.0"}})
    driver = fresh_driver(make_driver, update_service, connect_update)
    assert check(driver)[0] == 1
    assert check(driver) == (1, [])
    assert len(update_service.find("http", "manifest")) == 1


def test_failed_manifest_is_asked_again(make_driver, update_service, connect_update):
    update_service.call("script_http", route="manifest",
                        replies=[{"status": 404, "body": ""}, {"body": {"version": "1.0.3"}}])
    driver = fresh_driver(make_driver, update_service, connect_update)
    assert check(driver)[0] == 0
    assert check(driver)[0] == 1


def start_download(driver, update_service, version, installer=None, mode=None, lowspeed=None):
    update_service.call("set_default", name="manifest", spec={"body": {"version": version}})
    if installer:
        update_service.call("set_installer", path=installer)
    if mode:
        update_service.call("script_http", route="installer", replies=[mode])
    assert check(driver)[0] == 1
    mark = driver.mark()
    driver.send("update")
    return mark


def reports(driver, mark):
    return driver.find("PLATFORM_UPATE_VERSION", since=mark)


def leftovers(path):
    folder = os.path.dirname(path)
    name = os.path.basename(path)
    return sorted(f for f in os.listdir(folder) if f.startswith(name))


def test_download_reports_progress_then_ready_and_runs(make_driver, update_service,
                                                       connect_update, bin_dir, wine_run,
                                                       tmp_path):
    installer = os.path.join(bin_dir, "test_installer.exe")
    driver = fresh_driver(make_driver, update_service, connect_update)
    mark = start_download(driver, update_service, "1.0.2.11", installer,
                          {"mode": "normal", "chunk": 4096, "pause": 0.01})
    ready = driver.wait("PLATFORM_UPATE_VERSION", since=mark, type=1, timeout=60)
    progress = [r["percent"] for r in reports(driver, mark) if r["type"] == 0]
    assert progress and progress == sorted(set(progress)) and progress[-1] == 100
    assert ready["percent"] == 100
    assert ready["path"].endswith("\\Tandrel_1.0.2.11_Setup.exe")
    path = unix_path(ready["path"])
    try:
        with open(path, "rb") as got, open(installer, "rb") as want:
            assert got.read() == want.read()
        assert leftovers(path) == [os.path.basename(path)]
        assert update_service.find("http", "installer")[0]["query"].startswith("t=")
        # The installer is a program that runs.
        mark_file = tmp_path / "installer-ran.txt"
        env = dict(os.environ, TANDREL_INSTALLER_MARK=str(mark_file))
        subprocess.run([wine_run, path], env=env, timeout=60, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        assert mark_file.read_text().startswith("ran with 0 arguments")

        # A second start finds the complete installer and downloads nothing.
        again = driver.mark()
        driver.send("update")
        found = driver.wait("PLATFORM_UPATE_VERSION", since=again)
        assert (found["type"], found["percent"], found["path"]) == (1, 0, ready["path"])
        assert len(update_service.find("http", "installer")) == 1
    finally:
        if os.path.exists(path):
            os.remove(path)


@pytest.mark.parametrize("version, mode", [
    ("1.0.2.12", {"mode": "cut", "pause": 0.01}),
    ("1.0.2.13", {"mode": "404"}),
    ("1.0.2.14", {"mode": "stall", "stall": 60, "pause": 0}),
], ids=["cut", "notFound", "stalled"])
def test_failed_download_reports_type_three_and_leaves_no_file(make_driver, update_service,
                                                               connect_update, version, mode):
    driver = make_driver()
    connect_update(driver, lowspeed=2)
    mark = start_download(driver, update_service, version, mode=mode)
    failed = driver.wait("PLATFORM_UPATE_VERSION", since=mark, type=3, timeout=60)
    assert failed["path"] == "" and failed["percent"] == 0
    assert not [r for r in reports(driver, mark) if r["type"] == 1]
    # Nothing under the installer's name (or a partial name) is left to be started later.
    probe = driver.mark()
    update_service.call("script_http", route="installer", replies=[{"mode": "404"}])
    driver.send("update")
    driver.wait("PLATFORM_UPATE_VERSION", since=probe, type=3, timeout=60)
    assert not [r for r in reports(driver, probe) if r["type"] == 1]
    assert len(update_service.find("http", "installer")) == 2


def test_installer_found_under_its_name_is_downloaded_again_and_held(make_driver, update_service,
                                                                    connect_update, bin_dir):
    # Any program of the user can put a file there; it must never be reported ready.
    installer = os.path.join(bin_dir, "test_installer.exe")
    driver = fresh_driver(make_driver, update_service, connect_update)
    mark = driver.mark()
    driver.send("temp")
    folder = driver.wait("temp", since=mark)["path"]
    planted = unix_path(folder + "Tandrel_1.0.2.16_Setup.exe")
    with open(planted, "wb") as f:
        f.write(b"MZ planted by another program")
    try:
        mark = start_download(driver, update_service, "1.0.2.16", installer,
                              {"mode": "normal", "chunk": 8192, "pause": 0})
        ready = driver.wait("PLATFORM_UPATE_VERSION", since=mark, type=1, timeout=60)
        assert ready["percent"] == 100
        assert len(update_service.find("http", "installer")) == 1
        assert unix_path(ready["path"]) == planted
        with open(planted, "rb") as got, open(installer, "rb") as want:
            assert got.read() == want.read()
        # Held from the download on: no other handle may write it.
        probe = driver.mark()
        driver.send("openForWrite " + ready["path"])
        assert driver.wait("openForWrite", since=probe)["error"] == 32  # sharing violation
    finally:
        os.remove(planted)


def test_second_start_while_downloading_does_nothing(make_driver, update_service,
                                                     connect_update, bin_dir):
    installer = os.path.join(bin_dir, "test_installer.exe")
    driver = fresh_driver(make_driver, update_service, connect_update)
    mark = start_download(driver, update_service, "1.0.2.15", installer,
                          {"mode": "normal", "chunk": 2048, "pause": 0.05})
    driver.send("update")
    ready = driver.wait("PLATFORM_UPATE_VERSION", since=mark, type=1, timeout=60)
    try:
        assert len(update_service.find("http", "installer")) == 1
        assert len([r for r in reports(driver, mark) if r["type"] == 1]) == 1
    finally:
        os.remove(unix_path(ready["path"]))

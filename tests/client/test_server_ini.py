"""server.ini beside the program, read with the wide APIs from a folder whose name the ANSI code
page cannot spell."""

import os
import shutil

import pytest

from conftest import ACCOUNT


def stage(bin_dir, folder, ini_lines):
    folder.mkdir(parents=True)
    for name in os.listdir(bin_dir):
        os.symlink(os.path.join(bin_dir, name), folder / name)
    if ini_lines is not None:
        text = "\r\n".join(["[Domain]"] + ini_lines) + "\r\n"
        (folder / "server.ini").write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))
    return str(folder)


def test_ini_in_a_non_ansi_folder_configures_the_whole_login(make_driver, service, bin_dir,
                                                              tmp_path):
    folder = tmp_path / "客户端 Ω"
    exe_dir = stage(bin_dir, folder, [
        "baseUrl=%s" % service.base_url, "connectDomain=127.0.0.1",
        "connectPort=%d" % service.rpc_port, "serverType=2", "desc=test run",
        "caFile=trust\\ca.pem"])
    (folder / "trust").mkdir()
    shutil.copy(service.ca, folder / "trust" / "ca.pem")
    driver = make_driver(exe_dir=exe_dir)
    driver.send("config")
    config = driver.find("config")[0]
    assert config["ini"].endswith("客户端 Ω\\server.ini")
    assert (config["baseUrl"], config["host"], config["port"], config["serverType"]) == (
        service.base_url, "127.0.0.1", service.rpc_port, 2)
    assert config["caFile"].endswith("客户端 Ω\\trust\\ca.pem")
    driver.send("login %s %s" % ACCOUNT[:2])
    driver.wait("PLATFORM_LOGIN_STATE", value=1, timeout=30)


@pytest.mark.parametrize("lines, port, server_type", [
    (None, 6666, 1),
    (["connectPort=", "serverType="], 6666, 1),
    (["connectPort=abc", "serverType=7"], 0, 7),
], ids=["noIni", "emptyValues", "notANumber"])
def test_missing_or_empty_values_keep_the_defaults(make_driver, bin_dir, tmp_path, lines, port,
                                                   server_type):
    exe_dir = stage(bin_dir, tmp_path / "app", lines)
    driver = make_driver(exe_dir=exe_dir)
    driver.send("config")
    config = driver.find("config")[0]
    assert (config["port"], config["serverType"], config["caFile"]) == (port, server_type, "")
    assert config["baseUrl"].startswith("https://")

"""The form login: reply code -> login state, and the paths that end with -1 before or without a
usable reply. Every case runs against the local HTTPS service with verification on."""

import hashlib
import os

import pytest

from conftest import ACCOUNT, TEST_SECRET


def attempt(driver, password=ACCOUNT[1], timeout=30):
    mark = driver.mark()
    driver.send("login %s %s" % (ACCOUNT[0], password), timeout=timeout)
    return driver.login_states(mark)


@pytest.mark.parametrize("reply, states", [
    ({"body": {"code": 1}}, [17]),
    ({"body": {"code": 10}}, [18]),
    ({"body": {"code": 11}}, [19]),
    ({"body": {"code": "1"}}, [17]),
    ({"body": {"code": 5}}, [-1]),
    ({"body": {"msg": "no code"}}, [-1]),
    ({"body": {"code": "abc"}}, [-1]),
    ({"body": {"code": 1.5}}, [-1]),
    ({"body": "not json"}, [-1]),
    ({"status": 200, "body": ""}, [-1]),
    ({"status": 500, "body": {"code": 0, "key": "$KEY"}}, [-1]),
    ({"status": 404, "body": {"code": 1}}, [-1]),
    ({"status": 302, "location": "/redirect/once"}, [17]),
    ({"body": {"code": 0, "key": "k;X-Token:other"}}, [-1]),
    ({"body": {"code": 0, "key": "k\r\nX-Evil: 1"}}, [-1]),
    ({"body": {"code": 0, "key": ""}}, [-1]),
    ({"body": {"code": 0}}, []),
], ids=["code1", "code10", "code11", "code1text", "code5", "nocode", "codeabc", "codefloat",
        "notjson", "empty", "status500", "status404", "redirect", "keysemicolon", "keycrlf",
        "keyempty", "nokey"])
def test_http_reply_sets_login_state(make_driver, service, connect, reply, states):
    service.call("script_http", route="login", replies=[reply])
    driver = make_driver()
    connect(driver)
    assert attempt(driver) == states
    assert service.find("http", "login")
    # Only a usable key opens the RPC channel.
    assert not service.find("rpc", "connect")
    assert driver.state()["token"] == ""


def test_second_redirect_is_refused(make_driver, service, connect):
    service.call("script_http", route="login",
                 replies=[{"status": 302, "location": "/redirect/a"}])
    service.call("script_http", route="redirect",
                 replies=[{"status": 302, "location": "/redirect/b"}, {"body": {"code": 1}}])
    driver = make_driver()
    connect(driver)
    assert attempt(driver) == [-1]
    assert len(service.find("http", "redirect")) == 1


@pytest.mark.parametrize("status", [302, 307])
def test_redirect_out_of_https_is_refused(make_driver, service, connect, status):
    # A 307 would send the form, password included, again to the plain address.
    service.call("script_http", route="login",
                 replies=[{"status": status, "location": "$PLAIN/redirect/plain"}])
    driver = make_driver()
    connect(driver)
    assert attempt(driver) == [-1]
    assert service.find("http", "login")
    assert not [e for e in service.find("http") if e["listener"] == "plain"]


# Six MiB is past the request's cap but within what the JSON reader would still take.
@pytest.mark.parametrize("pad, states", [(1 << 20, [17]), (6 << 20, [-1])],
                         ids=["oneMiB", "sixMiB"])
def test_long_reply_body_fails_the_request(make_driver, service, connect, pad, states):
    service.call("script_http", route="login", replies=[{"body": {"code": 1}, "pad": pad}])
    driver = make_driver()
    connect(driver)
    assert attempt(driver, timeout=60) == states


@pytest.mark.parametrize("setup", ["no_live", "no_salt", "no_key", "no_secret"])
def test_missing_token_ends_with_minus_one_and_no_request(make_driver, service, connect,
                                                          bin_dir, tmp_path, setup):
    env, exe_dir = {}, None
    if setup == "no_live":
        exe_dir = tmp_path / "nolive"
        exe_dir.mkdir()
        for name in os.listdir(bin_dir):
            if name.lower() != "live.dll":
                os.symlink(os.path.join(bin_dir, name), exe_dir / name)
        exe_dir = str(exe_dir)
    elif setup == "no_salt":
        env["LIVE_STUB_EMPTY"] = "salt"
    elif setup == "no_key":
        env["LIVE_STUB_EMPTY"] = "key"
    else:
        env["LIVE_TEST_SECRET"] = ""
    driver = make_driver(env=env, exe_dir=exe_dir)
    connect(driver)
    assert attempt(driver) == [-1]
    assert not service.find("http")


def test_live_dll_in_the_working_folder_is_not_loaded(make_driver, service, connect, bin_dir,
                                                      tmp_path):
    # A live.dll planted in the working folder must not stand in for a missing one.
    exe_dir = tmp_path / "app"
    work = tmp_path / "work"
    exe_dir.mkdir()
    work.mkdir()
    for name in os.listdir(bin_dir):
        target = work if name.lower() == "live.dll" else exe_dir
        os.symlink(os.path.join(bin_dir, name), target / name)
    driver = make_driver(exe_dir=str(exe_dir))
    connect(driver)
    assert attempt(driver) == [-1]
    assert not service.find("http")


def test_network_failures_end_with_minus_one(make_driver, service, connect):
    driver = make_driver()
    connect(driver, base="https://localhost:1")
    assert attempt(driver) == [-1]


def test_untrusted_certificate_is_refused_before_anything_is_sent(make_driver, service,
                                                                  connect):
    driver = make_driver()
    connect(driver, base=service.untrusted_url)
    assert attempt(driver) == [-1]
    assert not service.find("http", "login")


def test_slow_reply_times_out_with_minus_one(make_driver, service, connect):
    service.call("script_http", route="login", replies=[{"delay": 12, "body": {"code": 1}}])
    driver = make_driver()
    connect(driver)
    assert attempt(driver, timeout=40) == [-1]


def test_wrong_token_pair_and_wrong_password_are_told_apart(make_driver, service, connect):
    driver = make_driver()
    connect(driver)
    assert attempt(driver, password="wrong") == [17]
    other = make_driver(env={"LIVE_TEST_SECRET": "not-the-service-secret"})
    connect(other)
    assert attempt(other) == [19]


def test_form_fields_are_encoded_ordered_and_carry_the_token_line(make_driver, service,
                                                                  connect, tmp_path):
    password = "p&w=1+%x y;\u00e9"
    service.call("set_account", id=ACCOUNT[0], password=password, account_id=ACCOUNT[2])
    driver = make_driver()
    connect(driver)
    mark = driver.mark()
    attempt(driver, password=password)
    driver.wait("PLATFORM_LOGIN_STATE", since=mark, value=1, timeout=30)
    entry = service.find("http", "login")[0]
    assert entry["method"] == "POST"
    assert entry["field_order"] == ["id", "passwd", "tkk", "tks"]
    assert entry["passwd_sha256"] == hashlib.sha256(password.encode()).hexdigest()
    assert entry["token_ok"]
    assert entry["query"].startswith("header=&t=")
    assert ["Content-Type",
            "application/x-www-form-urlencoded;charset=UTF-8;X-Token:"] in entry["headers"]
    # The key is the session's token from now on, and no log line carries it.
    key = driver.state()["token"]
    assert key in service.call("issued_keys")
    debug = (tmp_path / "debug.txt").read_bytes().decode("utf-8", "replace")
    assert "http run:" in debug
    assert key not in debug
    logs = "".join(p.read_text("utf-8", "replace") for p in (tmp_path / "log").rglob("*")
                   if p.is_file())
    assert key not in logs

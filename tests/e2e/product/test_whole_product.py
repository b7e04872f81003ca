"""The whole product as a user meets it, in one fresh copy of the test prefix against the local
service: install, log in and go live (the voice stream flows), mute, stop, take the offered update
(the client downloads the real installer of the update build, starts it and ends; that installer
replaces the product and the new client reports the new version), reinstall silently over the
running client, remove the product from its uninstall entry's command line, and check what is
left. Each step is checked before the next; a failure names its step. The wall time of each step
and of the whole scenario is printed.

The installer's and the uninstaller's windows are driven through their accessible trees, as
assistive tools drive them; STEP_FORMS switches a step to its silent, command-line form.

Under Xvfb (TANDREL_SCREENSHOTS names a folder) the same scenario runs on Wine's X11 driver and
photographs every window it meets into that folder."""

import os
import re
import subprocess
import time
import types

import pytest

from e2ekit.client_windows import LOGIN, MAIN, go_live, log_in
from e2ekit.poll import wait_until
from e2ekit.product import write_server_ini
from e2ekit.screenshots import shoot
from e2ekit.setup_prefix import CSIDL, INSTALL, PRODUCT_KEY, RUN_KEY, UNINSTALL_KEY, \
    assert_payload_installed, installer_copy, product_files, unpack_payload, wait_login_window
from e2ekit.setup_windows import MAIN as SETUP, start_windowed, type_folder
from e2ekit.update import installers_in_temp, offer_update
from e2ekit.voice_sink import VoiceSink
from uidriver import UiDriver
from winekit.constants import LIVE_ROOM
from winekit.paths import windows_path
from winekit.sdk_journal import SdkJournal

UPDATE = "XML_UpdateProgramWnd"
CLIENT_VERSION = "1.0.1.3014"
DOCUMENT = "报告.docx"
DOCUMENT_TEXT = "the user's own document, written before the install".encode("utf-8")
SHOTS = os.environ.get("TANDREL_SCREENSHOTS")

# How the setup programs are driven: "windowed" through their windows' accessible trees, as
# assistive tools drive them; "silent" from the command line (the *_silent forms below).
STEP_FORMS = {"install": "windowed", "update": "windowed", "uninstall": "windowed"}
UNINSTALL_PROMPT = "UninstPromptWindow"
UNINSTALL_PROGRESS = "UninstMainWindow"

# What the product leaves behind after its removal, as the removal's own rules say, with why.
# Everything else the install wrote must be gone.
LEFT_IN_INSTALL_FOLDER = {
    DOCUMENT: "the user's document, put there before the install: not the product's",
    "server.ini": "the client's configuration, written by the test beside the program (the "
                  "payload carries none): not the product's",
}
# In the per-user data folder (paths below it, as patterns).
LEFT_IN_DATA_FOLDER = {
    r"setup\\setupV2\.log": "the installer's log",
    r"setup\\unistV2\.log": "the uninstaller's log",
    r"setup\\uninstall\\\{[0-9A-Fa-f-]{36}\}\\uninstall\.exe":
        "the uninstaller's temporary copy (the next removal empties setup\\uninstall)",
}
LEFT_ELSEWHERE = [
    "the downloaded installer in the temporary folder (checked)",
    "the parent key Software\\ZAVire (checked)",
    "the client's Winsock application category (not readable under Wine)",
    "the per-install cache folder setup\\<digest> in the per-user data folder, empty (checked "
    "with the files above)",
]
# A silent removal deletes the install folder only (the install that usually follows rewrites
# the rest); a windowed one removes the registrations too.
LEFT_BY_REMOVAL_FORM = {
    "silent": {"product key": True, "uninstall entry": True, "links": True,
               "firewall rules": True},
    "windowed": {"product key": False, "uninstall entry": False, "links": False,
                 "firewall rules": False},
}


def update_build():
    """The update build: its version and its installer (the build's TANDREL_UPDATE_VERSION)."""
    version = os.environ.get("TANDREL_UPDATE_VERSION")
    installer = os.environ.get("TANDREL_UPDATE_INSTALLER")
    if not version or not installer or not os.path.isfile(installer):
        pytest.fail("TANDREL_UPDATE_VERSION / TANDREL_UPDATE_INSTALLER do not name the update "
                    "build's installer")
    return version, installer


def reversed_version(version):
    return ".".join(reversed(version.split(".")))


class Scenario:
    def __init__(self, prefix, service, bin_dir, wine_run, tmp_path):
        self.prefix = prefix
        self.service = service
        self.bin_dir = bin_dir
        self.wine_run = wine_run
        self.folder = prefix.unix(INSTALL)
        self.version, self.update_installer = update_build()
        self.payload = unpack_payload(os.path.join(bin_dir, "jzsetup.exe"),
                                      self._mkdir(tmp_path / "payload"))
        self.update_payload = unpack_payload(self.update_installer,
                                             self._mkdir(tmp_path / "update_payload"))
        self.sink = VoiceSink()
        prefix.env["GMESDK_VOICE_SINK"] = self.sink.address
        self.sdk_journal = tmp_path / "gmesdk.jsonl"
        self.ui = None
        self.client_pid = None
        self.downloaded = None
        self.installs = 0

    @staticmethod
    def _mkdir(path):
        os.makedirs(path, exist_ok=True)
        return path

    def close(self):
        if self.ui:
            self.ui.stop()
        self.sink.close()

    # ---- helpers ----
    def driver(self):
        if self.ui is None:
            self.ui = UiDriver(self.wine_run, self.bin_dir, env=self.prefix.env)
        return self.ui

    def shoot(self, layout, pid, name):
        if SHOTS:
            shoot(self.ui, layout, pid, name)

    def shoot_setup(self, pid, name):
        """A setup program's one shown window."""
        if SHOTS:
            shoot(self.ui, None, pid, name)

    def sdk(self, *ops):
        return SdkJournal(self.sdk_journal).ops(*ops)

    def data_folder(self):
        """The per-user data folder (the links' working folder, the setup logs)."""
        return self.prefix.readback("folder", str(CSIDL["appdata"])) + r"\ZAVire\Tandrel"

    def setup_log(self):
        path = self.prefix.unix(self.data_folder() + r"\setup\setupV2.log")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as f:
            return f.read().decode("utf-16", "replace").splitlines()

    def new_client(self, other_than=None, timeout=180000):
        """The login window of a client an install started (not other_than's); its pid."""
        ui = self.driver()
        deadline = time.monotonic() + timeout / 1000
        while True:
            window = wait_login_window(ui, timeout=max(1000, int((deadline - time.monotonic())
                                                                  * 1000)), prefix=self.prefix)
            if window["pid"] != other_than:
                return window["pid"]
            ui.wait_gone(layout=LOGIN, pid=other_than, timeout=60000)

    def quiet_stream(self, what):
        """Nothing reaches the voice sink: what was sent before this call is drained, and one
        second later nothing more has arrived."""
        self.sink.drain()
        time.sleep(1.0)
        late = self.sink.drain()
        assert not late, "the voice stream still flows after %s: %r" % (what, late[:3])

    def flowing_stream(self, what):
        """The synthetic voice stream of the live room reaches the sink."""
        frames = []

        def enough():
            frames.extend(self.sink.drain())
            return len(frames) >= 10
        wait_until(enough, 30, "the voice stream to flow (%s)" % what)
        assert {f["room"] for f in frames} == {str(LIVE_ROOM)}
        assert all(f["peak"] > 0 and f["samples"] == 320 for f in frames)
        seqs = [f["seq"] for f in frames]
        assert seqs == sorted(seqs)

    # ---- steps ----
    def install(self):
        """The product goes into the install folder, where the user already keeps a document;
        the install starts the client, whose login window shows the installed version."""
        os.makedirs(self.folder, exist_ok=True)
        with open(os.path.join(self.folder, DOCUMENT), "wb") as f:
            f.write(DOCUMENT_TEXT)
        write_server_ini(self.folder, self.service)
        # The service offers the update from the start: the client reads its manifest when its
        # login window opens.
        offer_update(self.service, self.version, self.update_installer, prefix=self.prefix.path)
        if STEP_FORMS["install"] == "windowed":
            self.install_windowed()
        else:
            setup = installer_copy(self.prefix, self.bin_dir)
            assert self.prefix.run(setup, ["-silence", INSTALL]) == 0
        self.assert_installed_once_more()
        assert_payload_installed(self.folder, self.payload)
        self.client_pid = self.new_client()
        assert self.ui.text(LOGIN, "ctrlTextVersion", pid=self.client_pid) \
            == "V " + CLIENT_VERSION
        self.shoot(LOGIN, self.client_pid, "login.png")

    def install_windowed(self):
        """jzsetup.exe with its windows, driven through their accessible trees: the licence
        page with the install folder, the progress, the finish page whose "完成" starts the
        client."""
        ui = self.driver()
        run = start_windowed(self.prefix, self.bin_dir, ui)
        type_folder(ui, run.pid, INSTALL)
        self.shoot_setup(run.pid, "setup_licence.png")
        self.finish_windowed_install(run.pid, "setup_finish.png")
        assert run.wait(60) == 0

    def finish_windowed_install(self, pid, shot):
        """From the licence page of the installer pid on: install, and "完成" with the box that
        starts the client checked."""
        ui = self.driver()
        ui.acc_wait("agreementCheckbox", root=SETUP, pid=pid, checked=True)
        ui.acc_do("nextButton", root=SETUP, pid=pid)
        ui.acc_wait("finishButton", root=SETUP, pid=pid, timeout=180000)
        assert ui.acc_get("runWQCheckbox", root=SETUP, pid=pid)["checked"]
        self.shoot_setup(pid, shot)
        ui.acc_do("finishButton", root=SETUP, pid=pid)

    def assert_installed_once_more(self):
        """Each install adds the two firewall rules of the client once more."""
        self.installs += 1
        with open(self.prefix.unix(r"C:\netsh_record.txt"), "rb") as f:
            lines = [line.lower() for line in f.read().decode("utf-8").split("\r\n") if line]
        rule = 'add rule name="%s"' % (INSTALL + r"\Tandrel.exe").lower()
        assert len([line for line in lines if rule in line]) == 2 * self.installs, lines

    def live_voice(self):
        """Log in, go live (the voice stream flows), mute (it stops), unmute, stop."""
        ui = self.driver()
        log_in(ui, types.SimpleNamespace(pid=self.client_pid))
        self.service.wait("rpc", "request", func="Login", timeout=60)
        wait_until(lambda: len(ui.control(MAIN, "ctrlComomDevice")["items"]) >= 2, 30,
                   "the microphone box")
        assert ui.control(MAIN, "ctrlBtnNewVersion")["visible"], "the update is not offered"
        self.quiet_stream("logging in")
        go_live(ui, self.service)
        assert [e["result"] for e in self.sdk("EnterRoom")
                if e["room"] == str(LIVE_ROOM)] == [0]
        self.flowing_stream("live")
        self.shoot(MAIN, self.client_pid, "main_live.png")

        ui.click(MAIN, "btnStartPushStream")
        ui.wait_control(MAIN, "btnStartPushStream", skin="image_jieshu_btn_2_png")
        wait_until(lambda: [e["enable"] for e in self.sdk("EnableAudioSend")][-1:] == [False],
                   what="the microphone off")
        self.quiet_stream("muting")
        self.shoot(MAIN, self.client_pid, "main_muted.png")
        ui.click(MAIN, "btnStartPushStream")
        ui.wait_control(MAIN, "btnStartPushStream", skin="image_jingyin_btn_png")
        self.flowing_stream("unmuted")

        ui.click(MAIN, "ctrlEndPush")
        ui.wait_control(MAIN, "ctrlEndPush", visible=False, timeout=15000)
        self.service.wait("rpc", "request", func="PcaStopPush", timeout=30)
        wait_until(lambda: [e for e in self.sdk("ExitRoom") if e.get("room") == str(LIVE_ROOM)],
                   30, "the voice room left")
        self.quiet_stream("stopping")
        ui.wait_control(MAIN, "btnStartPushStream", enabled=True, timeout=10000)

    def update(self):
        """The offered update: the client downloads the update build's installer, starts it
        and ends; that installer replaces the product and starts the new client, which reports
        the new version."""
        ui = self.driver()
        ui.click(MAIN, "ctrlBtnNewVersion")
        ui.wait_window(layout=UPDATE, pid=self.client_pid)
        assert ui.text(UPDATE, "ctrlTextOld") == "当前版本 " + CLIENT_VERSION
        assert ui.text(UPDATE, "ctrlTextNew") == self.version
        self.shoot(UPDATE, self.client_pid, "update.png")
        log_lines = len(self.setup_log())
        ui.click(UPDATE, "btnUpdate")
        self.service.wait("http", "installer", version=self.version, timeout=60)
        wait_until(lambda: self.client_pid not in self.prefix.pids_running_from(INSTALL), 120,
                   "the client to end after starting the installer")
        found = installers_in_temp(self.version, self.prefix.path)
        assert len(found) == 1, found
        self.downloaded = windows_path(found[0], self.prefix.path)
        with open(found[0], "rb") as f, open(self.update_installer, "rb") as g:
            assert f.read() == g.read(), "the download is not the update build's installer"
        # The installer the client started: a windowed run (no arguments).
        wait_until(lambda: any("Setup start" in line for line in self.setup_log()[log_lines:]),
                   60, "the downloaded installer to start")
        started = self.setup_log()[log_lines:]
        assert any(line.endswith("Setup start, command line is ") for line in started), started
        assert any("install model is 0" in line for line in started), started
        if STEP_FORMS["update"] == "windowed":
            self.update_windowed()
        else:
            self.update_silent()
        self.assert_installed_once_more()
        assert_payload_installed(self.folder, self.update_payload)
        old = self.client_pid
        self.client_pid = self.new_client(other_than=old)
        assert self.ui.text(LOGIN, "ctrlTextVersion", pid=self.client_pid) \
            == "V " + self.version
        self.shoot(LOGIN, self.client_pid, "login_updated.png")

    def update_silent(self):
        """The installer the client started is closed on its licence page; the downloaded
        program then installs silently over the product."""
        ui = self.driver()
        pid = self.downloaded_installer_pid()
        ui.acc_wait("nextButton", root=SETUP, pid=pid, timeout=120000)
        ui.acc_do("closeButton", root=SETUP, pid=pid)
        # It holds the installers' mutex until it has ended.
        wait_until(lambda: pid not in self.prefix.pids_running_from(self.temp_folder()), 60,
                   "the windowed installer to end")
        assert self.prefix.run(self.downloaded, ["-silence", INSTALL]) == 0

    def temp_folder(self):
        return self.downloaded.rsplit("\\", 1)[0]

    def downloaded_installer_pid(self):
        pids = wait_until(lambda: self.prefix.pids_running_from(self.temp_folder()), 60,
                          "the downloaded installer")
        assert len(pids) == 1, pids
        return pids.pop()

    def update_windowed(self):
        """The installer the client started, driven through its windows: its licence page
        offers the folder of the installed product; it replaces the product and its finish page
        starts the new client."""
        ui = self.driver()
        pid = self.downloaded_installer_pid()
        # Its folder is the installed product's (read back from the registry): the files that
        # the step checks afterwards are written there.
        ui.acc_wait("nextButton", root=SETUP, pid=pid, timeout=120000)
        self.shoot_setup(pid, "update_setup_licence.png")
        self.finish_windowed_install(pid, "update_setup_finish.png")
        wait_until(lambda: pid not in self.prefix.pids_running_from(self.temp_folder()), 60,
                   "the installer to end")

    def reinstall(self):
        """A silent reinstall over the running client: that client is ended, the product is
        written again and a new client starts."""
        old = self.client_pid
        assert self.prefix.run(self.downloaded, ["-silence", INSTALL]) == 0
        self.assert_installed_once_more()
        self.ui.wait_gone(layout=LOGIN, pid=old, timeout=60000)
        self.client_pid = self.new_client(other_than=old)
        assert_payload_installed(self.folder, self.update_payload)
        assert self.ui.text(LOGIN, "ctrlTextVersion", pid=self.client_pid) \
            == "V " + self.version

    def uninstall(self):
        """The removal, started from the uninstall entry's command line while the client runs;
        the product's files go."""
        entry = self.prefix.readback("reg", UNINSTALL_KEY, "UninstallString").split("\t")[0]
        program = entry.strip('"')
        assert program.lower() == (INSTALL + r"\uninstall.exe").lower(), entry
        if STEP_FORMS["uninstall"] == "windowed":
            self.uninstall_windowed(program)
        else:
            assert self.prefix.run(program, ["-silence"]) == 0
        # The temporary copy removes the files after the first stage has ended.
        wait_until(lambda: not any(os.path.exists(os.path.join(self.folder, n))
                                   for n in product_files(self.update_payload)),
                   timeout=180, what="the product's files to go")
        self.ui.wait_gone(layout=LOGIN, pid=self.client_pid, timeout=60000)

    def uninstall_windowed(self, program):
        """The windowed removal from the uninstall entry's command line, driven through its
        windows: confirmed while the client runs, it asks to close the client; the user closes
        it and retries; the temporary copy's progress window reaches its finish page."""
        ui = self.driver()
        run = self.prefix.start(program)
        ui.acc_wait("okButton", root=UNINSTALL_PROMPT, pid=run.pid, timeout=120000)
        assert ui.acc_get("uninstallLabel", root=UNINSTALL_PROMPT,
                          pid=run.pid)["value"] == "确定卸载岚铃助手吗？"
        self.shoot_setup(run.pid, "uninstall_confirm.png")
        ui.acc_do("okButton", root=UNINSTALL_PROMPT, pid=run.pid)
        ui.acc_wait("uninstallLabel", root=UNINSTALL_PROMPT, pid=run.pid,
                    value="检测到岚铃助手正在运行", timeout=60000)
        assert ui.acc_get("okButton", root=UNINSTALL_PROMPT, pid=run.pid)["value"] == "重试"
        self.shoot_setup(run.pid, "uninstall_client_runs.png")
        ui.close(LOGIN, pid=self.client_pid)
        ui.wait_gone(layout=LOGIN, pid=self.client_pid, timeout=60000)
        # Once the client's process has left the process list, the retry finds no client and
        # the first stage hands over to its temporary copy and ends.
        wait_until(lambda: self.client_pid not in self.prefix.pids_running_from(INSTALL), 60,
                   "the client to end")
        ui.acc_do("okButton", root=UNINSTALL_PROMPT, pid=run.pid)
        assert run.wait(180) == 0
        # The temporary copy: its progress window reaches the finish page, and it ends with 0.
        copy = wait_until(lambda: self.prefix.pids_running_from(self.data_folder()
                                                         + r"\setup\uninstall"),
                          60, "the uninstaller's temporary copy")
        assert len(copy) == 1, copy
        pid = copy.pop()
        ui.cmd("hold-process", pid=pid)
        ui.acc_wait("finishButton", root=UNINSTALL_PROGRESS, pid=pid, timeout=300000)
        self.shoot_setup(pid, "uninstall_finish.png")
        ui.acc_do("finishButton", root=UNINSTALL_PROGRESS, pid=pid)
        assert ui.cmd("wait-exit", pid=pid, timeout=60000)["exitCode"] == 0

    def leftovers(self):
        """Nothing of the product is left but what the removal's rules leave (listed above)."""
        form = STEP_FORMS["uninstall"]
        left = LEFT_BY_REMOVAL_FORM[form]
        assert sorted(os.listdir(self.folder)) == sorted(LEFT_IN_INSTALL_FOLDER)
        with open(os.path.join(self.folder, DOCUMENT), "rb") as f:
            assert f.read() == DOCUMENT_TEXT
        assert not self.prefix.pids_running_from(INSTALL)

        def present(key):
            return self.prefix.readback("key", key) == "present"
        assert present(r"Software\ZAVire")
        assert present(PRODUCT_KEY) == left["product key"], form
        assert present(UNINSTALL_KEY) == left["uninstall entry"], form
        # No auto-run value: a silent install does not write it, a windowed removal deletes it.
        assert self.prefix.query("reg", RUN_KEY, "Tandrel")[0] == 1
        for link in self.prefix.links():
            assert os.path.exists(self.prefix.unix(link)) == left["links"], link
        menu = self.prefix.unix(self.prefix.readback("folder", str(CSIDL["programs"]))
                                + r"\岚铃助手")
        assert os.path.exists(menu) == left["links"]

        with open(self.prefix.unix(r"C:\netsh_record.txt"), "rb") as f:
            lines = [line.lower() for line in f.read().decode("utf-8").split("\r\n") if line]
        rule = '"%s"' % (INSTALL + r"\Tandrel.exe").lower()
        adds = [line for line in lines if "add rule name=" + rule in line]
        deletes = [line for line in lines if "del rule name=" + rule in line]
        assert len(adds) == 2 * self.installs == 6, lines
        # One deletion by name takes every rule of that name.
        assert len(deletes) == (0 if left["firewall rules"] else 1), lines
        if deletes:
            assert lines.index(deletes[0]) == len(lines) - 1, lines
        data = self.prefix.unix(self.data_folder())
        for root, _, files in os.walk(data):
            for name in files:
                relative = os.path.relpath(os.path.join(root, name), data).replace("/", "\\")
                assert any(re.fullmatch(p, relative) for p in LEFT_IN_DATA_FOLDER), relative
        # The downloaded installer stays; it carries the update build's version block.
        with open(self.prefix.unix(self.downloaded), "rb") as f:
            assert reversed_version(self.version).encode("utf-16-le") in f.read()


STEPS = ["install", "live_voice", "update", "reinstall", "uninstall", "leftovers"]


SHOT_NAMES = sorted(["login.png", "login_updated.png", "main_live.png", "main_muted.png",
                     "update.png", "setup_licence.png", "setup_finish.png",
                     "update_setup_licence.png", "update_setup_finish.png",
                     "uninstall_confirm.png", "uninstall_client_runs.png",
                     "uninstall_finish.png"])


@pytest.fixture
def scenario(prefix, service, bin_dir, wine_run, tmp_path):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        for name in os.listdir(SHOTS):
            if name.endswith(".png"):
                os.remove(os.path.join(SHOTS, name))
        switch_to_x11(prefix, wine_run)
    s = Scenario(prefix, service, bin_dir, wine_run, tmp_path)
    yield s
    s.close()


def switch_to_x11(prefix, wine_run):
    """Inside Xvfb: the fresh prefix takes Wine's X11 driver before the scenario starts."""
    wineserver = "/usr/lib/wine/wineserver"
    reg = prefix.unix(r"C:\x11.reg")
    with open(reg, "wb") as f:
        f.write(b'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n'
                b'"Graphics"="x11"\r\n')
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                 env=prefix.env, timeout=300)
    subprocess.run([wine_run, "regedit", "/S", r"C:\x11.reg"], check=True, **quiet)
    subprocess.run([wineserver, "-k"], **quiet)
    subprocess.run([wineserver, "-w"], **quiet)
    # The first start after switching the driver still uses the old one.
    subprocess.run([wine_run, "cmd", "/c", "exit"], **quiet)
    prefix.hold_desktop()


def test_whole_product_install_use_update_reinstall_uninstall(scenario, capsys):
    times = []
    start = time.monotonic()
    try:
        for name in STEPS:
            began = time.monotonic()
            try:
                getattr(scenario, name)()
            except Exception as e:
                raise AssertionError("step %r failed: %s: %s" % (name, type(e).__name__, e)) \
                    from e
            finally:
                times.append((name, time.monotonic() - began))
        if SHOTS:
            assert sorted(n for n in os.listdir(SHOTS) if n.endswith(".png")) == SHOT_NAMES
    finally:
        with capsys.disabled():
            print("\nwhole-product scenario (%s): %s; wall time %.1f s"
                  % (", ".join("%s=%s" % kv for kv in STEP_FORMS.items()),
                     ", ".join("%s %.1f s" % t for t in times), time.monotonic() - start))

"""The installer jzsetup.exe end to end, each case in a fresh copy of the test prefix: a silent
install writes the embedded payload, registers the product and starts the client, whose login
window logs in against the local service; the exit codes a Windows parent sees; a reinstall over
the running client; and a removal from a folder that held the user's own document."""

import filecmp
import json
import os
import shutil
import subprocess

import pytest

from conftest import ACCOUNT, APP_KEYS, LOGIN, MACHINE_ID, MAIN, Client, UiDriver, \
    run_query, wait_until, windows_path
from tandrel_service.testkit import TEST_SECRET
from pe_image import payload_of

INSTALL = r"C:\Program Files\ZAVire\Tandrel"
SETUP_MUTEX = "{4CC16C80-0133-05B2-4B9C-4600012F0E6E}Tandrel"
PRODUCT_KEY = r"Software\ZAVire\Tandrel"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Tandrel"
CSIDL = {"programs": 2, "startmenu": 11, "desktop": 16, "appdata": 26, "system": 37}


class Prefix:
    """A fresh copy of the test prefix with the netsh recorder in place of System32's netsh."""

    def __init__(self, tmp_path, wine_run, bin_dir):
        self.scripts = os.path.dirname(wine_run)
        self.wine_run = wine_run
        self.bin_dir = bin_dir
        self.path = str(tmp_path / "pfx")
        subprocess.run([os.path.join(self.scripts, "wine-prefix.sh"), "fresh", self.path],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=900)
        shutil.copy(os.path.join(bin_dir, "setup_netsh_recorder.exe"),
                    self.unix(r"C:\windows\system32\netsh.exe"))
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.path,
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d;netsh.exe=n",
            "LIVE_TEST_SECRET": TEST_SECRET, "VQCOMMON_MACHINE_ID": MACHINE_ID,
            "VQCOMMON_LOG_DIR": str(tmp_path / "log"),
            "VQCOMMON_CFG_DIR": str(tmp_path / "cfg"),
            "VQCOMMON_DEBUG_FILE": str(tmp_path / "debug.txt"),
            "GMESDK_JOURNAL": windows_path(str(tmp_path / "gmesdk.jsonl")),
            "GMESDK_APP_KEYS": json.dumps(APP_KEYS)})
        self.runners = []
        self.keeper = None
        self.hold_desktop()

    def hold_desktop(self):
        """Keeps a program of the test's own on the prefix's desktop for the whole case, as the
        shell is on Windows. Wine closes a desktop one second after the last thread other than
        the desktop window's own has left it, and a client that a silent install starts just
        before it ends must not meet a closing desktop. Called again after the prefix's server
        was restarted."""
        if self.keeper is not None:
            self.keeper.stop()
        self.keeper = UiDriver(self.wine_run, self.bin_dir, env=self.env)
        self.keeper.cmd("list")  # a window call puts its thread on the desktop

    def unix(self, win_path):
        """The Linux path of a C: path of this prefix."""
        assert win_path[:3].upper() == "C:\\"
        return os.path.join(self.path, "drive_c", *win_path[3:].split("\\"))

    def start(self, program, args=(), runner_args=()):
        """A Windows program (a path of this prefix) run through the exit-code runner."""
        r = Client(self.wine_run, self.bin_dir, None, self.env, args, runner_args,
                   program=program)
        self.runners.append(r)
        return r

    def run(self, program, args=(), runner_args=(), timeout=300):
        """Runs a Windows program to its end; its whole (signed) exit code."""
        return self.start(program, args, runner_args).wait(timeout)

    def query(self, *args):
        """setup_readback's exit code and answer for one item of the prefix."""
        code, out = run_query([self.wine_run, os.path.join(self.bin_dir, "setup_readback.exe")]
                              + list(args), self.env)
        return code, out.decode("utf-8").rstrip("\r\n")

    def readback(self, *args):
        code, out = self.query(*args)
        assert code == 0, "cannot read back %r (exit code %d)" % (args, code)
        return out

    def pids_running_from(self, folder):
        """The processes started from a folder of the prefix (or below it)."""
        lines = self.readback("processes", folder).splitlines()
        return {int(line.split("\t")[0]) for line in lines if line}

    def stop(self):
        """Ends the prefix's programs and removes the copy: each is some 700 MB, and a suite that
        kept one per case filled the disk of a CI machine part way through."""
        for r in self.runners:
            r.kill()
        self.keeper.stop()
        subprocess.run([os.path.join(self.scripts, "wine-prefix.sh"), "stop", self.path],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        # The installer's and the uninstaller's logs outlive the copy, for a failure's reader.
        users = os.path.join(self.path, "drive_c", "users")
        for user in os.listdir(users) if os.path.isdir(users) else []:
            logs = os.path.join(users, user, "AppData", "Roaming", "ZAVire", "Tandrel", "setup")
            if os.path.isdir(logs):
                shutil.copytree(logs, os.path.join(os.path.dirname(self.path), "setup-logs", user),
                                ignore=shutil.ignore_patterns("*.exe", "*.dll"),
                                dirs_exist_ok=True)
        shutil.rmtree(self.path, ignore_errors=True)


@pytest.fixture
def prefix(tmp_path, wine_run, bin_dir):
    p = Prefix(tmp_path, wine_run, bin_dir)
    yield p
    p.stop()


def unpack_payload(program, out):
    """An installer's embedded payload, unpacked by 7zz into out/files: the files an install of
    it must write."""
    archive = out / "bin.7z"
    archive.write_bytes(payload_of(program))
    subprocess.run(["7zz", "x", "-y", "-o" + str(out / "files"), str(archive)], check=True,
                   stdout=subprocess.DEVNULL)
    return str(out / "files")


@pytest.fixture(scope="module")
def payload(bin_dir, tmp_path_factory):
    return unpack_payload(os.path.join(bin_dir, "jzsetup.exe"),
                          tmp_path_factory.mktemp("payload"))


def installer_copy(prefix, bin_dir, data=None):
    """The installer as a download: one file in a folder of its own."""
    path = r"C:\Downloads\jzsetup.exe"
    os.makedirs(os.path.dirname(prefix.unix(path)), exist_ok=True)
    if data is None:
        shutil.copy(os.path.join(bin_dir, "jzsetup.exe"), prefix.unix(path))
    else:
        with open(prefix.unix(path), "wb") as f:
            f.write(data)
    return path


def wait_login_window(ui, timeout=180000, prefix=None):
    """The login window of the client an install started; on a time-out the error names the
    windows that were there and, given the prefix, the processes running from the install
    folder (a client without a window tells apart from none) and what the prefix's desktop
    keeper sees (another desktop window than the driver's: the two are on different desktops)."""
    try:
        return ui.wait_window(layout=LOGIN, timeout=timeout)
    except AssertionError as e:
        running = prefix.pids_running_from(INSTALL) if prefix else "not asked"
        keeper = prefix.keeper.cmd("list", check=False, visible="any") if prefix else "not asked"
        raise AssertionError("%s; windows: %r; processes from %s: %r; the keeper's view: %r"
                             % (e, ui.cmd("list", check=False, visible="any"), INSTALL, running,
                                keeper))


def write_server_ini(folder, service=None):
    """The client's configuration file, which lives beside its program (the payload has none):
    the local service, or a closed local port when the case logs in nowhere."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "server.ini"), "w") as f:
        if service is None:
            f.write("[Domain]\r\nbaseUrl=https://127.0.0.1:1\r\nconnectDomain=127.0.0.1\r\n"
                    "connectPort=1\r\nserverType=1\r\n")
            return
        f.write("[Domain]\r\nbaseUrl=%s\r\nconnectDomain=127.0.0.1\r\nconnectPort=%d\r\n"
                "serverType=1\r\ndesc=installer test\r\ncaFile=%s\r\n"
                % (service.base_url, service.rpc_port, windows_path(service.ca)))


def assert_payload_installed(folder, payload):
    names = sorted(os.listdir(payload))
    assert len(names) > 10
    for name in names:
        assert filecmp.cmp(os.path.join(payload, name), os.path.join(folder, name),
                           shallow=False), name


def assert_install_registered(prefix, install_dir):
    """The registry values, the four links and the two firewall rules of an install into
    install_dir, read back from the Windows side."""
    install = install_dir + "\\"
    # The registry values, as text and stored byte counts (written without a terminating zero;
    # Wine's read-back may count room for one).
    client = install + "Tandrel.exe"
    expected = [
        (PRODUCT_KEY, "InstallDir", install), (PRODUCT_KEY, "RootDir", install),
        (UNINSTALL_KEY, "UninstallString", '"%suninstall.exe"' % install),
        (UNINSTALL_KEY, "DisplayName", "岚铃助手"), (UNINSTALL_KEY, "Publisher", "岚铃科技"),
        (UNINSTALL_KEY, "URLInfoAbout", "http://www.zavire.com/"),
        (UNINSTALL_KEY, "DisplayVersion", "unknown"), (UNINSTALL_KEY, "DisplayIcon", client)]
    for key, value, text in expected:
        got, stored = prefix.readback("reg", key, value).split("\t")
        assert got == text, value
        assert int(stored) in (2 * len(text), 2 * len(text) + 2), value

    # The four links, each started in the per-user data folder.
    data_dir = prefix.readback("folder", str(CSIDL["appdata"])) + r"\ZAVire\Tandrel"
    links = [("desktop", r"岚铃助手.lnk", client),
             ("programs", r"岚铃助手\岚铃助手.lnk", client),
             ("programs", r"岚铃助手\卸载岚铃助手.lnk", install + "uninstall.exe"),
             ("startmenu", r"岚铃助手.lnk", client)]
    for where, name, target in links:
        link = prefix.readback("folder", str(CSIDL[where])) + "\\" + name
        got_target, got_dir = prefix.readback("link", link).split("\t")
        assert got_target.lower() == target.lower(), name
        assert got_dir.rstrip("\\").lower() == data_dir.lower(), name

    # The two firewall rules, through System32's netsh.
    netsh = prefix.readback("folder", str(CSIDL["system"])) + "\\netsh.exe"
    with open(prefix.unix(r"C:\netsh_record.txt"), "rb") as f:
        lines = [line for line in f.read().decode("utf-8").split("\r\n") if line]
    rule = '"%s" advfirewall firewall add rule name="%s" program="%s" action=allow dir=' % (
        netsh, client, client)
    assert [line.lower() for line in lines] == [(rule + "in").lower(), (rule + "out").lower()]


def product_files(payload):
    return sorted(os.listdir(payload)) + ["install.lst"]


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

"""The setup programs' world: a fresh copy of the test prefix for each case, the installer's
payload and a copy of the installer as a download, and what an install must leave in the prefix
(files, registry values, links, firewall rules), read back from the Windows side."""

import filecmp
import os
import shutil
import subprocess

from e2ekit.client_windows import LOGIN
from e2ekit.product import product_env
from e2ekit.runner import Client
from pe_image import payload_of
from uidriver import UiDriver
from winekit.paths import unix_path
from winekit.query import run_query

INSTALL = r"C:\Program Files\ZAVire\Tandrel"
SETUP_MUTEX = "{4CC16C80-0133-05B2-4B9C-4600012F0E6E}Tandrel"
PRODUCT_KEY = r"Software\ZAVire\Tandrel"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Tandrel"
CSIDL = {"programs": 2, "startmenu": 11, "desktop": 16, "appdata": 26, "system": 37}
RUN_KEY = r"Software\Microsoft\Windows\CurrentVersion\Run"
# The four links of an install: the special folder each is in, its name there and the program
# of the install folder it starts.
LINKS = [("desktop", "岚铃助手.lnk", "Tandrel.exe"),
         ("programs", r"岚铃助手\岚铃助手.lnk", "Tandrel.exe"),
         ("programs", r"岚铃助手\卸载岚铃助手.lnk", "uninstall.exe"),
         ("startmenu", "岚铃助手.lnk", "Tandrel.exe")]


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
        self.env = product_env(tmp_path)
        self.env.update({
            "WINEPREFIX": self.path,
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d;netsh.exe=n"})
        self.runners = []
        self.keeper = None
        self.hold_desktop()

    def hold_desktop(self):
        """Keeps a program of the test's own on the prefix's desktop for the whole case, as the
        shell is on Windows: Wine closes a desktop once no program but its explorer is on it,
        and a program started after that gets a new desktop of the same name, where it never
        sees the windows of the old one. The keeper is a UI driver, which holds its desktop in
        the way Wine counts (uidriver's desktop.cpp). Called again after the prefix's server
        was restarted."""
        if self.keeper is not None:
            self.keeper.stop()
        self.keeper = UiDriver(self.wine_run, self.bin_dir, env=self.env)
        self.keeper.cmd("list")  # a window call starts the desktop's explorer

    def unix(self, win_path):
        """The Linux path of a Windows path of this prefix."""
        return unix_path(win_path, self.path)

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

    def links(self):
        """The Windows paths of the four links of an install (LINKS)."""
        return [self.readback("folder", str(CSIDL[where])) + "\\" + name
                for where, name, _ in LINKS]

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


def unpack_payload(program, out):
    """An installer's embedded payload, unpacked by 7zz into out/files: the files an install of
    it must write."""
    archive = out / "bin.7z"
    archive.write_bytes(payload_of(program))
    subprocess.run(["7zz", "x", "-y", "-o" + str(out / "files"), str(archive)], check=True,
                   stdout=subprocess.DEVNULL)
    return str(out / "files")


def installer_copy(prefix, bin_dir, data=None):
    """The installer as a download: one file in a folder of its own. Put in place by a rename,
    so that an installer already running from that path keeps its own file: written over in
    place, the file it has mapped would be emptied and filled again under it."""
    path = r"C:\Downloads\jzsetup.exe"
    target = prefix.unix(path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    staged = target + ".part"
    if data is None:
        shutil.copy(os.path.join(bin_dir, "jzsetup.exe"), staged)
    else:
        with open(staged, "wb") as f:
            f.write(data)
    os.replace(staged, target)
    return path


def wait_login_window(ui, timeout=180000, prefix=None):
    """The login window of the client an install started. On a time-out the error names the
    windows the driver sees and its desktop and, given the prefix, the desktop of the prefix's
    keeper and, for each process running from the install folder, the desktop its windows are on
    and which windows it has there (a client without a window tells apart from one whose window
    is on another desktop)."""
    try:
        return ui.wait_window(layout=LOGIN, timeout=timeout)
    except AssertionError as e:
        where = "not asked"
        keeper = "not asked"
        if prefix:
            keeper = prefix.keeper.desktop()
            where = "; ".join(ui.whereabouts(pid) for pid in sorted(
                prefix.pids_running_from(INSTALL))) or "none"
        seen = ui.cmd("list", check=False, visible="any")
        raise AssertionError("%s; the driver's windows: %r; the driver's desktop window: %s, the "
                             "keeper's: %s; processes from %s: %s"
                             % (e, seen.get("windows"), seen.get("desktop"), keeper, INSTALL,
                                where)) from None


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
    for link, (_, name, program) in zip(prefix.links(), LINKS):
        got_target, got_dir = prefix.readback("link", link).split("\t")
        assert got_target.lower() == (install + program).lower(), name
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

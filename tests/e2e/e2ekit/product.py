"""The product in a test folder: links to the built programs and libraries, a server.ini pointing
at the local service and the per-user state, with the clients started from it."""

import json
import os

from e2ekit.runner import Client
from tandrel_service.testkit import TEST_SECRET
from winekit.constants import APP_KEYS, MACHINE_ID
from winekit.paths import windows_path
from winekit.sdk_journal import SdkJournal


def write_server_ini(folder, service=None, desc="installer test"):
    """The client's configuration file, which lives beside its program (the payload has none):
    the local service, or a closed local port when the case logs in nowhere."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "server.ini"), "w") as f:
        if service is None:
            f.write("[Domain]\r\nbaseUrl=https://127.0.0.1:1\r\nconnectDomain=127.0.0.1\r\n"
                    "connectPort=1\r\nserverType=1\r\n")
            return
        f.write("[Domain]\r\nbaseUrl=%s\r\nconnectDomain=127.0.0.1\r\nconnectPort=%d\r\n"
                "serverType=1\r\ndesc=%s\r\ncaFile=%s\r\n"
                % (service.base_url, service.rpc_port, desc, windows_path(service.ca)))


def make_app_dir(bin_dir, folder, service, leave_out=()):
    """The product's folder: links to the built programs and libraries, and a server.ini."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(bin_dir):
        if name.lower().endswith((".dll", ".exe")) and name not in leave_out:
            os.symlink(os.path.join(bin_dir, name), os.path.join(folder, name))
    if service is not None:
        write_server_ini(folder, service, "end-to-end test")
    return folder


def product_env(folder):
    """This machine's environment with what the product's programs read in a test: the service's
    secret, the machine id, and the per-user state in folder (the log and configuration folders,
    the debug file, the voice SDK layer's journal) with the voice library's application keys."""
    env = dict(os.environ)
    env.update({
        "LIVE_TEST_SECRET": TEST_SECRET, "VQCOMMON_MACHINE_ID": MACHINE_ID,
        "VQCOMMON_LOG_DIR": str(folder / "log"), "VQCOMMON_CFG_DIR": str(folder / "cfg"),
        "VQCOMMON_DEBUG_FILE": str(folder / "debug.txt"),
        "GMESDK_JOURNAL": windows_path(str(folder / "gmesdk.jsonl")),
        "GMESDK_APP_KEYS": json.dumps(APP_KEYS)})
    return env


class Product:
    """The product installed in a test folder, with its per-user state in the test's folder."""

    def __init__(self, bin_dir, wine_run, tmp_path, service, leave_out=()):
        self.bin_dir = bin_dir
        self.wine_run = wine_run
        self.tmp = tmp_path
        self.dir = make_app_dir(bin_dir, str(tmp_path / "app"), service, leave_out)
        self.cfg_dir = tmp_path / "cfg"
        self.debug = tmp_path / "debug.txt"
        self.sdk_journal = tmp_path / "gmesdk.jsonl"
        self.installer_mark = tmp_path / "installer-ran.txt"
        self.env = product_env(tmp_path)
        self.env["TANDREL_INSTALLER_MARK"] = windows_path(str(self.installer_mark))
        self.clients = []

    def start(self, args=(), runner_args=(), cwd=None):
        """Starts Tandrel.exe; cwd is its working folder (the test's own by default)."""
        c = Client(self.wine_run, self.bin_dir, self.dir, self.env, args, runner_args, cwd=cwd)
        self.clients.append(c)
        return c

    def config(self):
        """The configuration store as key -> value."""
        path = self.cfg_dir / "config.ini"
        if not path.exists():
            return {}
        out = {}
        for line in path.read_text(encoding="utf-8").splitlines():
            if "=" in line:
                k, v = line.split("=", 1)
                out[k] = v
        return out

    def write_config(self, values):
        os.makedirs(self.cfg_dir, exist_ok=True)
        (self.cfg_dir / "config.ini").write_text(
            "".join("%s=%s\n" % kv for kv in values.items()), encoding="utf-8")

    def sdk(self, *ops):
        """The voice SDK layer's calls named (all when none is)."""
        return SdkJournal(self.sdk_journal).ops(*ops)

    def debug_lines(self):
        if not self.debug.exists():
            return []
        return self.debug.read_text(encoding="utf-8", errors="replace").splitlines()

    def stop(self):
        for c in self.clients:
            c.kill()

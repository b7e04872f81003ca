"""Test side of the service: start it, talk to its admin port, wait on its journal; plus the
pytest fixtures that conftest files import (``from tandrel_service.testkit import *``).

Environment the fixtures read (ctest sets them):
  TANDREL_PB_PYTHON  folder of the generated Python schema classes
  TANDREL_BIN        the build's bin folder (Windows programs and DLLs)
  TANDREL_WINE_RUN   scripts/wine-run
"""

import json
import os
import subprocess
import sys
import time
import urllib.request

import pytest

SERVICE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEST_SECRET = "tandrel-test-secret"


class ServiceError(RuntimeError):
    pass


class Service:
    """A running service process."""

    def __init__(self, folder, secret=TEST_SECRET, certs=None, https_port=0):
        os.makedirs(folder, exist_ok=True)
        env = dict(os.environ)
        paths = [SERVICE_DIR, os.environ.get("TANDREL_PB_PYTHON", "")]
        env["PYTHONPATH"] = os.pathsep.join(p for p in paths + [env.get("PYTHONPATH", "")] if p)
        self.secret = secret
        self.proc = subprocess.Popen(
            [sys.executable, "-m", "tandrel_service", "--dir", folder, "--secret", secret]
            + (["--certs", certs] if certs else [])
            + (["--https-port", str(https_port)] if https_port else []),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, cwd=folder)
        line = self.proc.stdout.readline()
        if not line:
            self.proc.stdin.close()
            self.proc.stdout.close()
            raise ServiceError("the service did not start (exit %s)" % self.proc.wait())
        self.info = json.loads(line)
        self.https_port = self.info["https"]
        self.rpc_port = self.info["rpc"]
        self.ca = self.info["ca"]
        self._seen = 0

    @property
    def base_url(self):
        return "https://localhost:%d" % self.https_port

    @property
    def untrusted_url(self):
        return "https://localhost:%d" % self.info["https_untrusted"]

    def call(self, op, **args):
        args["op"] = op
        req = urllib.request.Request("http://127.0.0.1:%d/" % self.info["admin"],
                                     data=json.dumps(args).encode(), method="POST")
        with urllib.request.urlopen(req, timeout=10) as reply:
            answer = json.loads(reply.read())
        if not answer["ok"]:
            raise ServiceError(answer["error"])
        return answer["result"]

    # ---- journal ----

    def journal(self, since=0):
        return self.call("journal", since=since)

    def mark(self):
        """Entries before the mark are left out of later find/wait calls."""
        self._seen = len(self.journal())
        return self._seen

    def find(self, src=None, ev=None, **fields):
        out = []
        for e in self.journal(self._seen):
            if src and e["src"] != src or ev and e["ev"] != ev:
                continue
            if all(e.get(k) == v for k, v in fields.items()):
                out.append(e)
        return out

    def wait(self, src=None, ev=None, count=1, timeout=15, **fields):
        deadline = time.monotonic() + timeout
        while True:
            found = self.find(src, ev, **fields)
            if len(found) >= count:
                return found
            if time.monotonic() > deadline:
                raise AssertionError("journal: no %s/%s %r within %ss (have %d)"
                                     % (src, ev, fields, timeout, len(found)))
            time.sleep(0.05)

    def stop(self):
        # Closing its stdin ends the service.
        self.proc.stdin.close()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()


def update_port():
    """The port of the update host built into the client (TANDREL_UPDATE_HOST)."""
    host = os.environ.get("TANDREL_UPDATE_HOST", "localhost:47613")
    return int(host.rsplit(":", 1)[1])


def update_host_service(folder, cert_dir, wait):
    """The service whose HTTPS port is the update host's built-in one. Only one service can
    hold that port: while another run holds it, tries again each second for up to wait
    seconds."""
    deadline = time.monotonic() + wait
    while True:
        try:
            return Service(folder, certs=cert_dir, https_port=update_port())
        except ServiceError:
            if time.monotonic() > deadline:
                raise
            time.sleep(1)


@pytest.fixture(scope="session")
def cert_dir(tmp_path_factory):
    """One set of test certificates for the whole run (making them takes a while)."""
    return str(tmp_path_factory.mktemp("certs"))


@pytest.fixture
def service(tmp_path, cert_dir):
    svc = Service(str(tmp_path / "service"), certs=cert_dir)
    try:
        yield svc
    finally:
        svc.stop()


@pytest.fixture(scope="session")
def bin_dir():
    path = os.environ.get("TANDREL_BIN")
    if not path or not os.path.isdir(path):
        pytest.fail("TANDREL_BIN does not name the build's bin folder")
    return path


@pytest.fixture(scope="session")
def wine_run():
    path = os.environ.get("TANDREL_WINE_RUN")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("TANDREL_WINE_RUN does not name scripts/wine-run")
    return path

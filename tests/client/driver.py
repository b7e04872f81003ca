"""The core driver (core_driver.exe under Wine) as the scenario tests see it."""

import json
import os
import subprocess
import threading
import time


def wine_prefix():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return os.environ.get("WINEPREFIX", os.path.join(root, "build", "wineprefix"))


def unix_path(win_path):
    """A Windows path of the test prefix as a path on this machine."""
    drive, rest = win_path[:2].upper(), win_path[3:].replace("\\", "/")
    if drive == "Z:":
        return "/" + rest
    return os.path.join(wine_prefix(), "drive_" + drive[0].lower(), rest)


def windows_path(path):
    """How a Windows program of the prefix names a file of this machine (drive Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Driver:
    def __init__(self, wine_run, exe, env=None, args=(), cwd=None):
        full_env = dict(os.environ)
        full_env.update(env or {})
        # A Windows program can die in Wine's own start-up, before any of its code runs, when the
        # prefix's server is loaded by the rest of the suite; such a start (no output at all,
        # not even "ready") is made once more. Anything after "ready" counts as it comes.
        for attempt in (1, 2):
            self._start([wine_run, exe, *args], full_env, cwd)
            try:
                self.wait("ready", timeout=60)
                return
            except AssertionError:
                if attempt == 2 or len(self.events) != 1 or self.events[0]["ev"] != "<exit>":
                    raise
                print("driver: %s ended with code %s before its first line; starting it again"
                      % (exe, self.proc.wait()))

    def _start(self, command, env, cwd):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env, cwd=cwd)
        self.events = []
        self._cond = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            try:
                event = json.loads(raw)
            except ValueError:
                continue
            with self._cond:
                self.events.append(event)
                self._cond.notify_all()
        with self._cond:
            self.events.append({"ev": "<exit>"})
            self._cond.notify_all()

    def send(self, line, wait=True, timeout=30):
        """Sends one command; by default waits until the driver has run it."""
        mark = len(self.events)
        self.proc.stdin.write((line + "\n").encode("utf-8"))
        self.proc.stdin.flush()
        if wait:
            verb = line.split(" ", 1)[0]
            return self.wait("done", timeout=timeout, since=mark, cmd=verb)
        return None

    def find(self, ev, since=0, **fields):
        with self._cond:
            return [e for e in self.events[since:]
                    if e["ev"] == ev and all(e.get(k) == v for k, v in fields.items())]

    def wait(self, ev, timeout=20, since=0, count=1, **fields):
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                found = [e for e in self.events[since:]
                         if e["ev"] == ev and all(e.get(k) == v for k, v in fields.items())]
                if len(found) >= count:
                    return found[count - 1]
                if self.events and self.events[-1]["ev"] == "<exit>":
                    raise AssertionError("driver ended before %s %r" % (ev, fields))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("driver: no %s %r within %ss; last events: %r"
                                         % (ev, fields, timeout, self.events[-8:]))
                self._cond.wait(left)

    def mark(self):
        with self._cond:
            return len(self.events)

    def login_states(self, since=0):
        return [e["value"] for e in self.find("PLATFORM_LOGIN_STATE", since)]

    def state(self):
        mark = self.mark()
        self.send("state")
        return self.wait("state", since=mark)

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"quit\n")
                self.proc.stdin.close()
            except OSError:
                pass
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

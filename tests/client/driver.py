"""The core driver (core_driver.exe under Wine) as the scenario tests see it."""

import json
import os
import subprocess
import threading
import time

from winekit.process import end, exit_code
from winekit.startup import start_once_more_after_wine_startup_death


class Driver:
    def __init__(self, wine_run, exe, env=None, args=(), cwd=None):
        full_env = dict(os.environ)
        full_env.update(env or {})
        # A driver dead in Wine's start-up is started once more (winekit.startup); anything
        # after its first line counts as it comes.
        failure = start_once_more_after_wine_startup_death(
            lambda: self._start([wine_run, exe, *args], full_env, cwd), os.path.basename(exe))
        if failure is not None:
            raise failure

    def _start(self, command, env, cwd):
        """Starts the driver and waits for its "ready"; the failure to get there (None when it
        came), whether the driver wrote anything and its exit code once it has ended."""
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env, cwd=cwd)
        self.events = []
        self.wrote = False
        self._cond = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            self.wait("ready", timeout=60)
            return None, True, None
        except AssertionError as e:
            ended = self.events[-1:] == [{"ev": "<exit>"}]
            return e, self.wrote, (lambda: exit_code(self.proc)) if ended else None

    def _read(self):
        for raw in self.proc.stdout:
            self.wrote = True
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
        end(self.proc, "quit", 20)

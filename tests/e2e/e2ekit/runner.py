"""A Windows program run through the exit-code runner (exitcode.exe), which reports the
program's whole exit code."""

import os
import queue
import subprocess
import threading
import time

from winekit.paths import windows_path
from winekit.process import end, exit_code
from winekit.startup import start_once_more_after_wine_startup_death


class Client:
    """One Tandrel.exe run (or another program's: program=, a Windows path) through
    exitcode.exe. The runner writes "pid N" as soon as the program has started; its first answer
    is the start's (a runner dead in Wine's start-up is started once more, see winekit.startup)."""

    def __init__(self, wine_run, bin_dir, app_dir, env, args=(), runner_args=(), program=None,
                 cwd=None):
        if program is None:
            program = windows_path(os.path.join(app_dir, "Tandrel.exe"))
        command = ([wine_run, os.path.join(bin_dir, "exitcode.exe")] + list(runner_args)
                   + [program] + list(args))
        first = start_once_more_after_wine_startup_death(
            lambda: self._start(command, env, cwd), "exitcode.exe")
        if not first.startswith("pid "):
            raise AssertionError("the client did not start: %r" % first)
        self.pid = int(first.split()[1])
        self.code = None

    def _start(self, command, env, cwd):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env, cwd=cwd)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        first = self._line(60)
        return first, bool(first), lambda: exit_code(self.proc)

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("utf-8", "replace").strip())
        self.lines.put("")

    def _line(self, timeout):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the client is still running after %ss" % timeout)

    def wait(self, timeout=60):
        """The client's exit code (signed)."""
        if self.code is None:
            # A program's own output (the GUI framework's debug lines) shares the runner's
            # stream: only the runner's "exit" line counts.
            deadline = time.time() + timeout
            line = self._line(timeout)
            while line and not line.startswith("exit "):
                line = self._line(max(0.1, deadline - time.time()))
            if not line.startswith("exit "):
                raise AssertionError("unexpected runner line %r" % line)
            self.code = int(line.split()[1])
        return self.code

    def running(self):
        while self.code is None and not self.lines.empty():
            line = self.lines.get_nowait()
            if line.startswith("exit "):
                self.code = int(line.split()[1])
            elif not line:
                return False
        return self.code is None and self.proc.poll() is None

    def kill(self):
        """Ends the program through the runner, which terminates it."""
        end(self.proc, "kill", 30)

"""uidriver.exe under Wine as Python tests see it: one long-running driver, one JSON answer per
command.

    ui = UiDriver(wine_run, bin_dir)
    ui.wait_window(layout="XML_LoginWnd")
    ui.type("XML_LoginWnd", "ctrlEditId", "10001")
    ui.click("XML_LoginWnd", "ctrlBtnLogin")
    ui.wait_control("XML_LoginWnd", "textLoginTips", text="ID 或密码错误！")
    ui.stop()

Windows are picked by layout name (the toolkit's "soui.layout"); pass more selectors (pid=,
title=, class=) as keyword arguments. A failed command raises UiError unless check=False.

Framework windows (the installer's and the uninstaller's) have no child controls: they are read
and driven through their accessible tree, the way assistive tools do. Their window is picked by
root= (the accessible name of the window's root widget) or the selectors above, their elements by
accessible name:

    ui.acc_wait("nextBtn", root="SetupMainWindow", enabled=True)
    ui.acc_do("nextBtn", root="SetupMainWindow")
    ui.acc_set("pathEdit", "C:\\Apps\\Tandrel", root="SetupMainWindow")
    ui.acc_get("progress", root="UninstMainWindow")["value"]   # "45"

An element is a dict: name, role, roleText, state, value, location [x, y, w, h],
defaultAction, childCount, enabled, focused, focusable, and checked for check boxes.
"""

import json
import os
import subprocess
import threading

from winekit.process import end, exit_code
from winekit.startup import start_once_more_after_wine_startup_death


class UiError(AssertionError):
    pass


class UiDriverEnded(UiError):
    """The driver ended before it answered."""


def _quote(value):
    text = str(value)
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


class UiDriver:
    def __init__(self, wine_run, bin_dir, env=None):
        full_env = dict(os.environ)
        full_env.update(env or {})
        self._lock = threading.Lock()
        # A driver dead in Wine's start-up is started once more (winekit.startup); its first
        # answer is to a command that does nothing, and every answer counts as it comes.
        failure = start_once_more_after_wine_startup_death(
            lambda: self._start([wine_run, os.path.join(bin_dir, "uidriver.exe")], full_env),
            "uidriver.exe")
        if failure is not None:
            raise failure

    def _start(self, command, env):
        """Starts the driver and asks it a first command; the failure to answer (None when it
        answered), whether it wrote anything and its exit code."""
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env)
        try:
            self.cmd("sleep", ms=0)
            return None, True, None
        except (UiError, OSError) as e:
            # A pipe closed before the command was written: the driver ended unheard.
            silent = isinstance(e, (UiDriverEnded, OSError))
            return e, not silent, lambda: exit_code(self.proc)

    def cmd(self, verb, check=True, **args):
        """Runs one command and returns its answer (a dict)."""
        line = verb + "".join(" %s=%s" % (k, _quote(v)) for k, v in args.items() if v is not None)
        with self._lock:
            self.proc.stdin.write((line + "\n").encode("utf-8"))
            self.proc.stdin.flush()
            raw = self.proc.stdout.readline()
        if not raw:
            raise UiDriverEnded("uidriver ended during: " + line)
        answer = json.loads(raw)
        if check and not answer.get("ok"):
            raise UiError("%s -> %s" % (line, answer.get("error")))
        return answer

    # ---- windows ----
    def windows(self, **sel):
        return self.cmd("list", **sel)["windows"]

    def wait_window(self, timeout=10000, **sel):
        return self.cmd("wait-window", timeout=timeout, **sel)["window"]

    def wait_gone(self, timeout=10000, **sel):
        return self.cmd("wait-gone", timeout=timeout, **sel)

    def close(self, layout, **sel):
        return self.cmd("close", layout=layout, **sel)

    def post(self, layout, msg, wparam=0, lparam=0, **sel):
        return self.cmd("post", layout=layout, msg=msg, wparam=wparam, lparam=lparam, **sel)

    # ---- controls ----
    def controls(self, layout, **sel):
        return {c["name"]: c for c in self.cmd("controls", layout=layout, **sel)["controls"]}

    def control(self, layout, name, **sel):
        return self.cmd("get", layout=layout, name=name, **sel)["control"]

    def text(self, layout, name, **sel):
        return self.control(layout, name, **sel).get("text", "")

    def wait_control(self, layout, name, timeout=10000, **cond):
        """Waits until the control matches: text=, visible=, enabled=, skin=, checked=."""
        for k in ("visible", "enabled", "checked"):
            if isinstance(cond.get(k), bool):
                cond[k] = "1" if cond[k] else "0"
        return self.cmd("wait-control", layout=layout, name=name, timeout=timeout,
                        **cond)["control"]

    def settext(self, layout, name, text, **sel):
        return self.cmd("settext", layout=layout, name=name, text=text, **sel)

    def type(self, layout, name, text, **sel):
        return self.cmd("type", layout=layout, name=name, text=text, **sel)

    def click(self, layout, name, **sel):
        return self.cmd("click", layout=layout, name=name, **sel)

    def select(self, layout, name, index, **sel):
        return self.cmd("select", layout=layout, name=name, index=index, **sel)

    def slide(self, layout, name, value, **sel):
        return self.cmd("slide", layout=layout, name=name, value=value, **sel)

    # ---- accessible tree (framework windows) ----
    @staticmethod
    def _flags(cond):
        for k in ("enabled", "focused", "checked"):
            if isinstance(cond.get(k), bool):
                cond[k] = "1" if cond[k] else "0"
        return cond

    def acc_tree(self, depth=None, **win):
        """The window's accessible tree: the root element with nested "children" lists."""
        return self.cmd("acc-tree", depth=depth, **win)["tree"]

    def acc_get(self, name, index=None, **win):
        """The index-th (0-based, depth first) element with that accessible name."""
        return self.cmd("acc-get", name=name, index=index, **win)["element"]

    def acc_wait(self, name, timeout=10000, index=None, value=None, enabled=None, focused=None,
                 checked=None, **win):
        """Waits until the element exists and matches value=, enabled=, focused=, checked=."""
        cond = self._flags(dict(value=value, enabled=enabled, focused=focused, checked=checked))
        return self.cmd("acc-wait", name=name, timeout=timeout, index=index, **cond,
                        **win)["element"]

    def acc_wait_gone(self, name, timeout=10000, **win):
        """Waits until no element has that name (hidden widgets are not in the tree)."""
        return self.cmd("acc-wait-gone", name=name, timeout=timeout, **win)

    def acc_do(self, name, index=None, wait=None, **win):
        """Runs the element's default action (a button is clicked, a check box toggled).
        Returns True when the action has returned, False when it still runs after wait= ms."""
        return not self.cmd("acc-do", name=name, index=index, wait=wait, **win)["pending"]

    def acc_set(self, name, value, index=None, **win):
        """Sets the element's value (an edit's text); returns the element afterwards."""
        return self.cmd("acc-set", name=name, value=value, index=index, **win)["element"]

    # ---- desktops ----
    def desktop(self):
        """The driver's own desktop window, as the answers write window handles."""
        return self.cmd("list", check=False, visible="any").get("desktop")

    def whereabouts(self, pid):
        """Where a process's windows are, in words for a failure's message: for each desktop its
        threads are on, the desktop's name (none once Wine has closed it, so that no program
        started since can be on it), its desktop window, whether it is this driver's, and the
        process's top-level windows there; or why the driver cannot tell."""
        answer = self.cmd("desktops", check=False, pid=pid)
        if not answer.get("ok"):
            return "process %s: %s" % (pid, answer.get("error"))
        if not answer["desktops"]:
            return "process %s: on no desktop" % pid
        parts = []
        for d in answer["desktops"]:
            name = "desktop %r" % d["name"] if d["name"] else "a desktop Wine has closed"
            whose = {True: "the driver's", False: "not the driver's",
                     None: "whether the driver's unknown"}[d["mine"]]
            windows = ", ".join("%s %s%s" % (w.get("layout") or w["class"], w["hwnd"],
                                             "" if w["visible"] else " (hidden)")
                                for w in d["windows"]) or "no window"
            parts.append("process %s: %s (desktop window %s, %s): %s"
                         % (pid, name, d["desktop"] or "unknown", whose, windows))
        return "; ".join(parts)

    # ---- message boxes ----
    def msgbox(self, pid=None, timeout=10000):
        return self.cmd("msgbox", pid=pid, timeout=timeout)["msgbox"]

    def answer(self, button, pid=None, timeout=10000):
        return self.cmd("answer", button=button, pid=pid, timeout=timeout)

    def stop(self):
        end(self.proc, "quit", 20)

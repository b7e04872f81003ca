// uidriver: drives the client's windows from outside, for end-to-end tests.
//
//   uidriver.exe VERB key=value ...     one command
//   uidriver.exe                        commands from stdin, one per line
//
// Every command answers one JSON line on stdout: {"ok":true,...} or {"ok":false,"error":...}.
// Windows are chosen by layout=, title=, class=, hwnd= and pid= (visible ones unless
// visible=any); controls by name= (the layout name the toolkit puts on each control).
//
//   list                                  top-level windows and the desktop window
//   wait-window <window> [timeout=ms]     waits until it exists
//   wait-gone <window> [timeout=ms]       waits until it is gone or hidden
//   controls <window>                     named controls and their state
//   get <window> name=N                   one control
//   wait-control <window> name=N [text=] [visible=0|1] [enabled=0|1] [skin=] [timeout=]
//   settext <window> name=N text=T        replaces the text
//   type <window> name=N text=T           focuses and types character by character
//   click <window> name=N                 clicks a button or check box (does not wait for it)
//   select <window> name=N index=I        picks a combo box item as a user would
//   slide <window> name=N value=V         moves a slider as a user would
//   post <window> msg=M [wparam=] [lparam=]
//   close <window>                        posts WM_CLOSE
//   msgbox [pid=] [timeout=ms]            waits for a message box: title, text, buttons
//   answer [pid=] button=TEXT|ID [timeout=ms]  presses a message box button
//   sleep ms=N
//   acc-*                                 the accessible tree of a window (accessible.h)
//   key, click-at                         posted keys and clicks (input.h)
//   hold-process, wait-exit               exit codes of others' processes (process_exit.h)
//   desktops pid=N                        the desktops of a process's windows (desktop.h)
//
// The driver keeps its desktop open for as long as it runs (desktop.h).
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "accessible.h"
#include "answer.h"
#include "args.h"
#include "desktop.h"
#include "input.h"
#include "inspect.h"
#include "process_exit.h"

using nlohmann::json;

namespace {

// Polls until probe returns a non-null json or the time-out passes.
template <class F>
json WaitFor(const Command& c, long long defMs, F probe, const std::string& what) {
  long long timeout = c.num("timeout", defMs);
  ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout < 0 ? 0 : timeout);
  for (;;) {
    json j = probe();
    if (!j.is_null()) return j;
    if (GetTickCount64() >= end) return Fail("timeout waiting for " + what);
    Sleep(50);
  }
}

HWND OneWindow(const Command& c, std::string* error) {
  WindowFilter f = FilterFrom(c);
  if (!f.any()) {
    *error = "no window given (layout=, title=, class=, hwnd= or pid=)";
    return nullptr;
  }
  std::vector<HWND> w = FindTopWindows(f);
  if (w.empty()) {
    *error = "window not found";
    return nullptr;
  }
  return w.front();
}

HWND OneControl(const Command& c, HWND* host, std::string* error) {
  *host = OneWindow(c, error);
  if (!*host) return nullptr;
  if (!c.has("name")) {
    *error = "no name= given";
    return nullptr;
  }
  HWND ctrl = FindControl(*host, Wide(c.get("name")));
  if (!ctrl) *error = "control not found: " + c.get("name");
  return ctrl;
}

bool Matches(const json& ctrl, const Command& c) {
  if (c.has("text") && ctrl.value("text", std::string()) != c.get("text")) return false;
  if (c.has("visible") && ctrl["visible"].get<bool>() != (c.get("visible") == "1")) return false;
  if (c.has("enabled") && ctrl["enabled"].get<bool>() != (c.get("enabled") == "1")) return false;
  if (c.has("skin") && ctrl["skin"].get<std::string>() != c.get("skin")) return false;
  if (c.has("checked") && ctrl.value("checked", false) != (c.get("checked") == "1")) return false;
  return true;
}

json Run(const Command& c) {
  std::string err;
  const std::string& v = c.verb;
  json acc;
  if (RunAccessible(c, &acc)) return acc;
  if (RunInput(c, &acc)) return acc;
  if (RunProcessCommand(c, &acc)) return acc;
  if (RunDesktopCommand(c, &acc)) return acc;
  if (v == "list") {
    WindowFilter f = FilterFrom(c);
    json list = json::array();
    for (HWND h : FindTopWindows(f)) list.push_back(DescribeWindow(h));
    // The desktop window tells drivers on two desktops of one name apart: Wine gives a new
    // desktop to programs that open the name after the old desktop was closed.
    return {{"ok", true}, {"windows", list}, {"desktop", Hex(GetDesktopWindow())}};
  }
  if (v == "wait-window") {
    return WaitFor(c, 10000, [&]() -> json {
      std::string e;
      HWND h = OneWindow(c, &e);
      if (!h) return nullptr;
      return {{"ok", true}, {"window", DescribeWindow(h)}};
    }, "window");
  }
  if (v == "wait-gone") {
    return WaitFor(c, 10000, [&]() -> json {
      if (!FindTopWindows(FilterFrom(c)).empty()) return nullptr;
      return {{"ok", true}};
    }, "window to go");
  }
  if (v == "controls") {
    HWND h = OneWindow(c, &err);
    if (!h) return Fail(err);
    json list = json::array();
    for (HWND ctrl : NamedControls(h)) list.push_back(DescribeControl(ctrl));
    return {{"ok", true}, {"window", DescribeWindow(h)}, {"controls", list}};
  }
  if (v == "get") {
    HWND host;
    HWND ctrl = OneControl(c, &host, &err);
    if (!ctrl) return Fail(err);
    return {{"ok", true}, {"control", DescribeControl(ctrl)}};
  }
  if (v == "wait-control") {
    return WaitFor(c, 10000, [&]() -> json {
      HWND host;
      std::string e;
      HWND ctrl = OneControl(c, &host, &e);
      if (!ctrl) return nullptr;
      json d = DescribeControl(ctrl);
      if (!Matches(d, c)) return nullptr;
      return {{"ok", true}, {"control", d}};
    }, "control state");
  }
  if (v == "settext" || v == "type") {
    HWND host;
    HWND ctrl = OneControl(c, &host, &err);
    if (!ctrl) return Fail(err);
    std::wstring text = Wide(c.get("text"));
    if (v == "settext") {
      DWORD_PTR r;
      SendMessageTimeoutW(ctrl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                          SMTO_ABORTIFHUNG, 3000, &r);
    } else {
      // Focus it as a user would (through the owning thread's input state), then type: the
      // edit box sees real characters.
      DWORD me = GetCurrentThreadId(), them = GetWindowThreadProcessId(ctrl, nullptr);
      if (AttachThreadInput(me, them, TRUE)) {
        SetFocus(ctrl);
        AttachThreadInput(me, them, FALSE);
      }
      DWORD_PTR r;
      SendMessageTimeoutW(ctrl, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, 3000, &r);
      for (wchar_t ch : text)
        SendMessageTimeoutW(ctrl, WM_CHAR, ch, 1, SMTO_ABORTIFHUNG, 3000, &r);
    }
    return {{"ok", true}, {"control", DescribeControl(ctrl)}};
  }
  if (v == "click") {
    HWND host;
    HWND ctrl = OneControl(c, &host, &err);
    if (!ctrl) return Fail(err);
    if (!IsWindowEnabled(ctrl)) return Fail("control is disabled");
    // Posted: a click that opens a modal window must not hold the driver.
    PostMessageW(ctrl, BM_CLICK, 0, 0);
    return {{"ok", true}};
  }
  if (v == "select") {
    HWND host;
    HWND ctrl = OneControl(c, &host, &err);
    if (!ctrl) return Fail(err);
    long long index = c.num("index", -1);
    DWORD_PTR r = 0;
    SendMessageTimeoutW(ctrl, CB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG,
                        3000, &r);
    if (static_cast<LRESULT>(r) != index) return Fail("no such item");
    PostMessageW(GetParent(ctrl), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(ctrl) & 0xFFFF, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(ctrl));
    return {{"ok", true}};
  }
  if (v == "slide") {
    HWND host;
    HWND ctrl = OneControl(c, &host, &err);
    if (!ctrl) return Fail(err);
    long long value = c.num("value", 0);
    DWORD_PTR r;
    SendMessageTimeoutW(ctrl, TBM_SETPOS, TRUE, static_cast<LPARAM>(value), SMTO_ABORTIFHUNG,
                        3000, &r);
    PostMessageW(GetParent(ctrl), WM_HSCROLL,
                 MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(value)),
                 reinterpret_cast<LPARAM>(ctrl));
    PostMessageW(GetParent(ctrl), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                 reinterpret_cast<LPARAM>(ctrl));
    return {{"ok", true}};
  }
  if (v == "post" || v == "close") {
    HWND h = OneWindow(c, &err);
    if (!h) return Fail(err);
    UINT msg = v == "close" ? WM_CLOSE : static_cast<UINT>(c.num("msg", 0));
    PostMessageW(h, msg, static_cast<WPARAM>(c.num("wparam", 0)),
                 static_cast<LPARAM>(c.num("lparam", 0)));
    return {{"ok", true}};
  }
  if (v == "msgbox") {
    DWORD pid = static_cast<DWORD>(c.num("pid", 0));
    return WaitFor(c, 10000, [&]() -> json {
      HWND box = FindMessageBox(pid);
      if (!box) return nullptr;
      return {{"ok", true}, {"msgbox", DescribeMessageBox(box)}};
    }, "message box");
  }
  if (v == "answer") {
    DWORD pid = static_cast<DWORD>(c.num("pid", 0));
    std::string want = c.get("button");
    return WaitFor(c, 10000, [&]() -> json {
      HWND box = FindMessageBox(pid);
      if (!box) return nullptr;
      json d = DescribeMessageBox(box);
      for (auto& b : d["buttons"]) {
        if (b["text"].get<std::string>() == want || std::to_string(b["id"].get<int>()) == want) {
          int id = b["id"];
          PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
          return {{"ok", true}, {"msgbox", d}, {"pressed", id}};
        }
      }
      return Fail("no such button: " + want);
    }, "message box");
  }
  if (v == "sleep") {
    Sleep(static_cast<DWORD>(c.num("ms", 0)));
    return {{"ok", true}};
  }
  return Fail("unknown command: " + v);
}

void Answer(const json& j) {
  std::string line = j.dump(-1, ' ', false, json::error_handler_t::replace);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string ArgvToLine(int argc, wchar_t** argv) {
  std::string line;
  for (int i = 1; i < argc; i++) {
    std::string a = Utf8(argv[i]);
    size_t eq = a.find('=');
    if (i > 1) line += ' ';
    if (eq == std::string::npos) {
      line += a;
      continue;
    }
    line += a.substr(0, eq + 1) + '"';
    for (char ch : a.substr(eq + 1)) {
      if (ch == '"' || ch == '\\') line += '\\';
      line += ch;
    }
    line += '"';
  }
  return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HoldDesktop();
  int failures = 0;
  auto runLine = [&](const std::string& line) {
    Command c;
    std::string err;
    json j = ParseCommand(line, &c, &err) ? Run(c) : Fail(err);
    if (!j.value("ok", false)) failures++;
    Answer(j);
  };
  if (argc > 1) {
    runLine(ArgvToLine(argc, argv));
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line == "quit") break;
      runLine(line);
    }
  }
  return failures == 0 ? 0 : 1;
}

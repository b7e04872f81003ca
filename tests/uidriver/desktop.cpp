#include "desktop.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "answer.h"
#include "inspect.h"

using nlohmann::json;

namespace {

DWORD WINAPI Parked(void*) {
  Sleep(INFINITE);
  return 0;
}

std::string NameOf(HDESK desk) {
  wchar_t name[256] = {};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(desk, UOI_NAME, name, sizeof name - sizeof(wchar_t), &needed))
    return std::string();
  return Utf8(name);
}

struct Owned {
  DWORD pid;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectOwned(HWND h, LPARAM lp) {
  auto* o = reinterpret_cast<Owned*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == o->pid) o->windows.push_back(h);
  return TRUE;
}

// The desktop handles (in this process) of the threads of pid, one per desktop.
std::vector<HDESK> DesktopsOf(DWORD pid, HANDLE process, std::string* error) {
  std::vector<HDESK> out;
  std::vector<HANDLE> seen;  // the handle values in the other process, one per desktop
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) {
    *error = "cannot list threads: " + std::to_string(GetLastError());
    return out;
  }
  THREADENTRY32 te = {};
  te.dwSize = sizeof te;
  for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te)) {
    if (te.th32OwnerProcessID != pid) continue;
    // Under Wine the answer is the handle as the thread's own process holds it; a copy of it is
    // this driver's way to the same desktop, named or not.
    HANDLE theirs = GetThreadDesktop(te.th32ThreadID);
    if (!theirs) continue;
    bool known = false;
    for (HANDLE s : seen) known = known || s == theirs;
    if (known) continue;
    seen.push_back(theirs);
    HANDLE mine = nullptr;
    if (DuplicateHandle(process, theirs, GetCurrentProcess(), &mine, 0, FALSE,
                        DUPLICATE_SAME_ACCESS))
      out.push_back(static_cast<HDESK>(mine));
  }
  CloseHandle(snap);
  return out;
}

json DescribeDesktops(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return Fail("cannot open process " + std::to_string(pid) + ": " +
                            std::to_string(GetLastError()));
  std::string error;
  std::vector<HDESK> desks = DesktopsOf(pid, process, &error);
  CloseHandle(process);
  if (!error.empty()) return Fail(error);

  const HWND myDesktopWindow = GetDesktopWindow();
  const std::string myName = NameOf(GetThreadDesktop(GetCurrentThreadId()));
  json list = json::array();
  for (HDESK desk : desks) {
    Owned owned{pid, {}};
    EnumDesktopWindows(desk, CollectOwned, reinterpret_cast<LPARAM>(&owned));
    json windows = json::array();
    for (HWND h : owned.windows) {
      json w = DescribeWindow(h);
      // IsWindowVisible follows the parents up to the caller's own desktop window, so a window
      // on another desktop would always read as hidden; a top-level window's own style tells.
      w["visible"] = (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0;
      windows.push_back(w);
    }
    const std::string name = NameOf(desk);
    // A top-level window's parent is its desktop's window; without a window the name tells, as
    // long as the desktop has one: a closed desktop has lost it.
    HWND desktopWindow = owned.windows.empty() ? nullptr : GetAncestor(owned.windows[0], GA_PARENT);
    json entry = {{"name", name}, {"windows", windows}};
    entry["desktop"] = desktopWindow ? json(Hex(desktopWindow)) : json(nullptr);
    if (desktopWindow)
      entry["mine"] = desktopWindow == myDesktopWindow;
    else if (!name.empty() && !myName.empty())
      entry["mine"] = name == myName;
    else
      entry["mine"] = nullptr;
    list.push_back(entry);
    CloseDesktop(desk);
  }
  return {{"ok", true}, {"pid", pid}, {"desktops", list}};
}

}  // namespace

// Wine closes a desktop one second after it counts no thread on it but those of the program that
// owns its desktop window (the desktop's explorer). It takes a thread that ends off the count
// before it takes it off the owner's, so whenever one of the owner's threads ends (as its
// clipboard thread does at start-up under the null graphics driver), a desktop with a single
// other thread on it is counted empty and closed under that thread: the next program to start
// opens a new desktop of the same name and never sees the windows of the old one. A second
// thread of the driver's own, parked for its life, keeps that count above one. Every thread of a
// process on a desktop is on the count, whatever it does.
void HoldDesktop() {
  HANDLE t = CreateThread(nullptr, 0, Parked, nullptr, 0, nullptr);
  if (t) CloseHandle(t);
}

bool RunDesktopCommand(const Command& c, json* answer) {
  if (c.verb != "desktops") return false;
  const DWORD pid = static_cast<DWORD>(c.num("pid", 0));
  *answer = pid ? DescribeDesktops(pid) : Fail("no pid= given");
  return true;
}

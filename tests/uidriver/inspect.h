// Reading the windows of other processes: top-level windows, the toolkit's named controls and
// message boxes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "args.h"

// Which top-level windows a command means: layout=, title=, class=, hwnd=, pid=; visible=any
// also takes hidden windows.
struct WindowFilter {
  std::wstring layout, title, cls;
  HWND hwnd = nullptr;
  DWORD pid = 0;
  bool visibleOnly = true;
  bool any() const { return !layout.empty() || !title.empty() || !cls.empty() || hwnd || pid; }
};

WindowFilter FilterFrom(const Command& c);
std::vector<HWND> FindTopWindows(const WindowFilter& f);
// A window handle as the answers write it: "0x" and lower-case hexadecimal.
std::string Hex(HWND h);

nlohmann::json DescribeWindow(HWND h);

// The toolkit's child control of host named name (window property "soui.name").
HWND FindControl(HWND host, const std::wstring& name);
std::vector<HWND> NamedControls(HWND host);
nlohmann::json DescribeControl(HWND ctrl);

std::wstring WindowText(HWND h);
std::wstring ClassOf(HWND h);
std::wstring AtomProp(HWND h, const wchar_t* prop);

// A visible standard dialog (message box) of the process pid (0: any).
HWND FindMessageBox(DWORD pid);
nlohmann::json DescribeMessageBox(HWND box);

/*
 * Moves a window, keeping its size, so its middle meets the middle of a target rectangle, then
 * clamps it inside a bounding area. Top-level windows aim at their owner or the given window, or
 * at the monitor work area if that target is missing, hidden or minimised; child windows work in
 * their parent's client coordinates.
 */
#include "winbase/window.h"

namespace winbase {

bool centerWindow(HWND hwnd, HWND hwndCenter) {
  if (!hwnd || !IsWindow(hwnd)) return false;
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  if (!hwndCenter)
    hwndCenter = (style & WS_CHILD) ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER);

  RECT dlg;
  GetWindowRect(hwnd, &dlg);
  RECT area, center;
  if (!(style & WS_CHILD)) {
    // A hidden or minimised window is no place to centre on.
    if (hwndCenter && (!IsWindowVisible(hwndCenter) || IsIconic(hwndCenter))) hwndCenter = nullptr;
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    HMONITOR monitor =
        MonitorFromWindow(hwndCenter ? hwndCenter : hwnd, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoW(monitor, &mi))
      area = mi.rcWork;
    else
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    if (hwndCenter)
      GetWindowRect(hwndCenter, &center);
    else
      center = area;
  } else {
    HWND parent = GetParent(hwnd);
    if (!parent) return false;
    GetClientRect(parent, &area);
    if (hwndCenter && hwndCenter != parent) {
      GetClientRect(hwndCenter, &center);
      MapWindowPoints(hwndCenter, parent, reinterpret_cast<POINT*>(&center), 2);
    } else {
      center = area;
    }
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&dlg), 2);
  }

  const int w = dlg.right - dlg.left, h = dlg.bottom - dlg.top;
  // Example: a centre rect spanning 100..500 and a width of 200 give left = 300 - 100 = 200.
  int left = (center.left + center.right) / 2 - w / 2;
  int top = (center.top + center.bottom) / 2 - h / 2;
  // The far-edge clamp runs first, so a window larger than the area ends up flush with the area's
  // left or top edge.
  if (left + w > area.right) left = area.right - w;
  if (left < area.left) left = area.left;
  if (top + h > area.bottom) top = area.bottom - h;
  if (top < area.top) top = area.top;
  return SetWindowPos(hwnd, nullptr, left, top, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

}  // namespace winbase

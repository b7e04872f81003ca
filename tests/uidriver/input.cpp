/*
 * Serves key and click-at by posting messages to the first top-level window the filter finds;
 * posting returns at once, so "ok" only says the messages were queued.
 */
#include "input.h"

#include <windows.h>

#include <string>
#include <vector>

#include "answer.h"
#include "inspect.h"

using nlohmann::json;

bool RunInput(const Command& c, json* answer) {
  if (c.verb != "key" && c.verb != "click-at") return false;
  WindowFilter f = FilterFrom(c);
  if (!f.any()) {
    *answer = Fail("no window given (title=, class=, hwnd= or pid=)");
    return true;
  }
  std::vector<HWND> found = FindTopWindows(f);
  if (found.empty()) {
    *answer = Fail("window not found");
    return true;
  }
  HWND h = found.front();
  if (c.verb == "key") {
    const WPARAM vk = static_cast<WPARAM>(c.num("vk", 0));
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    // lParam holds repeat count 1 and the scan code in bits 16 to 23; key-up adds bits 30 and 31,
    // meaning the key was down and is now released.
    PostMessageW(h, WM_KEYDOWN, vk, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageW(h, WM_KEYUP, vk, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
    *answer = {{"ok", true}};
    return true;
  }
  if (!c.has("x") || !c.has("y")) {
    *answer = Fail("click-at needs x= and y=");
    return true;
  }
  POINT p = {static_cast<LONG>(c.num("x", 0)), static_cast<LONG>(c.num("y", 0))};
  // Mouse messages carry client coordinates, so the screen point is converted first and returned
  // as "client".
  ScreenToClient(h, &p);
  const LPARAM at = MAKELPARAM(p.x, p.y);
  PostMessageW(h, WM_MOUSEMOVE, 0, at);
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(h, WM_LBUTTONUP, 0, at);
  *answer = {{"ok", true}, {"client", {p.x, p.y}}};
  return true;
}

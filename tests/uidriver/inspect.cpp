/*
 * Finds top-level windows of any process by filter and reads them, the toolkit's named child
 * controls and standard message boxes into JSON. The toolkit tags controls with window properties
 * holding global atoms prefixed "soui:", which AtomProp reads and NamedControls and FindControl
 * use to walk a host's children. Messages to other processes go through Ask, so a hung window
 * costs at most kTimeout milliseconds and reads as -1.
 */
#include "inspect.h"

#include <commctrl.h>

std::string Hex(HWND h) {
  char buf[32];
  snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h)));
  return buf;
}

namespace {
constexpr UINT kTimeout = 3000;

LRESULT Ask(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR r = 0;
  // Returns -1 when the target is hung or does not answer within kTimeout ms; the readers below
  // treat a negative result as nothing.
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, kTimeout, &r)) return -1;
  return static_cast<LRESULT>(r);
}

nlohmann::json Rect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return {r.left, r.top, r.right, r.bottom};
}
}  // namespace

std::wstring WindowText(HWND h) {
  LRESULT n = Ask(h, WM_GETTEXTLENGTH, 0, 0);
  if (n <= 0) return std::wstring();
  // WM_GETTEXTLENGTH leaves out the terminator, so one more character is reserved; the resize then
  // keeps only the count WM_GETTEXT copied, or nothing when it failed.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = Ask(h, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(&s[0]));
  s.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return s;
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[256];
  int n = GetClassNameW(h, buf, 256);
  return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring AtomProp(HWND h, const wchar_t* prop) {
  // The property value itself is the atom; zero means the window has no such property.
  ATOM a = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(h, prop)));
  if (!a) return std::wstring();
  wchar_t buf[256];
  UINT n = GlobalGetAtomNameW(a, buf, 256);
  // The toolkit writes "soui:" before its texts.
  std::wstring s(buf, n);
  // An atom named "soui:main" gives "main"; a name without the prefix reads as empty, like a
  // missing property.
  return s.compare(0, 5, L"soui:") == 0 ? s.substr(5) : std::wstring();
}

WindowFilter FilterFrom(const Command& c) {
  WindowFilter f;
  f.layout = Wide(c.get("layout"));
  f.title = Wide(c.get("title"));
  f.cls = Wide(c.get("class"));
  // Read through num, so hwnd= takes the "0x..." form that Hex writes.
  f.hwnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(c.num("hwnd", 0)));
  f.pid = static_cast<DWORD>(c.num("pid", 0));
  // Only visible=any admits hidden windows; visible=0 still means visible only.
  f.visibleOnly = c.get("visible") != "any";
  return f;
}

namespace {
struct EnumCtx {
  const WindowFilter* f;
  std::vector<HWND> found;
};

// Each failed test returns TRUE to go on to the next window, so every match is collected. The
// title is tested last: it is the only test that sends a message and can wait kTimeout.
BOOL CALLBACK CollectWindow(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<EnumCtx*>(lp);
  const WindowFilter& f = *c->f;
  if (f.hwnd && h != f.hwnd) return TRUE;
  if (f.visibleOnly && !IsWindowVisible(h)) return TRUE;
  if (f.pid) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != f.pid) return TRUE;
  }
  if (!f.cls.empty() && ClassOf(h) != f.cls) return TRUE;
  if (!f.layout.empty() && AtomProp(h, L"soui.layout") != f.layout) return TRUE;
  if (!f.title.empty() && WindowText(h) != f.title) return TRUE;
  c->found.push_back(h);
  return TRUE;
}
}  // namespace

// Matches come in the order EnumWindows reports them; callers use the first.
std::vector<HWND> FindTopWindows(const WindowFilter& f) {
  EnumCtx ctx{&f, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

nlohmann::json DescribeWindow(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  nlohmann::json j = {{"hwnd", Hex(h)},
                      {"class", Utf8(ClassOf(h))},
                      {"title", Utf8(WindowText(h))},
                      {"pid", pid},
                      {"visible", IsWindowVisible(h) != 0},
                      {"enabled", IsWindowEnabled(h) != 0},
                      {"rect", Rect(h)}};
  std::wstring layout = AtomProp(h, L"soui.layout");
  if (!layout.empty()) j["layout"] = Utf8(layout);
  if (HWND owner = GetWindow(h, GW_OWNER)) j["owner"] = Hex(owner);
  return j;
}

// Only direct children count, and only whether the name property exists.
std::vector<HWND> NamedControls(HWND host) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(host, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetPropW(c, L"soui.name")) out.push_back(c);
  return out;
}

// With two children of the same name, the first in child order wins.
HWND FindControl(HWND host, const std::wstring& name) {
  for (HWND c : NamedControls(host))
    if (AtomProp(c, L"soui.name") == name) return c;
  return nullptr;
}

nlohmann::json DescribeControl(HWND c) {
  std::wstring kind = AtomProp(c, L"soui.kind");
  LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
  RECT r{};
  GetWindowRect(c, &r);
  // Converts both corners, taken as two POINTs, from screen to the parent's client coordinates.
  MapWindowPoints(nullptr, GetParent(c), reinterpret_cast<POINT*>(&r), 2);
  nlohmann::json j = {{"name", Utf8(AtomProp(c, L"soui.name"))},
                      {"kind", Utf8(kind)},
                      {"class", Utf8(ClassOf(c))},
                      {"id", GetDlgCtrlID(c)},
                      {"visible", (style & WS_VISIBLE) != 0},
                      {"enabled", IsWindowEnabled(c) != 0},
                      {"focused", false},
                      {"rect", {r.left, r.top, r.right, r.bottom}},
                      {"skin", Utf8(AtomProp(c, L"soui.skin"))}};
  UINT_PTR color = reinterpret_cast<UINT_PTR>(GetPropW(c, L"soui.color"));
  if (color) {
    // The property stores the color plus one so that zero means no color: stored 0xFF01 gives
    // 0xFF00, read as red 0, green 255, blue 0 and written "#00FF00".
    COLORREF cr = static_cast<COLORREF>(color - 1);
    char buf[16];
    snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    j["colorText"] = buf;
  }
  GUITHREADINFO gti{};
  gti.cbSize = sizeof(gti);
  // Focus is the owning thread's focus window; when that thread cannot be queried, focused stays
  // false.
  if (GetGUIThreadInfo(GetWindowThreadProcessId(c, nullptr), &gti)) j["focused"] = gti.hwndFocus == c;
  if (kind == L"combobox") {
    LRESULT count = Ask(c, CB_GETCOUNT, 0, 0);
    nlohmann::json items = nlohmann::json::array();
    for (LRESULT i = 0; i < count; i++) {
      LRESULT n = Ask(c, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      // At least one character, so &s[0] is valid even when the length query fails.
      std::wstring s(n > 0 ? static_cast<size_t>(n) + 1 : 1, L'\0');
      n = Ask(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s[0]));
      s.resize(n > 0 ? static_cast<size_t>(n) : 0);
      items.push_back(Utf8(s));
    }
    j["items"] = items;
    j["selected"] = Ask(c, CB_GETCURSEL, 0, 0);
    LRESULT sel = j["selected"];
    // selected is -1 when nothing is chosen or the query failed; text is then empty.
    j["text"] = sel >= 0 && sel < static_cast<LRESULT>(items.size()) ? items[sel] : "";
  } else if (kind == L"slider") {
    j["value"] = Ask(c, TBM_GETPOS, 0, 0);
    j["min"] = Ask(c, TBM_GETRANGEMIN, 0, 0);
    j["max"] = Ask(c, TBM_GETRANGEMAX, 0, 0);
  } else if (kind == L"check") {
    j["checked"] = Ask(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
    j["text"] = Utf8(WindowText(c));
  } else if (kind == L"gifplayer") {
    j["frame"] = reinterpret_cast<INT_PTR>(GetPropW(c, L"soui.frame"));
  } else {
    j["text"] = Utf8(WindowText(c));
  }
  if (kind == L"edit") j["password"] = (style & ES_PASSWORD) != 0;
  return j;
}

HWND FindMessageBox(DWORD pid) {
  WindowFilter f;
  f.cls = L"#32770";
  f.pid = pid;
  std::vector<HWND> boxes = FindTopWindows(f);
  // With pid 0 no process test applies, so a dialog-class window of any process qualifies; hidden
  // ones never do, as visibleOnly keeps its default.
  return boxes.empty() ? nullptr : boxes.front();
}

nlohmann::json DescribeMessageBox(HWND box) {
  nlohmann::json j = DescribeWindow(box);
  std::wstring text;
  nlohmann::json buttons = nlohmann::json::array();
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::wstring cls = ClassOf(c);
    if (cls == L"Button") {
      buttons.push_back({{"id", GetDlgCtrlID(c)}, {"text", Utf8(WindowText(c))}});
    } else if (cls == L"Static" && !(GetWindowLongPtrW(c, GWL_STYLE) & SS_ICON)) {
      // The message box's text control (id 0xFFFF); any other text only when it is missing.
      std::wstring t = WindowText(c);
      if (GetDlgCtrlID(c) == 0xFFFF || text.empty()) text = t;
    }
  }
  j["text"] = Utf8(text);
  j["buttons"] = buttons;
  return j;
}

#include "accessible.h"

#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "answer.h"
#include "inspect.h"

using nlohmann::json;

namespace {

constexpr int kMaxDepth = 64;
constexpr int kMaxElements = 20000;
constexpr int kRootNameDepth = 2;

// One counted reference.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Ref& operator=(const Ref& o) {
    if (o.p_) o.p_->AddRef();
    reset();
    p_ = o.p_;
    return *this;
  }
  ~Ref() { reset(); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** out() {
    reset();
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// An accessible element: an object, or a simple child of one.
struct Element {
  Ref<IAccessible> acc;
  long child = CHILDID_SELF;
  HWND window = nullptr;  // the top-level window it was found in
};

VARIANT ChildVar(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::string TakeBstr(HRESULT hr, BSTR s) {
  std::string out = hr == S_OK && s ? Utf8(std::wstring(s, SysStringLen(s))) : std::string();
  SysFreeString(s);
  return out;
}

std::string Name(const Element& e) {
  BSTR s = nullptr;
  HRESULT hr = e.acc->get_accName(ChildVar(e.child), &s);
  return TakeBstr(hr, s);
}

long IntOf(const VARIANT& v) { return v.vt == VT_I4 ? v.lVal : 0; }

json Describe(const Element& e) {
  VARIANT child = ChildVar(e.child);
  json d;
  d["name"] = Name(e);
  VARIANT role, state;
  VariantInit(&role);
  VariantInit(&state);
  e.acc->get_accRole(child, &role);
  e.acc->get_accState(child, &state);
  const long r = IntOf(role), st = IntOf(state);
  VariantClear(&role);
  VariantClear(&state);
  d["role"] = r;
  wchar_t roleText[128] = {};
  GetRoleTextW(static_cast<DWORD>(r), roleText, 128);
  d["roleText"] = Utf8(roleText);
  d["state"] = st;
  d["enabled"] = (st & STATE_SYSTEM_UNAVAILABLE) == 0;
  d["focused"] = (st & STATE_SYSTEM_FOCUSED) != 0;
  d["focusable"] = (st & STATE_SYSTEM_FOCUSABLE) != 0;
  BSTR s = nullptr;
  HRESULT hr = e.acc->get_accValue(child, &s);
  const std::string value = TakeBstr(hr, s);
  d["value"] = value;
  // The framework's check boxes tell their state at the head of their value.
  if (value.rfind("$Checked", 0) == 0) d["checked"] = true;
  if (value.rfind("Unchecked", 0) == 0) d["checked"] = false;
  s = nullptr;
  hr = e.acc->get_accDefaultAction(child, &s);
  d["defaultAction"] = TakeBstr(hr, s);
  long x = 0, y = 0, w = 0, h = 0;
  e.acc->accLocation(&x, &y, &w, &h, child);
  d["location"] = {x, y, w, h};
  long n = 0;
  if (e.child == CHILDID_SELF) e.acc->get_accChildCount(&n);
  d["childCount"] = n;
  return d;
}

std::vector<Element> Children(const Element& e) {
  std::vector<Element> out;
  long n = 0;
  if (e.child != CHILDID_SELF || FAILED(e.acc->get_accChildCount(&n))) return out;
  for (long k = 1; k <= n; ++k) {
    Ref<IDispatch> d;
    Element c;
    if (e.acc->get_accChild(ChildVar(k), d.out()) == S_OK && d &&
        SUCCEEDED(d->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(c.acc.out())))) {
      out.push_back(c);
      continue;
    }
    c.acc = e.acc;
    c.child = k;
    out.push_back(c);
  }
  return out;
}

// Depth first in child order, at most maxDepth levels below e and budget elements in all;
// visit returns true to stop, and so does Walk then.
template <class F>
bool Walk(const Element& e, int depth, int maxDepth, int* budget, F visit) {
  if (--*budget < 0) return false;
  if (visit(e, depth)) return true;
  if (depth >= maxDepth) return false;
  for (const Element& c : Children(e)) {
    if (Walk(c, depth + 1, maxDepth, budget, visit)) return true;
    if (*budget < 0) return false;
  }
  return false;
}

json Tree(const Element& e, int depth, int maxDepth, int* budget) {
  json d = Describe(e);
  if (depth < maxDepth && --*budget > 0) {
    json list = json::array();
    for (const Element& c : Children(e)) list.push_back(Tree(c, depth + 1, maxDepth, budget));
    d["children"] = list;
  }
  return d;
}

bool RootOf(HWND h, Element* out) {
  out->child = CHILDID_SELF;
  return SUCCEEDED(AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                              reinterpret_cast<void**>(out->acc.out()))) &&
         out->acc;
}

// Windows are named by their root widget or by an item that fills them (a background), so the
// name is looked for in the top two levels.
bool NamedNearTop(const Element& root, const std::string& name) {
  int budget = 200;
  return Walk(root, 0, kRootNameDepth, &budget,
              [&](const Element& e, int) { return Name(e) == name; });
}

// The command's window: the usual selectors, narrowed by root= (its client object's name).
bool FindRoot(const Command& c, Element* root, std::string* error) {
  WindowFilter f = FilterFrom(c);
  const bool byRoot = c.has("root");
  if (!f.any() && !byRoot) {
    *error = "no window given (root=, title=, class=, hwnd= or pid=)";
    return false;
  }
  std::vector<HWND> windows;
  if (f.any()) {
    windows = FindTopWindows(f);
  } else {
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      if (IsWindowVisible(h)) windows.push_back(h);
  }
  for (HWND h : windows) {
    Element e;
    if (!RootOf(h, &e)) continue;
    if (byRoot && !NamedNearTop(e, c.get("root"))) continue;
    e.window = h;
    *root = e;
    return true;
  }
  *error = "window not found";
  return false;
}

bool FindElement(const Command& c, Element* found, std::string* error) {
  Element root;
  if (!FindRoot(c, &root, error)) return false;
  if (!c.has("name")) {
    *error = "no name= given";
    return false;
  }
  const std::string want = c.get("name");
  long long index = c.num("index", 0);
  int budget = kMaxElements;
  bool hit = Walk(root, 0, kMaxDepth, &budget, [&](const Element& e, int) {
    if (Name(e) != want || index-- > 0) return false;
    *found = e;
    return true;
  });
  if (!hit) *error = "element not found: " + want;
  found->window = root.window;
  return hit;
}

bool Matches(const json& d, const Command& c) {
  if (c.has("value") && d["value"].get<std::string>() != c.get("value")) return false;
  for (const char* k : {"enabled", "focused", "checked"}) {
    if (!c.has(k)) continue;
    if (!d.contains(k) || d[k].get<bool>() != (c.get(k) == "1")) return false;
  }
  return true;
}

// Polls until probe gives a non-null answer or the time-out passes.
template <class F>
json Poll(const Command& c, F probe, const std::string& what) {
  const long long timeout = c.num("timeout", 10000);
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout < 0 ? 0 : timeout);
  for (;;) {
    json j = probe();
    if (!j.is_null()) return j;
    if (GetTickCount64() >= end) return Fail("timeout waiting for " + what);
    Sleep(50);
  }
}

// The default action runs on a thread of its own: an action that opens a modal loop in the
// window's process must not hold the driver.
struct ActionCall {
  Element target;
  HRESULT hr = E_PENDING;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~ActionCall() { CloseHandle(done); }
};

// Every acted-on element stays referenced until the driver ends (never released, not even at its
// exit). An action may end the element's program, and the last release of a remote object is a
// call into that program: arriving while the program leaves COM, it waits for the program's GUI
// thread, which waits in Wine's COM teardown for that very call, and the program never ends.
std::vector<std::shared_ptr<ActionCall>>& KeptActions() {
  static auto* kept = new std::vector<std::shared_ptr<ActionCall>>();
  return *kept;
}

// The answers of a call whose server went away before it replied.
bool ServerGone(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) ||
         hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) || hr == RPC_E_DISCONNECTED ||
         hr == RPC_E_SERVER_DIED || hr == RPC_E_SERVER_DIED_DNE;
}

json DoDefault(const Element& e, const Command& c) {
  // An action may end its program before the answer leaves it (a button that closes the
  // program): the call then fails although the action ran. Held before the call, the process
  // tells that apart from a refusal; what the ended program did is the caller's to check (its
  // exit code).
  DWORD pid = 0;
  GetWindowThreadProcessId(e.window, &pid);
  HANDLE program = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
  struct Closer {
    HANDLE h;
    ~Closer() { if (h) CloseHandle(h); }
  } closer{program};
  auto call = std::make_shared<ActionCall>();
  call->target = e;
  KeptActions().push_back(call);
  std::thread([call] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    call->hr = call->target.acc->accDoDefaultAction(ChildVar(call->target.child));
    SetEvent(call->done);
    CoUninitialize();
  }).detach();
  if (WaitForSingleObject(call->done, static_cast<DWORD>(c.num("wait", 5000))) != WAIT_OBJECT_0)
    return {{"ok", true}, {"pending", true}};
  if (ServerGone(call->hr) && program && WaitForSingleObject(program, 10000) == WAIT_OBJECT_0)
    return {{"ok", true}, {"pending", false}, {"programEnded", true}};
  if (call->hr != S_OK) {
    char buf[64];
    snprintf(buf, sizeof buf, "default action refused (0x%08lx)", static_cast<unsigned long>(call->hr));
    return Fail(buf);
  }
  return {{"ok", true}, {"pending", false}};
}

}  // namespace

bool RunAccessible(const Command& c, json* answer) {
  const std::string& v = c.verb;
  if (v.rfind("acc-", 0) != 0) return false;
  static const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  (void)comReady;
  std::string err;
  Element e;
  if (v == "acc-tree") {
    Element root;
    if (!FindRoot(c, &root, &err)) {
      *answer = Fail(err);
    } else {
      int budget = kMaxElements;
      *answer = {{"ok", true}, {"tree", Tree(root, 0, static_cast<int>(c.num("depth", kMaxDepth)), &budget)}};
    }
  } else if (v == "acc-get") {
    *answer = FindElement(c, &e, &err) ? json{{"ok", true}, {"element", Describe(e)}} : Fail(err);
  } else if (v == "acc-wait") {
    *answer = Poll(c, [&]() -> json {
      Element found;
      std::string e2;
      if (!FindElement(c, &found, &e2)) return nullptr;
      json d = Describe(found);
      if (!Matches(d, c)) return nullptr;
      return {{"ok", true}, {"element", d}};
    }, "element " + c.get("name"));
  } else if (v == "acc-wait-gone") {
    *answer = Poll(c, [&]() -> json {
      Element found;
      std::string e2;
      if (FindElement(c, &found, &e2)) return nullptr;
      return {{"ok", true}};
    }, "element " + c.get("name") + " to go");
  } else if (v == "acc-do") {
    *answer = FindElement(c, &e, &err) ? DoDefault(e, c) : Fail(err);
  } else if (v == "acc-set") {
    if (!c.has("value")) {
      *answer = Fail("no value= given");
    } else if (!FindElement(c, &e, &err)) {
      *answer = Fail(err);
    } else {
      const std::wstring text = Wide(c.get("value"));
      BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      const HRESULT hr = e.acc->put_accValue(ChildVar(e.child), b);
      SysFreeString(b);
      *answer = hr == S_OK ? json{{"ok", true}, {"element", Describe(e)}}
                           : Fail("value refused");
    }
  } else {
    *answer = Fail("unknown command: " + v);
  }
  return true;
}

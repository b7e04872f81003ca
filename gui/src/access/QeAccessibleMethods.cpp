// IAccessible over the object's interface. Child ids come from other processes: each is
// converted to a 32-bit integer before use, and a variant that is none is refused.
#include <vector>

#include "qegui/QeAccessible.h"
#include "qegui/QeAccessibleInterface.h"

namespace {

// The child id a variant carries, converted as automation does.
bool childId(const VARIANT& v, int* out) {
  // VariantChangeType with no flags coerces any convertible variant, such as VT_I2 or a numeric
  // VT_BSTR, to VT_I4, and a failed conversion makes every caller return E_INVALIDARG; tmp needs
  // no VariantClear because a VT_I4 holds no resources.
  VARIANT tmp;
  VariantInit(&tmp);
  if (FAILED(VariantChangeType(&tmp, const_cast<VARIANT*>(&v), 0, VT_I4))) return false;
  *out = tmp.lVal;
  return true;
}

// The length is given in bytes (characters times sizeof(wchar_t)), so a 5-character string becomes
// a 10-byte buffer that SysStringLen reports as 5; a null result means allocation failed, and
// callers turn that into E_OUTOFMEMORY.
BSTR newBstr(const QeString& s) {
  return SysAllocStringByteLen(reinterpret_cast<const char*>(s.c_str()),
                               static_cast<UINT>(s.length()) * sizeof(wchar_t));
}

// Only the tag and value are written and nothing old is cleared, so callers pass a variant they
// have just run VariantInit on.
void setInt(VARIANT* out, long value) {
  out->vt = VT_I4;
  out->lVal = value;
}

}  // namespace

// Methods with out parameters clear them before this check, so a caller that gets E_FAIL never
// reads stale data.
#define QE_ACC_ALIVE() \
  if (!alive()) return E_FAIL

// A target object takes priority over answer: it is wrapped, queried for IDispatch, and the
// wrapper's own reference is released so that only the IDispatch reference goes to the caller.
// Without a target, answer is a child id (0 meaning self), so answer 3 gives VT_I4 3, and a
// negative answer gives S_FALSE with out left empty.
HRESULT QeAccessible::giveResult(int answer, QeAccessibleInterface* target, VARIANT* out) {
  if (target) {
    IAccessible* a = wrap(target);
    IDispatch* d = nullptr;
    if (a) a->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
    if (a) a->Release();
    if (!d) return S_FALSE;
    out->vt = VT_DISPATCH;
    out->pdispVal = d;
    return S_OK;
  }
  if (answer < 0) return S_FALSE;
  setInt(out, answer);
  return S_OK;
}

HRESULT QeAccessible::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  QE_ACC_ALIVE();
  QeAccessibleInterface* t = nullptr;
  iface_->navigate(QeAccessibleInterface::Ancestor, 1, &t);
  VARIANT v;
  VariantInit(&v);
  // Passing -1 means a missing ancestor gives S_FALSE instead of an integer id.
  if (giveResult(-1, t, &v) != S_OK) return S_FALSE;
  *parent = v.pdispVal;
  return S_OK;
}

HRESULT QeAccessible::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  QE_ACC_ALIVE();
  *count = iface_->childCount();
  return S_OK;
}

HRESULT QeAccessible::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  QE_ACC_ALIVE();
  int id;
  // VariantChangeType turns VT_EMPTY into 0, which would mean self, so an empty variant is refused
  // here before conversion; the other methods accept it as 0.
  if (child.vt == VT_EMPTY || !childId(child, &id)) return E_INVALIDARG;
  QeAccessibleInterface* t = nullptr;
  // Id 0 returns this object's own dispatch; other ids are passed on as child positions, which
  // get_accSelection numbers from 1.
  if (id == 0)
    iface_->navigate(QeAccessibleInterface::Self, 0, &t);
  else
    iface_->navigate(QeAccessibleInterface::Child, id, &t);
  VARIANT v;
  VariantInit(&v);
  // A child that navigate does not hand out as an object leaves t null, and the -1 answer then
  // gives S_FALSE.
  if (giveResult(-1, t, &v) != S_OK) return S_FALSE;
  *out = v.pdispVal;
  return S_OK;
}

// Shared by the five string getters, with kind choosing the string; an empty string gives S_FALSE
// and a null BSTR rather than an empty BSTR.
HRESULT QeAccessible::text(int kind, const VARIANT& child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  QE_ACC_ALIVE();
  int id;
  if (!childId(child, &id)) return E_INVALIDARG;
  const QeString s = iface_->text(kind, id);
  if (s.isEmpty()) return S_FALSE;
  *out = newBstr(s);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT QeAccessible::get_accName(VARIANT child, BSTR* out) {
  return text(QeAccessibleInterface::Name, child, out);
}
HRESULT QeAccessible::get_accValue(VARIANT child, BSTR* out) {
  return text(QeAccessibleInterface::Value, child, out);
}
HRESULT QeAccessible::get_accDescription(VARIANT child, BSTR* out) {
  return text(QeAccessibleInterface::Description, child, out);
}
HRESULT QeAccessible::get_accHelp(VARIANT child, BSTR* out) {
  return text(QeAccessibleInterface::Help, child, out);
}
HRESULT QeAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* out) {
  return text(QeAccessibleInterface::Accelerator, child, out);
}

HRESULT QeAccessible::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  QE_ACC_ALIVE();
  int id;
  if (!childId(child, &id)) return E_INVALIDARG;
  const int role = iface_->role(id);
  // Role 0 returns S_OK with out still VT_EMPTY.
  if (role == 0) return S_OK;
  // RoleOldPane is reported as RolePane; every other role goes out unchanged.
  setInt(out, role == QeAccessibleInterface::RoleOldPane ? QeAccessibleInterface::RolePane : role);
  return S_OK;
}

HRESULT QeAccessible::get_accState(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  QE_ACC_ALIVE();
  int id;
  if (!childId(child, &id)) return E_INVALIDARG;
  setInt(out, iface_->state(id));
  return S_OK;
}

HRESULT QeAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  if (file) *file = nullptr;
  if (topic) *topic = 0;
  QE_ACC_ALIVE();
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT QeAccessible::put_accName(VARIANT, BSTR) {
  QE_ACC_ALIVE();
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT QeAccessible::put_accValue(VARIANT child, BSTR value) {
  QE_ACC_ALIVE();
  int id;
  if (!childId(child, &id)) return E_INVALIDARG;
  // A null BSTR becomes an empty string, and the length comes from SysStringLen, so embedded nulls
  // are kept; the converted id is not passed to setValue.
  iface_->setValue(value ? QeString(value, static_cast<int>(SysStringLen(value))) : QeString());
  return S_OK;
}

HRESULT QeAccessible::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  QE_ACC_ALIVE();
  QeAccessibleInterface* t = nullptr;
  // navigate's return value becomes the answer, so focus is reported either as an object or as a
  // child id.
  const int r = iface_->navigate(QeAccessibleInterface::FocusChild, 1, &t);
  return giveResult(r, t, out);
}

// Children 1 to childCount are scanned for the selected bit. With none selected the result is
// S_FALSE, with one it is VT_I4 holding that id, and with several, such as 2 and 5, it is an
// enumerator over {2, 5} returned as VT_UNKNOWN, with the single reference from AddRef handed to
// the caller.
HRESULT QeAccessible::get_accSelection(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  QE_ACC_ALIVE();
  std::vector<long> ids;
  for (int k = 1, n = iface_->childCount(); k <= n; ++k)
    if (iface_->state(k) & QeAccessibleInterface::StateSelected) ids.push_back(k);
  if (ids.empty()) return S_FALSE;
  if (ids.size() == 1) {
    setInt(out, ids[0]);
    return S_OK;
  }
  QeAccessibleEnum* e = new (std::nothrow) QeAccessibleEnum(std::move(ids));
  if (!e) return E_OUTOFMEMORY;
  e->AddRef();
  out->vt = VT_UNKNOWN;
  out->punkVal = e;
  return S_OK;
}

HRESULT QeAccessible::get_accDefaultAction(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  QE_ACC_ALIVE();
  int id;
  if (!childId(child, &id)) return E_INVALIDARG;
  const QeString s = iface_->actionText(QeAccessibleInterface::DefaultAction,
                                        QeAccessibleInterface::Name, id);
  if (s.isEmpty()) return S_FALSE;
  *out = newBstr(s);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Flags run in a fixed order: focus, take, extend, add, remove. ok holds only the outcome of the
// last action run, so TAKEFOCUS|ADDSELECTION with a failed focus but a successful add gives S_OK,
// and no recognised flag gives S_FALSE.
HRESULT QeAccessible::accSelect(long flags, VARIANT child) {
  QE_ACC_ALIVE();
  int id;
  if (!childId(child, &id)) return E_INVALIDARG;
  bool ran = false, ok = false;
  auto run = [&](int action, int target) {
    ran = true;
    ok = iface_->doAction(action, target, nullptr);
  };
  if (flags & SELFLAG_TAKEFOCUS) run(QeAccessibleInterface::SetFocus, id);
  if (flags & SELFLAG_TAKESELECTION) {
    // Taking the selection clears the whole selection (target 0) before adding id.
    run(QeAccessibleInterface::ClearSelection, 0);
    run(QeAccessibleInterface::AddToSelection, id);
  }
  if (flags & SELFLAG_EXTENDSELECTION) run(QeAccessibleInterface::ExtendSelection, id);
  if (flags & SELFLAG_ADDSELECTION) run(QeAccessibleInterface::AddToSelection, id);
  if (flags & SELFLAG_REMOVESELECTION) run(QeAccessibleInterface::RemoveSelection, id);
  return ran && ok ? S_OK : S_FALSE;
}

HRESULT QeAccessible::accLocation(long* left, long* top, long* width, long* height,
                                  VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = *top = *width = *height = 0;
  QE_ACC_ALIVE();
  int id;
  if (!childId(child, &id)) return E_INVALIDARG;
  const QeRect r = iface_->rect(id);
  // The rect's right and bottom are inclusive, so left 10 and right 19 give width 10; an inverted
  // rect leaves all four values at 0 but still returns S_OK.
  if (r.right >= r.left && r.bottom >= r.top) {
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left + 1;
    *height = r.bottom - r.top + 1;
  }
  return S_OK;
}

HRESULT QeAccessible::accNavigate(long direction, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  QE_ACC_ALIVE();
  int from;
  if (!childId(start, &from)) return E_INVALIDARG;
  QeAccessibleInterface* t = nullptr;
  int r = -1;
  switch (direction) {
    case NAVDIR_UP: r = iface_->navigate(QeAccessibleInterface::Up, from, &t); break;
    case NAVDIR_DOWN: r = iface_->navigate(QeAccessibleInterface::Down, from, &t); break;
    case NAVDIR_LEFT: r = iface_->navigate(QeAccessibleInterface::Left, from, &t); break;
    case NAVDIR_RIGHT: r = iface_->navigate(QeAccessibleInterface::Right, from, &t); break;
    // First and last child ignore start and use positions 1 and childCount.
    case NAVDIR_FIRSTCHILD: r = iface_->navigate(QeAccessibleInterface::Child, 1, &t); break;
    case NAVDIR_LASTCHILD:
      r = iface_->navigate(QeAccessibleInterface::Child, iface_->childCount(), &t);
      break;
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS: {
      const int step = direction == NAVDIR_NEXT ? 1 : -1;
      // From a child id, next and previous step among this object's own children and report a
      // plain id: from 3 with NEXT gives 4 if childCount is at least 4, and no object.
      if (from != 0) {
        const int k = from + step;
        if (k >= 1 && k <= iface_->childCount()) r = k;
        break;
      }
      // From self the step goes through the parent: at index 2 of 4, PREVIOUS navigates to the
      // parent's child 1, and an index of 0 or below yields nothing; the parent object is deleted
      // once used.
      QeAccessibleInterface* parent = nullptr;
      iface_->navigate(QeAccessibleInterface::Ancestor, 1, &parent);
      if (!parent) break;
      const int k = parent->indexOfChild(iface_) + step;
      if (parent->indexOfChild(iface_) > 0 && k >= 1 && k <= parent->childCount())
        r = parent->navigate(QeAccessibleInterface::Child, k, &t);
      delete parent;
      break;
    }
    default:
      break;
  }
  // giveResult prefers any object over the answer, so an object left by a failed navigation is
  // deleted first to make the result S_FALSE.
  if (r < 0 && t) {
    delete t;
    t = nullptr;
  }
  return giveResult(r, t, out);
}

HRESULT QeAccessible::accHitTest(long x, long y, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  QE_ACC_ALIVE();
  // A negative k means no hit (S_FALSE), 0 means self as VT_I4 0, and a positive k is returned as
  // the child object when navigate gives one, otherwise as the id.
  const int k = iface_->childAt(x, y);
  if (k < 0) return S_FALSE;
  QeAccessibleInterface* t = nullptr;
  if (k > 0) iface_->navigate(QeAccessibleInterface::Child, k, &t);
  return giveResult(k, t, out);
}

HRESULT QeAccessible::accDoDefaultAction(VARIANT child) {
  QE_ACC_ALIVE();
  int id;
  if (!childId(child, &id)) return E_INVALIDARG;
  return iface_->doAction(QeAccessibleInterface::DefaultAction, id, nullptr) ? S_OK : S_FALSE;
}

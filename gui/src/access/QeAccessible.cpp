// The bridge's COM object: identity and reference counting, the factory registry, wrapping
// and the window's answer; IOleWindow.
#include "qegui/QeAccessible.h"

#include <map>
#include <new>
#include <mutex>

#include "qegui/QeAccessibleApplication.h"
#include "qegui/QeAccessibleItem.h"
#include "qegui/QeApplication.h"
#include "qegui/QeFrameWindow.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleItems.h"

// wrap asks QeAccessible::QueryInterface for this id to get the IAccessible pointer it hands out,
// and QueryInterface answers it with the IAccessible base.
const IID qeIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

namespace {

// Maps a meta class record to the factory registered for it. used is set on the first registration
// and never cleared, so interfaceFor can skip the per-class lookups while no factory exists.
struct FactoryRegistry {
  std::mutex lock;
  std::map<const QeMetaClass*, QeAccessible::Factory> map;
  bool used = false;
};

// Created on first use (thread-safe) and kept until the process ends.
FactoryRegistry& registry() {
  static FactoryRegistry* r = new FactoryRegistry();
  return *r;
}

// Takes the registry lock for each single lookup and gives null for a record with no factory.
QeAccessible::Factory factoryOf(const QeMetaClass* record) {
  FactoryRegistry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto it = r.map.find(record);
  return it == r.map.end() ? nullptr : it->second;
}

}  // namespace

// A null record or factory is ignored. emplace keeps the factory already stored for a record, so a
// second registration for the same class has no effect.
void QeAccessible::registerFactory(const QeMetaClass* record, Factory factory) {
  if (!factory || !record) return;
  FactoryRegistry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.used = true;
  r.map.emplace(record, factory);
}

bool QeAccessible::hasFactories() {
  FactoryRegistry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.used;
}

// Walks the meta classes from the object's own class up through its bases; the first factory that
// returns non-null wins, and a factory returning null lets the walk go on to the base. Without a
// factory result, frame windows get a QeAccessibleWindow, other items a QeAccessibleItem, and the
// application a QeAccessibleApplication. The caller owns the result and deletes it, as role and
// navigate do. Any other object gives null.
QeAccessibleInterface* QeAccessible::interfaceFor(QeRttiObject* object) {
  if (!object) return nullptr;
  if (hasFactories()) {
    for (const QeMetaClass* m = object->metaObject(); m; m = m->base()) {
      Factory f = factoryOf(m);
      if (!f) continue;
      if (QeAccessibleInterface* i = f(object)) return i;
    }
  }
  if (QeGraphicsItem* item = qeCast<QeGraphicsItem>(object)) {
    if (qeCast<QeFrameWindow>(item))
      return new QeAccessibleWindow(item, QeAccessibleInterface::RoleClient, QeString());
    return new QeAccessibleItem(item, QeAccessibleInterface::RoleClient, QeString());
  }
  if (QeApplication* app = qeCast<QeApplication>(object)) return new QeAccessibleApplication(app);
  return nullptr;
}

// Gives null for anything that is not a push button, so interfaceFor keeps searching the base
// classes. A button without a text item gets an empty name.
QeAccessibleInterface* QeAccessible::pushButtonFactory(QeRttiObject* object) {
  QePushButton* b = qeCast<QePushButton>(object);
  if (!b) return nullptr;
  QeGraphicsSimpleTextItem* t = b->textItem();
  return new QeAccessibleItem(b, QeAccessibleInterface::RolePushButton,
                              t ? t->text() : QeString());
}

// The new object takes ownership of iface and deletes it in its destructor. The pointer returned
// carries the reference that QueryInterface added; on failure the object is deleted, and iface
// with it.
IAccessible* QeAccessible::wrap(QeAccessibleInterface* iface) {
  if (!iface) return nullptr;
  QeAccessible* a = new QeAccessible(iface);
  IAccessible* out = nullptr;
  if (FAILED(a->QueryInterface(qeIidAccessible, reinterpret_cast<void**>(&out)))) {
    delete a;
    return nullptr;
  }
  return out;
}

IAccessible* QeAccessible::accessibleForRoot(QeGraphicsItem* rootWidget) {
  return wrap(interfaceFor(rootWidget));
}

QeAccessible::~QeAccessible() { delete iface_; }

// False once the interface is gone or its object_ no longer yields an object. Invoke and GetWindow
// check this before touching the item.
bool QeAccessible::alive() const { return iface_ && iface_->isValid(); }

// IUnknown, IDispatch and the accessible id all resolve to the IAccessible base, and IOleWindow to
// its own base. *out is cleared first, so a refused id leaves it null.
HRESULT QeAccessible::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == qeIidAccessible)
    *out = static_cast<IAccessible*>(this);
  else if (riid == IID_IOleWindow)
    *out = static_cast<IOleWindow*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG QeAccessible::AddRef() { return static_cast<ULONG>(++refCount_); }

// At zero the object deletes itself and, through the destructor, its interface. The count after
// the decrement is returned.
ULONG QeAccessible::Release() {
  const LONG n = --refCount_;
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

// Finds the window through the item's scene: the scene's root widget must be a frame window with a
// handle. The result is E_FAIL for objects that are not items (the application), items outside a
// scene, or scenes whose root is no frame window.
HRESULT QeAccessible::GetWindow(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = nullptr;
  if (!alive()) return E_UNEXPECTED;
  QeGraphicsItem* item = qeCast<QeGraphicsItem>(iface_->object());
  QeGraphicsScene* scene = item ? dynamic_cast<QeGraphicsScene*>(item->scene()) : nullptr;
  QeFrameWindow* w =
      scene ? qeCast<QeFrameWindow>(scene->roleItem(QeGraphicsScene::RootWidgetRole)) : nullptr;
  *hwnd = w ? w->winId() : nullptr;
  return *hwnd ? S_OK : E_FAIL;
}

// There is no help mode to switch, so any request succeeds.
HRESULT QeAccessible::ContextSensitiveHelp(BOOL) { return S_OK; }

// --- QeAccessibleEnum ------------------------------------------------------------------------

HRESULT QeAccessibleEnum::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid != IID_IUnknown && riid != IID_IEnumVARIANT) return E_NOINTERFACE;
  *out = static_cast<IEnumVARIANT*>(this);
  AddRef();
  return S_OK;
}

ULONG QeAccessibleEnum::AddRef() { return static_cast<ULONG>(++refCount_); }

ULONG QeAccessibleEnum::Release() {
  const LONG n = --refCount_;
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

// Each requested slot is initialised before the end check, so the slot where the ids run out is
// left VT_EMPTY. Example: 2 ids left and count 3 gives two VT_I4 values, fetched 2 and S_FALSE.
HRESULT QeAccessibleEnum::Next(ULONG count, VARIANT* out, ULONG* fetched) {
  if (count && !out) return E_POINTER;
  ULONG got = 0;
  for (; got < count; ++got) {
    VariantInit(&out[got]);
    if (position_ >= ids_.size()) break;
    out[got].vt = VT_I4;
    out[got].lVal = ids_[position_++];
  }
  if (fetched) *fetched = got;
  return got == count ? S_OK : S_FALSE;
}

// Example: 5 ids at position 3 and Skip(4): 4 exceeds the 2 left, so the position goes to the end
// (5) and the result is S_FALSE.
HRESULT QeAccessibleEnum::Skip(ULONG count) {
  if (count > ids_.size() - position_) {
    position_ = ids_.size();
    return S_FALSE;
  }
  position_ += count;
  return S_OK;
}

HRESULT QeAccessibleEnum::Reset() {
  position_ = 0;
  return S_OK;
}

// The copy gets the same ids and position, so it continues where this enumerator stands. Its one
// reference belongs to the caller.
HRESULT QeAccessibleEnum::Clone(IEnumVARIANT** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  QeAccessibleEnum* copy = new (std::nothrow) QeAccessibleEnum(ids_, position_);
  if (!copy) return E_OUTOFMEMORY;
  copy->AddRef();
  *out = copy;
  return S_OK;
}

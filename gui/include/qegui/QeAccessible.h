// The accessibility bridge: a COM object implementing IAccessible (with IDispatch and IUnknown)
// and IOleWindow over one QeAccessibleInterface, which it owns; every answer is computed from
// the live item tree at the time of the call, and every method answers E_FAIL once the object
// is gone. Also the registry of interface factories by class, and the answer a framework window
// gives to WM_GETOBJECT for OBJID_CLIENT. Everything arguments come in from other processes
// (through the accessibility proxies) is checked and converted before use. GUI thread only
// (the registry is created race-free).
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <vector>

class QeAccessibleInterface;
class QeGraphicsItem;

// IID_IAccessible, defined by the framework: with mingw-w64's x86_64 import libraries the name
// from liboleacc is a code thunk, not the id, depending on the link order.
extern const IID qeIidAccessible;

class QeMetaClass;
class QeRttiObject;

class QeAccessible : public IAccessible, public IOleWindow {
 public:
  typedef QeAccessibleInterface* (*Factory)(QeRttiObject* object);

  // Ignored for a null factory; a class keeps the first factory registered for it.
  static void registerFactory(const QeMetaClass* record, Factory factory);
  static bool hasFactories();
  // A new interface for the object (the caller owns it), or null: the first factory up the
  // object's class chain that gives one, else a window or item interface with role client for
  // graphics items, the application interface for the application object.
  static QeAccessibleInterface* interfaceFor(QeRttiObject* object);
  // Push buttons (check boxes too): role push button, the button's text as name.
  static QeAccessibleInterface* pushButtonFactory(QeRttiObject* object);
  // A new COM object for the interface (taken over; deleted when wrapping fails), with one
  // reference; null for a null interface.
  static IAccessible* wrap(QeAccessibleInterface* iface);
  // What a window answers for OBJID_CLIENT: the wrapped interface of its root widget, or null.
  static IAccessible* accessibleForRoot(QeGraphicsItem* rootWidget);

  QeAccessibleInterface* accessibleInterface() const { return iface_; }

  // IUnknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                                   UINT* argError) override;
  // IAccessible.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;
  // IOleWindow.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;

  virtual ~QeAccessible();

 private:
  explicit QeAccessible(QeAccessibleInterface* iface) : iface_(iface) {}
  QeAccessible(const QeAccessible&) = delete;
  QeAccessible& operator=(const QeAccessible&) = delete;

  bool alive() const;
  HRESULT text(int kind, const VARIANT& child, BSTR* out);
  // An interface handed out as IDispatch (taken over), or as a child id; S_FALSE for none.
  static HRESULT giveResult(int answer, QeAccessibleInterface* target, VARIANT* out);
  HRESULT invokeProperty(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                         UINT* argError);
  HRESULT invokeMethod(DISPID id, DISPPARAMS* params, VARIANT* result, UINT* argError);

  LONG refCount_ = 0;
  QeAccessibleInterface* iface_;
};

// IEnumVARIANT over a list of child ids.
class QeAccessibleEnum : public IEnumVARIANT {
 public:
  // The enumerator starts with no references.
  explicit QeAccessibleEnum(std::vector<long> ids, size_t position = 0)
      : position_(position), ids_(std::move(ids)) {}
  virtual ~QeAccessibleEnum() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override;

 private:
  LONG refCount_ = 0;
  size_t position_;
  std::vector<long> ids_;
};

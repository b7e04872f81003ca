// The COM bridge called directly: identity and counts, names and Invoke with checked
// arguments, the IAccessible answers and their S_FALSE forms, selections through the
// enumerator, E_FAIL once the object is gone, the factory registry and IOleWindow.
#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <string>

#include "access_fixture.h"
#include "qegui/QeAccessibleItem.h"
#include "qegui/QeCheckBox.h"
#include "qegui/QeLabel.h"
#include "qegui/QePushButton.h"

namespace {

using A = QeAccessibleInterface;

// An interface whose answers a test sets; counts its deletions.
class FakeIface : public QeAccessibleItem {
 public:
  // deleted may be null, in which case deletions are not counted.
  FakeIface(QeGraphicsItem* item, int* deleted) : QeAccessibleItem(item, 0, QeString()), deleted_(deleted) {}
  ~FakeIface() override {
    if (deleted_) ++*deleted_;
  }
  // Each entry in states is one child, so the child count is the size of that vector.
  int childCount() const override { return static_cast<int>(states.size()); }
  int role(int) const override { return fakeRole; }
  // Child ids are 1-based; id 0 and ids past the end have state 0.
  int state(int child) const override {
    return child >= 1 && child <= static_cast<int>(states.size()) ? states[child - 1] : 0;
  }
  // Value kinds return value, and every other text kind returns name.
  QeString text(int kind, int) const override { return kind == Value ? value : name; }
  QeRect rect(int) const override { return r; }
  std::vector<int> states;
  int fakeRole = 0;
  QeString name, value;
  // The default rectangle is meant to come out as a zero location; AnswersAndTheirEmptyForms
  // checks this.
  QeRect r{0, 0, -1, -1};

 private:
  int* deleted_;
};

// Builds an integer VARIANT, the form child ids and coordinates take in IAccessible calls.
VARIANT i4(long v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}

// The child id that stands for the object itself.
VARIANT self() { return i4(CHILDID_SELF); }

std::wstring take(BSTR s) {
  // SysStringLen keeps embedded null characters; a null BSTR gives an empty string. The BSTR is
  // freed either way.
  std::wstring out = s ? std::wstring(s, SysStringLen(s)) : std::wstring();
  SysFreeString(s);
  return out;
}

// A counted reference that releases itself.
struct Acc {
  IAccessible* p = nullptr;
  explicit Acc(IAccessible* a) : p(a) {}
  ~Acc() {
    if (p) p->Release();
  }
  IAccessible* operator->() const { return p; }
};

class Bridge : public AccessWindow {
 protected:
  // Returns "?" when d is null or does not give an IAccessible.
  std::wstring nameOf(IDispatch* d) {
    IAccessible* a = nullptr;
    if (!d || FAILED(d->QueryInterface(qeIidAccessible, reinterpret_cast<void**>(&a)))) return L"?";
    BSTR s = nullptr;
    a->get_accName(self(), &s);
    a->Release();
    return take(s);
  }
  // IDispatch expects arguments last first, so callers list them in reverse. A named id is passed
  // only for property puts, as one named argument.
  HRESULT invoke(IAccessible* a, DISPID id, WORD kind, std::vector<VARIANT> argsLastFirst,
                 VARIANT* result, UINT* argError = nullptr, DISPID* named = nullptr) {
    DISPPARAMS p = {argsLastFirst.empty() ? nullptr : argsLastFirst.data(), named,
                    static_cast<UINT>(argsLastFirst.size()), named ? 1u : 0u};
    return a->Invoke(id, IID_NULL, 0, kind, &p, result, nullptr, argError);
  }
};

TEST_F(Bridge, QueryInterfaceGivesOneIdentityAndTheLastReleaseDeletesTheInterface) {
  int deleted = 0;
  QeGraphicsItem* item = add<QeGraphicsItem>(0, 0, 5, 5);
  IAccessible* a = QeAccessible::wrap(new FakeIface(item, &deleted));
  ASSERT_NE(a, nullptr);
  IUnknown* unk = nullptr;
  IDispatch* disp = nullptr;
  IOleWindow* ole = nullptr;
  // Set to a non-null value so the test can check that a failed query writes null.
  IEnumVARIANT* en = reinterpret_cast<IEnumVARIANT*>(1);
  ASSERT_EQ(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
  ASSERT_EQ(a->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
  ASSERT_EQ(a->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
  EXPECT_EQ(a->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en)), E_NOINTERFACE);
  EXPECT_EQ(en, nullptr);
  // IUnknown and IDispatch are the same pointer, while IOleWindow is a separate one; all three
  // share one reference count.
  EXPECT_EQ(static_cast<void*>(unk), static_cast<void*>(a));
  EXPECT_EQ(static_cast<void*>(disp), static_cast<void*>(a));
  EXPECT_NE(static_cast<void*>(ole), static_cast<void*>(a));
  unk->Release();
  disp->Release();
  ole->Release();
  // The three Releases above leave the creator's own reference, so the interface is still alive.
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(deleted, 1);
}

TEST_F(Bridge, GetIDsOfNamesKnowsTheStandardNamesExactly) {
  Acc a(QeAccessible::accessibleForRoot(window));
  const wchar_t* names[] = {L"accParent", L"accChildCount", L"accChild", L"accName",
                            L"accValue", L"accDescription", L"accRole", L"accState", L"accHelp",
                            L"accHelpTopic", L"accKeyboardShortcut", L"accFocus",
                            L"accSelection", L"accDefaultAction", L"accSelect", L"accLocation",
                            L"accNavigate", L"accHitTest", L"accDoDefaultAction"};
  // The 19 names map in order to -5000 through -5018.
  for (int k = 0; k < 19; ++k) {
    LPOLESTR n = const_cast<LPOLESTR>(names[k]);
    DISPID id = 0;
    ASSERT_EQ(a->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK) << k;
    EXPECT_EQ(id, -5000 - k);
  }
  // Matching is exact: a different case, a trailing space or an empty name is refused.
  for (const wchar_t* bad : {L"accname", L"accName ", L""}) {
    LPOLESTR n = const_cast<LPOLESTR>(bad);
    DISPID id = 7;
    EXPECT_EQ(a->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
  }
  UINT count = 9;
  EXPECT_EQ(a->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(Bridge, InvokeCallsThePropertiesAndMethods) {
  QePushButton* b = add<QePushButton>(10, 10);
  b->setText(QeString(L"Go"));
  Acc a(QeAccessible::accessibleForRoot(b));
  VARIANT r;
  // A push button's accessible name comes from its text.
  ASSERT_EQ(invoke(a.p, DISPID_ACC_NAME, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  ASSERT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(take(r.bstrVal), L"Go");
  // Child ids are converted as automation converts them: the text "0" is the object itself.
  VARIANT zero;
  VariantInit(&zero);
  zero.vt = VT_BSTR;
  zero.bstrVal = SysAllocString(L"0");
  // A BSTR "0" converts to child id 0, the object itself.
  ASSERT_EQ(invoke(a.p, DISPID_ACC_ROLE, DISPATCH_PROPERTYGET, {zero}, &r), S_OK);
  VariantClear(&zero);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, ROLE_SYSTEM_PUSHBUTTON);
  ASSERT_EQ(invoke(a.p, DISPID_ACC_CHILDCOUNT, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  // The button reports two children.
  EXPECT_EQ(r.lVal, 2);
  // put accValue (child, value): the value comes first in the block.
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(L"typed");
  DISPID put = DISPID_PROPERTYPUT;
  // The value goes first in the block because it is the last parameter; the named
  // DISPID_PROPERTYPUT marks it.
  EXPECT_EQ(invoke(a.p, DISPID_ACC_VALUE, DISPATCH_PROPERTYPUT, {value, self()}, nullptr,
                   nullptr, &put), S_OK);
  VariantClear(&value);
  ASSERT_EQ(invoke(a.p, DISPID_ACC_VALUE, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &r), S_OK);
  EXPECT_EQ(take(r.bstrVal), L"typed");
  // accLocation with four integers passed by reference.
  long l = 0, t = 0, w = 0, h = 0;
  VARIANT refs[4];
  long* places[4] = {&l, &t, &w, &h};
  for (int k = 0; k < 4; ++k) {
    VariantInit(&refs[k]);
    refs[k].vt = VT_BYREF | VT_I4;
    refs[k].plVal = places[k];
  }
  // Reversed, so self is the last argument and refs[0], the left edge, is the first.
  EXPECT_EQ(invoke(a.p, DISPID_ACC_LOCATION, DISPATCH_METHOD, {self(), refs[3], refs[2], refs[1], refs[0]},
                   nullptr), S_OK);
  // 88 by 30 is the size of a button created without a size.
  EXPECT_EQ(w, 88);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(l, qeRound(b->mapToScene(QePointF(0, 0)).x));
  // accHitTest (x, y) inside the button: its content item, child 1, with an object of its own.
  ASSERT_EQ(invoke(a.p, DISPID_ACC_HITTEST, DISPATCH_METHOD, {i4(t + 5), i4(l + 5)}, &r), S_OK);
  ASSERT_EQ(r.vt, VT_DISPATCH);
  EXPECT_EQ(nameOf(r.pdispVal), L"NoNameWidget");
  VariantClear(&r);
  // A point outside every item gives S_FALSE with an empty result.
  EXPECT_EQ(invoke(a.p, DISPID_ACC_HITTEST, DISPATCH_METHOD, {i4(-50), i4(-50)}, &r), S_FALSE);
  EXPECT_EQ(r.vt, VT_EMPTY);
}

TEST_F(Bridge, InvokeRefusesWrongCountsTypesAndMissingPlaces) {
  Acc a(QeAccessible::accessibleForRoot(add<QePushButton>(10, 10)));
  VARIANT r;
  VARIANT word;
  VariantInit(&word);
  word.vt = VT_BSTR;
  word.bstrVal = SysAllocString(L"not a number");
  VARIANT none;
  VariantInit(&none);
  none.vt = VT_UNKNOWN;
  none.punkVal = nullptr;
  UINT argError = 99;
  // result says whether a result place is passed; some calls must fail without one.
  struct Case {
    const char* what;
    DISPID id;
    WORD kind;
    std::vector<VARIANT> args;
    bool result;
    HRESULT expect;
  } cases[] = {
      {"name with two children", DISPID_ACC_NAME, DISPATCH_PROPERTYGET, {self(), self()}, true, DISP_E_BADPARAMCOUNT},
      {"child of accChild missing", DISPID_ACC_CHILD, DISPATCH_PROPERTYGET, {}, true, DISP_E_BADPARAMCOUNT},
      {"hit test with one point", DISPID_ACC_HITTEST, DISPATCH_METHOD, {i4(1)}, true, DISP_E_BADPARAMCOUNT},
      {"child count with an argument", DISPID_ACC_CHILDCOUNT, DISPATCH_PROPERTYGET, {i4(1)}, true, DISP_E_BADPARAMCOUNT},
      {"location without places", DISPID_ACC_LOCATION, DISPATCH_METHOD, {self()}, false, DISP_E_BADPARAMCOUNT},
      {"location with values for places", DISPID_ACC_LOCATION, DISPATCH_METHOD, {self(), i4(1), i4(1), i4(1), i4(1)}, false, DISP_E_TYPEMISMATCH},
      {"role of a word", DISPID_ACC_ROLE, DISPATCH_PROPERTYGET, {word}, true, DISP_E_TYPEMISMATCH},
      {"role of a null object", DISPID_ACC_ROLE, DISPATCH_PROPERTYGET, {none}, true, DISP_E_TYPEMISMATCH},
      {"hit test at a word", DISPID_ACC_HITTEST, DISPATCH_METHOD, {i4(1), word}, true, DISP_E_TYPEMISMATCH},
      {"parent without a result place", DISPID_ACC_PARENT, DISPATCH_PROPERTYGET, {}, false, E_INVALIDARG},
      {"child count without a result place", DISPID_ACC_CHILDCOUNT, DISPATCH_PROPERTYGET, {}, false, E_INVALIDARG},
      {"role put", DISPID_ACC_ROLE, DISPATCH_PROPERTYPUT, {i4(1)}, false, DISP_E_MEMBERNOTFOUND},
      {"select as a property", DISPID_ACC_SELECT, DISPATCH_PROPERTYGET, {i4(1)}, true, DISP_E_MEMBERNOTFOUND},
      {"unknown id", 17, DISPATCH_METHOD, {}, true, DISP_E_MEMBERNOTFOUND},
  };
  for (Case& c : cases) {
    EXPECT_EQ(invoke(a.p, c.id, c.kind, c.args, c.result ? &r : nullptr, &argError), c.expect)
        << c.what;
  }
  // The argument at fault is named by its place in the block.
  EXPECT_EQ(invoke(a.p, DISPID_ACC_HITTEST, DISPATCH_METHOD, {i4(1), word}, &r, &argError),
            DISP_E_TYPEMISMATCH);
  // word sits at index 1 of the block, which is the x coordinate.
  EXPECT_EQ(argError, 1u);
  EXPECT_EQ(a->Invoke(DISPID_ACC_NAME, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &r, nullptr,
                      nullptr),
            E_INVALIDARG);
  // A count of 2 with no array is refused rather than read.
  DISPPARAMS noArray = {nullptr, nullptr, 2, 0};
  EXPECT_EQ(a->Invoke(DISPID_ACC_HITTEST, IID_NULL, 0, DISPATCH_METHOD, &noArray, &r, nullptr,
                      nullptr),
            E_INVALIDARG);
  VariantClear(&word);
}

TEST_F(Bridge, AnswersAndTheirEmptyForms) {
  int deleted = 0;
  QeGraphicsItem* item = add<QeGraphicsItem>(0, 0, 5, 5);
  FakeIface* f = new FakeIface(item, &deleted);
  Acc a(QeAccessible::wrap(f));
  BSTR s = reinterpret_cast<BSTR>(1);
  // An empty value or name gives S_FALSE with a null BSTR.
  EXPECT_EQ(a->get_accValue(self(), &s), S_FALSE);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(a->get_accName(self(), &s), S_FALSE);
  // The name holds a null character in the middle, which must survive the round trip.
  f->name = QeString(L"a\0b", 3);
  ASSERT_EQ(a->get_accName(self(), &s), S_OK);
  EXPECT_EQ(take(s), std::wstring(L"a\0b", 3));
  VARIANT r;
  EXPECT_EQ(a->get_accRole(self(), &r), S_OK);
  // Role 0 answers S_OK with an empty VARIANT.
  EXPECT_EQ(r.vt, VT_EMPTY);
  f->fakeRole = 63;
  EXPECT_EQ(a->get_accRole(self(), &r), S_OK);
  EXPECT_EQ(r.lVal, ROLE_SYSTEM_PANE);
  VARIANT empty;
  VariantInit(&empty);
  IDispatch* d = reinterpret_cast<IDispatch*>(1);
  // A child id VARIANT that is empty is an invalid argument, and the output is set to null.
  EXPECT_EQ(a->get_accChild(empty, &d), E_INVALIDARG);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(a->get_accHelpTopic(&s, self(), nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(a->put_accName(self(), nullptr), DISP_E_MEMBERNOTFOUND);
  // Location: inclusive rectangles become widths; none gives zeros.
  long l = 9, t = 9, w = 9, h = 9;
  EXPECT_EQ(a->accLocation(&l, &t, &w, &h, self()), S_OK);
  EXPECT_EQ(std::vector<long>({l, t, w, h}), std::vector<long>({0, 0, 0, 0}));
  // The rectangle is inclusive: right 19 minus left 10 plus 1 gives a width of 10, and 20 minus 20
  // plus 1 gives a height of 1. The default {0, 0, -1, -1} comes out as 0 by 0.
  f->r = QeRect(10, 20, 19, 20);
  a->accLocation(&l, &t, &w, &h, self());
  EXPECT_EQ(std::vector<long>({l, t, w, h}), std::vector<long>({10, 20, 10, 1}));
  EXPECT_EQ(a->get_accDefaultAction(self(), &s), S_OK);
  EXPECT_EQ(take(s), L"SetFocus");
  // Child 1 has no default action, so it answers S_FALSE.
  EXPECT_EQ(a->get_accDefaultAction(i4(1), &s), S_FALSE);
  EXPECT_EQ(a->accSelect(0, self()), S_FALSE);
  EXPECT_EQ(a->get_accFocus(&r), S_FALSE);
  EXPECT_EQ(r.vt, VT_EMPTY);
}

TEST_F(Bridge, SelectionIsEmptyOneIdOrAnEnumerator) {
  QeGraphicsItem* item = add<QeGraphicsItem>(0, 0, 5, 5);
  FakeIface* f = new FakeIface(item, nullptr);
  Acc a(QeAccessible::wrap(f));
  VARIANT r;
  // No child selected gives S_FALSE; one selected gives its id, 2 here; several give an
  // enumerator.
  f->states = {0, 0};
  EXPECT_EQ(a->get_accSelection(&r), S_FALSE);
  EXPECT_EQ(r.vt, VT_EMPTY);
  f->states = {0, A::StateSelected};
  ASSERT_EQ(a->get_accSelection(&r), S_OK);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 2);
  f->states = {A::StateSelected, 0, A::StateSelected, A::StateSelected | A::StateFocused};
  ASSERT_EQ(a->get_accSelection(&r), S_OK);
  ASSERT_EQ(r.vt, VT_UNKNOWN);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(r.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  VariantClear(&r);
  VARIANT got[4];
  ULONG n = 0;
  // The enumerator holds ids 1, 3 and 4; this reads the first two.
  EXPECT_EQ(e->Next(2, got, &n), S_OK);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(got[0].lVal, 1);
  EXPECT_EQ(got[1].lVal, 3);
  IEnumVARIANT* copy = nullptr;
  ASSERT_EQ(e->Clone(&copy), S_OK);
  // Asking for 4 when 1 is left returns S_FALSE with n 1, and the unused slot is left empty.
  EXPECT_EQ(e->Next(4, got, &n), S_FALSE);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(got[0].lVal, 4);
  EXPECT_EQ(got[1].vt, VT_EMPTY);
  // The clone kept the position it was made at.
  EXPECT_EQ(copy->Next(1, got, &n), S_OK);
  EXPECT_EQ(got[0].lVal, 4);
  EXPECT_EQ(copy->Reset(), S_OK);
  EXPECT_EQ(copy->Skip(2), S_OK);
  EXPECT_EQ(copy->Next(1, got, nullptr), S_OK);
  EXPECT_EQ(got[0].lVal, 4);
  // Skipping past the end answers S_FALSE, and nothing is left to read.
  EXPECT_EQ(copy->Skip(5), S_FALSE);
  EXPECT_EQ(copy->Next(1, got, &n), S_FALSE);
  EXPECT_EQ(n, 0u);
  copy->Release();
  e->Release();
}

TEST_F(Bridge, EveryMethodAnswersEFailOnceTheItemIsDeleted) {
  QePushButton* b = add<QePushButton>(10, 10);
  Acc a(QeAccessible::accessibleForRoot(b));
  IOleWindow* ole = nullptr;
  ASSERT_EQ(a->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
  long count = 0;
  // Confirms the interface worked before its item was deleted.
  ASSERT_EQ(a->get_accChildCount(&count), S_OK);
  delete b;
  IDispatch* d;
  BSTR s;
  VARIANT v;
  long l, t, w, h;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
      {"get_accParent", [&] { return a->get_accParent(&d); }},
      {"get_accChildCount", [&] { return a->get_accChildCount(&count); }},
      {"get_accChild", [&] { return a->get_accChild(i4(1), &d); }},
      {"get_accName", [&] { return a->get_accName(self(), &s); }},
      {"get_accValue", [&] { return a->get_accValue(self(), &s); }},
      {"get_accDescription", [&] { return a->get_accDescription(self(), &s); }},
      {"get_accRole", [&] { return a->get_accRole(self(), &v); }},
      {"get_accState", [&] { return a->get_accState(self(), &v); }},
      {"get_accHelp", [&] { return a->get_accHelp(self(), &s); }},
      {"get_accHelpTopic", [&] { return a->get_accHelpTopic(&s, self(), &l); }},
      {"get_accKeyboardShortcut", [&] { return a->get_accKeyboardShortcut(self(), &s); }},
      {"get_accFocus", [&] { return a->get_accFocus(&v); }},
      {"get_accSelection", [&] { return a->get_accSelection(&v); }},
      {"get_accDefaultAction", [&] { return a->get_accDefaultAction(self(), &s); }},
      {"accSelect", [&] { return a->accSelect(SELFLAG_TAKEFOCUS, self()); }},
      {"accLocation", [&] { return a->accLocation(&l, &t, &w, &h, self()); }},
      {"accNavigate", [&] { return a->accNavigate(NAVDIR_NEXT, self(), &v); }},
      {"accHitTest", [&] { return a->accHitTest(1, 1, &v); }},
      {"accDoDefaultAction", [&] { return a->accDoDefaultAction(self()); }},
      {"put_accName", [&] { return a->put_accName(self(), nullptr); }},
      {"put_accValue", [&] { return a->put_accValue(self(), nullptr); }},
      {"Invoke", [&] {
         return a->Invoke(DISPID_ACC_NAME, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr,
                          nullptr);
       }},
  };
  // Once the item is gone, every call fails with E_FAIL, including put calls with null arguments
  // and Invoke.
  for (const auto& c : calls) EXPECT_EQ(c.second(), E_FAIL) << c.first;
  HWND hwnd;
  // The separate IOleWindow answers E_UNEXPECTED instead.
  EXPECT_EQ(ole->GetWindow(&hwnd), E_UNEXPECTED);
  ole->Release();
}

TEST_F(Bridge, NavigationAndChildrenAreHandedOutAsObjects) {
  QePushButton* first = add<QePushButton>(10, 10);
  first->setAccessibleName(QeString(L"first"));
  QeLabel* second = add<QeLabel>(200, 10, 50, 20);
  second->setAccessibleName(QeString(L"second"));
  Acc w(QeAccessible::accessibleForRoot(window));
  IDispatch* d = nullptr;
  // The window's children are numbered in order of creation: first is 1, second is 2, and 3 does
  // not exist.
  ASSERT_EQ(w->get_accChild(i4(2), &d), S_OK);
  EXPECT_EQ(nameOf(d), L"second");
  d->Release();
  EXPECT_EQ(w->get_accChild(i4(3), &d), S_FALSE);
  EXPECT_EQ(d, nullptr);
  VARIANT r;
  ASSERT_EQ(w->accNavigate(NAVDIR_LASTCHILD, self(), &r), S_OK);
  ASSERT_EQ(r.vt, VT_DISPATCH);
  EXPECT_EQ(nameOf(r.pdispVal), L"second");
  VariantClear(&r);
  // Next from a child id is the next id; from the object itself, its parent's next child.
  ASSERT_EQ(w->accNavigate(NAVDIR_NEXT, i4(1), &r), S_OK);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 2);
  EXPECT_EQ(w->accNavigate(NAVDIR_NEXT, i4(2), &r), S_FALSE);
  Acc f(QeAccessible::accessibleForRoot(first));
  ASSERT_EQ(f->accNavigate(NAVDIR_NEXT, self(), &r), S_OK);
  EXPECT_EQ(nameOf(r.pdispVal), L"second");
  VariantClear(&r);
  // first has no previous sibling.
  EXPECT_EQ(f->accNavigate(NAVDIR_PREVIOUS, self(), &r), S_FALSE);
  // The label at x 200 lies to the right of the button.
  ASSERT_EQ(f->accNavigate(NAVDIR_RIGHT, self(), &r), S_OK);
  EXPECT_EQ(nameOf(r.pdispVal), L"second");
  VariantClear(&r);
  // An unknown direction gives S_FALSE and an empty result.
  EXPECT_EQ(f->accNavigate(99, self(), &r), S_FALSE);
  EXPECT_EQ(r.vt, VT_EMPTY);
  ASSERT_EQ(f->get_accParent(&d), S_OK);
  EXPECT_EQ(d != nullptr, true);
  d->Release();
  // The default action through the bridge, refused on a disabled button.
  EXPECT_EQ(f->accDoDefaultAction(self()), S_OK);
  first->setEnabled(false);
  EXPECT_EQ(f->accDoDefaultAction(self()), S_FALSE);
}

// A QeLabel subclass with its own class entry, so factories can be registered for it alone.
class TestWidget : public QeLabel {
  QE_OBJECT(TestWidget)

 public:
  explicit TestWidget(QeGraphicsItem* parent = nullptr) : QeLabel(parent) {}
  static QeRttiObject* create() { return new TestWidget(); }
};
QE_REGISTER_CLASS(TestWidget, QeLabel, 0)

int g_factoryCalls = 0;
// Counts its calls and never makes an interface.
QeAccessibleInterface* nullFactory(QeRttiObject*) {
  ++g_factoryCalls;
  return nullptr;
}
QeAccessibleInterface* namedFactory(QeRttiObject* o) {
  return new QeAccessibleItem(static_cast<QeGraphicsItem*>(o), A::RoleClient, QeString(L"fromFactory"));
}

TEST_F(Bridge, FactoriesAreFoundUpTheClassChainAndTheFirstRegistrationStays) {
  ASSERT_TRUE(QeAccessible::hasFactories());  // the application registered the push button's
  TestWidget* w = add<TestWidget>(0, 0, 10, 10);
  // Registering null leaves the label's own interface in place.
  QeAccessible::registerFactory(TestWidget::staticMetaClass(), nullptr);
  EXPECT_EQ(text(*ifaceOf(w), A::Name), L"NoNameWidget");
  // A factory that gives nothing lets the search go on up the chain.
  QeAccessible::registerFactory(TestWidget::staticMetaClass(), &nullFactory);
  QeAccessible::registerFactory(TestWidget::staticMetaClass(), &namedFactory);
  // nullFactory is called once and gives nothing, so the search goes on to QeLabel. namedFactory,
  // registered after it, is never used.
  EXPECT_EQ(text(*ifaceOf(w), A::Name), L"NoNameWidget");
  EXPECT_EQ(g_factoryCalls, 1);
  EXPECT_EQ(ifaceOf(w)->role(0), A::RoleStaticText);
  QeCheckBox* box = add<QeCheckBox>(0, 0);
  box->setText(QeString(L"Remember"));
  // The check box's name comes from its text.
  EXPECT_EQ(text(*ifaceOf(box), A::Name), L"Remember");
  EXPECT_EQ(QeAccessible::interfaceFor(nullptr), nullptr);
  EXPECT_EQ(QeAccessible::wrap(nullptr), nullptr);
}

TEST_F(Bridge, OleWindowGivesTheFrameWindowsHandle) {
  QeGraphicsItem* item = add<QeGraphicsItem>(0, 0, 5, 5);
  Acc a(QeAccessible::accessibleForRoot(item));
  IOleWindow* ole = nullptr;
  ASSERT_EQ(a->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
  HWND h = reinterpret_cast<HWND>(1);
  // Before the window is shown there is no handle, so GetWindow answers E_FAIL.
  EXPECT_EQ(ole->GetWindow(&h), E_FAIL);
  window->show(SW_SHOWNOACTIVATE);
  ASSERT_EQ(ole->GetWindow(&h), S_OK);
  // Once the window is shown, GetWindow returns the frame window's handle, even though the item is
  // a plain child item.
  EXPECT_EQ(h, window->winId());
  EXPECT_EQ(ole->ContextSensitiveHelp(TRUE), S_OK);
  ole->Release();
}

}  // namespace

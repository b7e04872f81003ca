// A shown frame window hands its root widget's accessible object to Active Accessibility
// clients asking for the client object, and nothing for other object ids.
#include <windows.h>
#include <oleacc.h>

#include "access_fixture.h"
#include "qegui/QePushButton.h"

namespace {

// Builds a VT_I4 VARIANT holding CHILDID_SELF, which asks an IAccessible about the object itself
// rather than a child.
VARIANT self() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

// Returns the object's name, or an empty string when the BSTR stays null; SysFreeString does
// nothing on null.
std::wstring nameOf(IAccessible* a) {
  BSTR s = nullptr;
  a->get_accName(self(), &s);
  std::wstring out = s ? s : L"";
  SysFreeString(s);
  return out;
}

using AccessibleWindow = AccessWindow;

TEST_F(AccessibleWindow, ClientObjectIsTheRootWidgetWithItsVisibleChildren) {
  window->setAccessibleName(QeString(L"SetupCheckWindow"));
  QePushButton* b = new QePushButton(window);
  b->setText(QeString(L"Install"));
  QePushButton* hidden = new QePushButton(window);
  hidden->setVisible(false);
  window->show(SW_SHOWNOACTIVATE);
  HWND hwnd = window->winId();
  ASSERT_NE(hwnd, nullptr);

  IAccessible* root = nullptr;
  // Asking for OBJID_CLIENT reaches the root widget's accessible object, which is named by the
  // window's accessible name.
  ASSERT_EQ(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), qeIidAccessible,
                                       reinterpret_cast<void**>(&root)),
            S_OK);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(nameOf(root), L"SetupCheckWindow");
  VARIANT role;
  ASSERT_EQ(root->get_accRole(self(), &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
  long count = 0;
  ASSERT_EQ(root->get_accChildCount(&count), S_OK);
  // The hidden button is left out, so only the shown one is counted.
  EXPECT_EQ(count, 1);
  VARIANT one;
  VariantInit(&one);
  one.vt = VT_I4;
  one.lVal = 1;
  IDispatch* d = nullptr;
  // get_accChild hands back an IDispatch that must be queried for IAccessible and then released.
  ASSERT_EQ(root->get_accChild(one, &d), S_OK);
  IAccessible* button = nullptr;
  ASSERT_EQ(d->QueryInterface(qeIidAccessible, reinterpret_cast<void**>(&button)), S_OK);
  d->Release();
  EXPECT_EQ(nameOf(button), L"Install");
  ASSERT_EQ(button->get_accRole(self(), &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
  // The default action focuses the button, just as it does on the item interface.
  EXPECT_EQ(button->accDoDefaultAction(self()), S_OK);
  EXPECT_TRUE(b->hasFocus());
  HWND got = nullptr;
  IOleWindow* ole = nullptr;
  // The child reports the frame window's handle through IOleWindow.
  ASSERT_EQ(button->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&ole)), S_OK);
  EXPECT_EQ(ole->GetWindow(&got), S_OK);
  EXPECT_EQ(got, hwnd);
  ole->Release();
  button->Release();
  root->Release();
}

TEST_F(AccessibleWindow, OnlyTheClientObjectIsAnswered) {
  window->show(SW_SHOWNOACTIVATE);
  HWND hwnd = window->winId();
  ASSERT_NE(hwnd, nullptr);
  // A positive result means an object was handed out; the titlebar and window ids get 0.
  EXPECT_GT(SendMessageW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_TITLEBAR)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_WINDOW)), 0);
}

}  // namespace

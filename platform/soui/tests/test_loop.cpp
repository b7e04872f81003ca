// Message hook, modal loop and message loop: private messages reach the window's map, thread
// timers (SetTimer without a window) fire inside both loops, the owner is disabled while a
// dialog runs, and a WM_QUIT inside a dialog reaches the outer loop.
#include "test_support.h"

using namespace SOUI;
using souitest::AppFixture;
using souitest::TestDlg;

namespace {

using LoopTest = AppFixture;

TEST_F(LoopTest, PrivateMessagesReachTheWindowsMessageMap) {
  TestDlg dlg;
  // Six private messages are posted with wParam 1 to 6 and then the end message with 7. The log
  // must show them in the order posted, each with its wParam.
  const UINT msgs[] = {11110, 11113, 11125, 11126, 11136, 11137};
  dlg.onInit = [&](TestDlg* d) {
    WPARAM wp = 1;
    for (UINT m : msgs) d->PostMessage(m, wp++);
    d->PostMessage(WM_USER + 150, 7);
  };
  dlg.onPrivate = [](TestDlg* d, UINT msg, WPARAM wp) {
    if (msg == WM_USER + 150) d->EndDialog(static_cast<INT_PTR>(wp));
  };
  EXPECT_EQ(dlg.DoModal(), 7);
  std::vector<std::wstring> expected = {L"msg:11110:1", L"msg:11113:2", L"msg:11125:3",
                                        L"msg:11126:4", L"msg:11136:5", L"msg:11137:6",
                                        L"msg:1174:7"};
  EXPECT_EQ(dlg.log, expected);
}

// A thread timer callback gets no user pointer, so the dialog and tick count are kept in globals.
TestDlg* g_dlg = nullptr;
int g_ticks = 0;
// The window handle is null because the timer belongs to the thread. The third tick ends the
// dialog with 42.
void CALLBACK ThreadTick(HWND hwnd, UINT, UINT_PTR, DWORD) {
  EXPECT_EQ(hwnd, nullptr);
  if (++g_ticks == 3 && g_dlg) g_dlg->EndDialog(42);
}

TEST_F(LoopTest, ThreadTimerFiresInsideTheModalLoop) {
  TestDlg dlg;
  g_dlg = &dlg;
  g_ticks = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, ThreadTick);
  ASSERT_NE(timer, 0u);
  INT_PTR r = dlg.DoModal();
  // The timer is killed at once so it cannot tick into the following tests.
  KillTimer(nullptr, timer);
  g_dlg = nullptr;
  EXPECT_EQ(r, 42);
  EXPECT_EQ(g_ticks, 3);
}

int g_runTicks = 0;
void CALLBACK QuitOnSecondTick(HWND, UINT, UINT_PTR, DWORD) {
  if (++g_runTicks == 2) PostQuitMessage(5);
}

// Run keeps dispatching the thread timer; the second tick posts WM_QUIT with 5, which Run returns.
TEST_F(LoopTest, RunDispatchesThreadTimersAndReturnsTheQuitCode) {
  TestDlg main;
  ASSERT_TRUE(main.Create());
  g_runTicks = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, QuitOnSecondTick);
  int r = app_->Run(main.m_hWnd);
  KillTimer(nullptr, timer);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(g_runTicks, 2);
}

HWND g_toDestroy = nullptr;
void CALLBACK DestroyOnTick(HWND, UINT, UINT_PTR, DWORD) {
  if (g_toDestroy) DestroyWindow(g_toDestroy);
  g_toDestroy = nullptr;
}

// Destroying the main window from a timer tick ends Run with 0 and clears the application's main
// window.
TEST_F(LoopTest, DestroyingTheMainWindowEndsRun) {
  TestDlg main;
  ASSERT_TRUE(main.Create());
  g_toDestroy = main.m_hWnd;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, DestroyOnTick);
  EXPECT_EQ(app_->Run(main.m_hWnd), 0);
  KillTimer(nullptr, timer);
  EXPECT_FALSE(main.IsWindow());
  EXPECT_EQ(app_->GetMainWnd(), nullptr);
}

TEST_F(LoopTest, ModalDialogDisablesItsOwnerAndGivesItBack) {
  TestDlg owner;
  ASSERT_TRUE(owner.Create());
  owner.ShowWindow(SW_SHOWNORMAL);
  TestDlg child;
  BOOL ownerEnabledInside = TRUE;
  HWND childOwner = nullptr;
  child.onInit = [&](TestDlg* d) {
    d->PostMessage(WM_USER + 150, 3);
  };
  child.onPrivate = [&](TestDlg* d, UINT msg, WPARAM wp) {
    // Both values are read while the dialog is still running, since this runs inside its loop.
    ownerEnabledInside = IsWindowEnabled(owner.m_hWnd);
    childOwner = GetWindow(d->m_hWnd, GW_OWNER);
    d->EndDialog(static_cast<INT_PTR>(wp));
  };
  EXPECT_EQ(child.DoModal(owner.m_hWnd), 3);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_EQ(childOwner, owner.m_hWnd);
  EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
}

// WM_QUIT with 9 ends DoModal and must still be in the queue afterwards, so the peek loop below
// finds it with its code.
TEST_F(LoopTest, QuitInsideADialogEndsItAndReachesTheOuterLoop) {
  TestDlg dlg;
  dlg.onInit = [](TestDlg*) { PostQuitMessage(9); };
  dlg.DoModal();
  MSG msg;
  bool sawQuit = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) {
      sawQuit = true;
      EXPECT_EQ(msg.wParam, 9u);
    }
  EXPECT_TRUE(sawQuit);
}

}  // namespace

// Named events: clicks reach the event map, user actions raise their events, values set from
// code raise none, subscribers come first, and the dialog defaults of identifiers 1 and 2.
#include <windows.h>
#include <commctrl.h>

#include "test_support.h"

using namespace SOUI;
using souitest::AppFixture;
using souitest::PumpFor;
using souitest::TestDlg;

namespace {

using EventTest = AppFixture;
// The end message, 1174, is WM_USER (1024) plus 150, which is the number the logs show.
constexpr UINT kEnd = WM_USER + 150;  // the test dialog's private message: end with wParam

// Builds the vector of expected log entries to compare with dlg.log.
std::vector<std::wstring> L(std::initializer_list<const wchar_t*> items) {
  return std::vector<std::wstring>(items.begin(), items.end());
}

TEST_F(EventTest, ClickOnANamedButtonReachesItsHandlerInsideTheModalLoop) {
  TestDlg dlg;
  dlg.onInit = [](TestDlg* d) {
    // BM_CLICK is posted, not sent, so it runs only once the modal loop starts. It is queued ahead
    // of kEnd, so the click is logged before the end message.
    PostMessageW(d->FindChildByName(L"btnGo")->GetNativeWnd(), BM_CLICK, 0, 0);
    d->PostMessage(kEnd, 5);
  };
  dlg.onPrivate = [](TestDlg* d, UINT msg, WPARAM wp) {
    if (msg == kEnd) d->EndDialog(static_cast<INT_PTR>(wp));
  };
  EXPECT_EQ(dlg.DoModal(), 5);
  EXPECT_EQ(dlg.log, L({L"click:btnGo", L"msg:1174:5"}));
  EXPECT_FALSE(dlg.IsWindow());
}

// The change events would arrive as posted notifications, so PumpFor gives them time before the
// empty log is checked.
TEST_F(EventTest, ValuesSetFromCodeRaiseNoChangeEvent) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOWNOACTIVATE);
  dlg.Get<SComboBox>(L"comboPick")->SetCurSel(2);
  dlg.Get<SSliderBar>(L"sliderVol")->SetValue(70);
  dlg.Get<SCheckBox>(L"checkA")->SetCheck(TRUE);
  dlg.FindChildByName(L"editName")->SetWindowText(L"set by code");
  dlg.FindChildByName(L"textEcho")->SetWindowText(L"x");
  PumpFor(100);
  EXPECT_TRUE(dlg.log.empty()) << dlg.log.size();
  EXPECT_EQ(dlg.Get<SComboBox>(L"comboPick")->GetCurSel(), 2);
  EXPECT_EQ(dlg.Get<SSliderBar>(L"sliderVol")->GetValue(), 70);
  EXPECT_TRUE(dlg.Get<SCheckBox>(L"checkA")->IsChecked());
  EXPECT_EQ(dlg.FindChildByName(L"editName")->GetWindowText(), L"set by code");
}

// Each native control's state is set first, then the dialog gets the notification the control
// would send. The expected log has one pos entry, from the thumb-track message carrying 55; the
// end-track and thumb-position messages add none.
TEST_F(EventTest, UserPicksAndMovesRaiseTheirEventsWithTheValue) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  HWND combo = dlg.FindChildByName(L"comboPick")->GetNativeWnd();
  HWND slider = dlg.FindChildByName(L"sliderVol")->GetNativeWnd();
  // What the native controls send when the user acts.
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(combo));
  SendMessageW(slider, TBM_SETPOS, TRUE, 55);
  dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 55), reinterpret_cast<LPARAM>(slider));
  dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
  // A scroll message without a new position (the end of a drag) is no move.
  dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 55), reinterpret_cast<LPARAM>(slider));
  EXPECT_EQ(dlg.log, L({L"sel:1", L"pos:55"}));
}

TEST_F(EventTest, CheckBoxReportsTheMousePressBeforeItToggles) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOWNORMAL);
  SendMessageW(dlg.FindChildByName(L"checkA")->GetNativeWnd(), BM_CLICK, 0, 0);
  // The logged check state is 0 at the press and 1 at the click, which shows the press is reported
  // before the toggle.
  EXPECT_EQ(dlg.log, L({L"down:checkA:0", L"click:checkA:1"}));
}

TEST_F(EventTest, EditBoxFocusChangesRaiseFocusEvents) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOWNORMAL);
  SetForegroundWindow(dlg.m_hWnd);
  // Focus moves from editName to editSecret, yet only editName's gain and loss are expected, so
  // editSecret's gain adds no entry to the log.
  dlg.FindChildByName(L"editName")->SetFocus();
  dlg.FindChildByName(L"editSecret")->SetFocus();
  EXPECT_EQ(dlg.log, L({L"focus:editName", L"kill:editName"}));
}

// OnCmd counts each call and returns handle, where true keeps the click from reaching the dialog's
// event map.
class Counter {
 public:
  int calls = 0;
  bool handle = true;
  bool OnCmd(EventCmd* e) {
    calls++;
    return handle;
  }
};

// The first click is handled by the subscriber alone and logs nothing. Once handle is false, the
// click goes on to the map and is logged. After unsubscribing, the counter stays at 2.
TEST_F(EventTest, SubscribersComeBeforeTheEventMapAndCanLeaveTheEventToIt) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  SWindow* go = dlg.FindChildByName(L"btnGo");
  Counter counter;
  ASSERT_TRUE(go->subscribeEvent(EventCmd::EventID, Subscriber(&Counter::OnCmd, &counter)));
  // The same object and function make an equal subscriber: not added twice.
  EXPECT_FALSE(go->subscribeEvent(EventCmd::EventID, Subscriber(&Counter::OnCmd, &counter)));
  SendMessageW(go->GetNativeWnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_TRUE(dlg.log.empty());
  counter.handle = false;
  SendMessageW(go->GetNativeWnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(counter.calls, 2);
  EXPECT_EQ(dlg.log, L({L"click:btnGo"}));
  EXPECT_TRUE(go->GetEventSet()->unsubscribeEvent(EventCmd::EventID,
                                                  Subscriber(&Counter::OnCmd, &counter)));
  SendMessageW(go->GetNativeWnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(counter.calls, 2);
}

// Identifiers 1 and 2 keep the dialog defaults: a click, Enter or Esc ends the dialog with the
// identifier; without such controls Enter and Esc do nothing and WM_CLOSE ends with 2.
TEST_F(EventTest, ControlsWithIdentifierOneOrTwoEndTheDialogWithIt) {
  struct Case {
    const wchar_t* layout;
    const wchar_t* click;  // a control to click, or null
    UINT key;              // a key to press, or 0
    INT_PTR expected;
  } cases[] = {
      {L"LAYOUT:TEST_OKCANCEL", L"btnOk", 0, 1},
      {L"LAYOUT:TEST_OKCANCEL", L"btnCancel", 0, 2},
      {L"LAYOUT:TEST_OKCANCEL", nullptr, VK_RETURN, 1},
      {L"LAYOUT:TEST_OKCANCEL", nullptr, VK_ESCAPE, 2},
      {L"LAYOUT:TEST_PLAIN", nullptr, VK_RETURN, 99},
      {L"LAYOUT:TEST_PLAIN", nullptr, VK_ESCAPE, 99},
      {L"LAYOUT:TEST_PLAIN", L"btnOther", 0, 99},
  };
  // Each case posts its click or key ahead of kEnd with 99. If the action ends the dialog first,
  // DoModal returns the identifier; otherwise kEnd ends it with 99. Keys go to btnOther, so both
  // layouts need that button.
  for (const Case& c : cases) {
    TestDlg dlg(c.layout);
    dlg.onInit = [&c](TestDlg* d) {
      if (c.click) PostMessageW(d->FindChildByName(c.click)->GetNativeWnd(), BM_CLICK, 0, 0);
      if (c.key) {
        HWND target = d->FindChildByName(L"btnOther")->GetNativeWnd();
        PostMessageW(target, WM_KEYDOWN, c.key, 1);
      }
      d->PostMessage(kEnd, 99);
    };
    dlg.onPrivate = [](TestDlg* d, UINT msg, WPARAM wp) {
      if (msg == kEnd) d->EndDialog(static_cast<INT_PTR>(wp));
    };
    EXPECT_EQ(dlg.DoModal(), c.expected) << c.layout << " " << (c.click ? c.click : L"key");
  }
  TestDlg closing(L"LAYOUT:TEST_PLAIN");
  closing.onInit = [](TestDlg* d) { d->PostMessage(WM_CLOSE); };
  // On the plain layout, WM_CLOSE alone ends the dialog with IDCANCEL, which is 2.
  EXPECT_EQ(closing.DoModal(), IDCANCEL);
}

}  // namespace

namespace {

TEST_F(EventTest, TabMovesTheFocusThroughVisibleEnabledControlsInLayoutOrder) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOWNORMAL);
  SetForegroundWindow(dlg.m_hWnd);
  dlg.FindChildByName(L"btnAsk")->EnableWindow(FALSE);
  // Sets Shift in the thread keyboard state so a Tab press moves backward, then dispatches a Tab
  // key-down to the focused window and clears Shift. It returns the name of the child that now has
  // focus, or "?" if focus is on no child.
  auto tab = [&](bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
    DispatchUiMessage(msg);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    for (auto& c : dlg.GetChildren())
      if (c->GetNativeWnd() == GetFocus()) return c->GetName();
    return std::wstring(L"?");
  };
  dlg.FindChildByName(L"editName")->SetFocus();
  EXPECT_EQ(tab(false), L"editSecret");
  EXPECT_EQ(tab(false), L"btnGo");
  // btnAsk was disabled above, so forward Tab goes from btnGo straight to checkA.
  EXPECT_EQ(tab(false), L"checkA") << "the disabled button is skipped";
  EXPECT_EQ(tab(true), L"btnGo");
  dlg.FindChildByName(L"sliderVol")->SetFocus();
  EXPECT_EQ(tab(false), L"editName") << "wraps around";
}

}  // namespace

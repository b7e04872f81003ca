// A host built from a layout shows its controls as native children with names, kinds and ids.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <set>

#include "test_support.h"

using namespace SOUI;
using souitest::AppFixture;
using souitest::TestDlg;

namespace {

// If GetClassNameW fails and returns 0, the result is an empty string.
std::wstring Cls(HWND h) {
  wchar_t b[64];
  int n = GetClassNameW(h, b, 64);
  return std::wstring(b, n > 0 ? n : 0);
}

// The prop handle holds an atom, and its name must start with the five characters "soui:", which
// are stripped. A missing prop gives atom 0 and an empty name, which fails the prefix check and
// returns empty.
std::wstring AtomText(HWND h, const wchar_t* prop) {
  ATOM a = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(h, prop)));
  wchar_t b[256];
  UINT n = a ? GlobalGetAtomNameW(a, b, 256) : 0;
  std::wstring s(b, n);
  EXPECT_EQ(s.compare(0, 5, L"soui:"), 0) << "prefixed: " << s.c_str();
  return s.substr(s.size() >= 5 ? 5 : 0);
}

using LayoutHostTest = AppFixture;

TEST_F(LayoutHostTest, BuildsEveryElementAsANamedNativeControl) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  struct Row {
    const wchar_t* name;
    const wchar_t* kind;
    const wchar_t* nativeClass;
  } rows[] = {
      {L"editName", L"edit", L"Edit"},       {L"editSecret", L"edit", L"Edit"},
      {L"btnGo", L"button", L"Button"},      {L"textEcho", L"text", L"Static"},
      {L"checkA", L"check", L"Button"},      {L"comboPick", L"combobox", L"ComboBox"},
      {L"sliderVol", L"slider", L"msctls_trackbar32"},
      {L"imgPic", L"img", L"Static"},        {L"gifAnim", L"gifplayer", L"SOUI_GifPlayer"},
  };
  // Each row checks the object kind, the dialog as parent, the native class name (compared
  // ignoring case) and the name and kind atoms.
  for (const Row& r : rows) {
    SWindow* w = dlg.FindChildByName(r.name);
    ASSERT_NE(w, nullptr) << r.name;
    EXPECT_STREQ(w->GetObjectClass(), r.kind) << r.name;
    HWND h = w->GetNativeWnd();
    ASSERT_TRUE(IsWindow(h)) << r.name;
    EXPECT_EQ(GetParent(h), dlg.m_hWnd) << r.name;
    EXPECT_EQ(_wcsicmp(Cls(h).c_str(), r.nativeClass), 0) << r.name << " is " << Cls(h).c_str();
    // What an outside driver reads.
    EXPECT_EQ(AtomText(h, L"soui.name"), r.name);
    EXPECT_EQ(AtomText(h, L"soui.kind"), r.kind);
  }
  EXPECT_EQ(dlg.FindChildByName(L"noSuchControl"), nullptr);
  EXPECT_EQ(AtomText(dlg.m_hWnd, L"soui.layout"), L"TEST_DIALOG");
  wchar_t cls[32];
  GetClassNameW(dlg.m_hWnd, cls, 32);
  EXPECT_STREQ(cls, L"JZHOST");

  // Attributes of the layout reach the native controls.
  EXPECT_TRUE(GetWindowLongPtrW(dlg.Get<SEdit>(L"editSecret")->GetNativeWnd(), GWL_STYLE) &
              ES_PASSWORD);
  EXPECT_FALSE(GetWindowLongPtrW(dlg.Get<SEdit>(L"editName")->GetNativeWnd(), GWL_STYLE) &
               ES_PASSWORD);
  EXPECT_FALSE(dlg.FindChildByName(L"textHidden")->IsVisible());
  EXPECT_TRUE(dlg.Get<SCheckBox>(L"checkB")->IsChecked());
  EXPECT_FALSE(dlg.Get<SCheckBox>(L"checkA")->IsChecked());
  EXPECT_EQ(dlg.Get<SComboBox>(L"comboPick")->GetCount(), 3);
  EXPECT_EQ(dlg.Get<SComboBox>(L"comboPick")->GetLBText(1), L"two");
  int lo = -1, hi = -1;
  dlg.Get<SSliderBar>(L"sliderVol")->GetRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  EXPECT_EQ(dlg.Get<SSliderBar>(L"sliderVol")->GetValue(), 30);
  EXPECT_EQ(dlg.FindChildByName(L"imgPic")->GetSkin()->GetName(), L"skin_test");
  // The layout's pos 10,80,80,30 reads back as the left, top, width and height.
  CRect rc = dlg.FindChildByName(L"btnGo")->GetWindowRect();
  EXPECT_EQ(rc.left, 10);
  EXPECT_EQ(rc.top, 80);
  EXPECT_EQ(rc.Width(), 80);
  EXPECT_EQ(rc.Height(), 30);
  RECT client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 300);
  dlg.DestroyWindow();
}

TEST_F(LayoutHostTest, NamedIdentifiersMayBeSharedAndFindByIdGivesTheFirst) {
  // Two names share 10012. The last argument is passed as false.
  const SNamedID ids[] = {{L"textShared1", 10012}, {L"textShared2", 10012}, {L"btnGo", 65551}};
  ASSERT_TRUE(app_->InitXmlNamedID(ids, 3, false));
  EXPECT_EQ(app_->NameToID(L"btnGo"), 65551);
  // A name not in the table maps to 0.
  EXPECT_EQ(app_->NameToID(L"unknown"), 0);
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.FindChildByName(L"textShared1")->GetID(), 10012);
  EXPECT_EQ(dlg.FindChildByName(L"textShared2")->GetID(), 10012);
  // With a shared identifier, FindChildByID returns textShared1, the first of the two.
  EXPECT_EQ(dlg.FindChildByID(10012), dlg.FindChildByName(L"textShared1"));
  EXPECT_EQ(dlg.FindChildByID(65551), dlg.FindChildByName(L"btnGo"));
  // The named identifier is also the native control identifier.
  EXPECT_EQ(GetDlgCtrlID(dlg.FindChildByName(L"btnGo")->GetNativeWnd()), 65551);
}

TEST_F(LayoutHostTest, MissingLayoutCreatesNothing) {
  TestDlg dlg(L"LAYOUT:NO_SUCH_LAYOUT");
  // A missing layout makes Create return null and DoModal return -1.
  EXPECT_EQ(dlg.Create(), nullptr);
  TestDlg modal(L"LAYOUT:NO_SUCH_LAYOUT");
  EXPECT_EQ(modal.DoModal(), -1);
}

// The window's first message (WM_GETMINMAXINFO) already reaches the object.
class FirstMessageHost : public SHostWnd {
 public:
  FirstMessageHost() : SHostWnd(L"LAYOUT:TEST_PLAIN") {}
  std::vector<UINT> seen;
  // Records every message and returns FALSE so each one still gets its normal handling.
  BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT&, DWORD) override {
    seen.push_back(msg);
    return FALSE;
  }
};

TEST_F(LayoutHostTest, ObjectIsBoundFromTheFirstMessage) {
  FirstMessageHost host;
  ASSERT_TRUE(host.Create());
  ASSERT_FALSE(host.seen.empty());
  // WM_NCCREATE and WM_CREATE both reach the override, so the object is bound before creation
  // finishes.
  EXPECT_TRUE(std::find(host.seen.begin(), host.seen.end(), WM_NCCREATE) != host.seen.end());
  EXPECT_TRUE(std::find(host.seen.begin(), host.seen.end(), WM_CREATE) != host.seen.end());
  EXPECT_EQ(GetWindowLongPtrW(host.m_hWnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&host));
}

TEST_F(LayoutHostTest, SkinAndColourAttributesChangeAndReadBack) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  SWindow* echo = dlg.FindChildByName(L"textEcho");
  EXPECT_TRUE(echo->SetAttribute(L"skin", L"skin_states"));
  EXPECT_EQ(echo->GetSkin()->GetName(), L"skin_states");
  EXPECT_EQ(AtomText(echo->GetNativeWnd(), L"soui.skin"), L"skin_states");
  EXPECT_EQ(echo->GetSkin()->GetStates(), 4);
  // The unknown skin is refused and the earlier skin_states stays in place.
  EXPECT_FALSE(echo->SetAttribute(L"skin", L"no_such_skin"));
  EXPECT_EQ(echo->GetSkin()->GetName(), L"skin_states");
  EXPECT_TRUE(echo->SetAttribute(L"colorText", L"#A9A9A9"));
  EXPECT_EQ(echo->GetTextColor(), RGB(0xA9, 0xA9, 0xA9));
  // The colour prop holds the colour plus one.
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetPropW(echo->GetNativeWnd(), L"soui.color")),
            RGB(0xA9, 0xA9, 0xA9) + 1u);
  // "grey" is not parsed as a colour, so the call fails.
  EXPECT_FALSE(echo->SetAttribute(L"colorText", L"grey"));
  EXPECT_TRUE(echo->SetAttribute(L"skin", L""));
  EXPECT_EQ(echo->GetSkin(), nullptr);

  // The rect is left 20, top 30, right 120, bottom 50. The native position is read in screen
  // coordinates and mapped into the dialog's client area before it is compared.
  echo->Move(CRect(20, 30, 120, 50));
  RECT r;
  GetWindowRect(echo->GetNativeWnd(), &r);
  MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right, 120);
  echo->SetVisible(FALSE, TRUE);
  EXPECT_FALSE(echo->IsVisible());
  echo->EnableWindow(FALSE, FALSE);
  EXPECT_TRUE(echo->IsDisabled());
}

TEST_F(LayoutHostTest, GifPlayerShowsItsFramesInTurnWhileVisible) {
  TestDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOWNOACTIVATE);
  auto* gif = dlg.Get<SGifPlayer>(L"gifAnim");
  ASSERT_NE(gif, nullptr);
  ASSERT_GT(gif->GetSkin()->GetFrameCount(), 1);
  std::set<int> frames;
  // Collects frame numbers for up to 30000 ms until three different frames have been seen.
  souitest::PumpUntil([&] {
    frames.insert(gif->GetCurFrame());
    return frames.size() >= 3;
  }, 30000);
  EXPECT_GE(frames.size(), 3u);
  gif->SetVisible(FALSE);
  // The first 100 ms let a pending frame step finish. The frame must then stay the same for 400 ms
  // while the player is hidden.
  souitest::PumpFor(100);
  int stopped = gif->GetCurFrame();
  souitest::PumpFor(400);
  EXPECT_EQ(gif->GetCurFrame(), stopped);
}

}  // namespace

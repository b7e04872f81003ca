// Test support: an application over the test program's own resources, a test dialog that
// records what reaches it, and a message pump.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "soui/soui.h"

namespace souitest {

// Dispatches the thread's messages until done() or the time-out; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
void PumpFor(DWORD ms);

// The folder of the running program, with a trailing backslash.
std::wstring ProgramDir();

// An application whose resources are the test program's own (fixtures.rc).
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  SOUI::SAutoRefPtr<SOUI::IImgDecoderFactory> decoder_;
  SOUI::SAutoRefPtr<SOUI::IRenderFactory> render_;
  SOUI::SAutoRefPtr<SOUI::IResProvider> res_;
  std::unique_ptr<SOUI::SApplication> app_;
};

// The test layout as a dialog; every event and private message it receives is logged.
class TestDlg : public SOUI::SHostDialog {
 public:
  explicit TestDlg(const wchar_t* layout = L"LAYOUT:TEST_DIALOG") : SHostDialog(layout) {}
  std::function<void(TestDlg*)> onInit;
  std::function<void(TestDlg*, UINT, WPARAM)> onPrivate;
  std::vector<std::wstring> log;

  template <class T>
  T* Get(const wchar_t* name) {
    return FindChildByName2<T>(name);
  }

 protected:
  BOOL OnInitDialog(HWND, LPARAM) {
    if (onInit) onInit(this);
    return TRUE;
  }
  LRESULT OnPrivate(UINT msg, WPARAM wp, LPARAM) {
    log.push_back(L"msg:" + std::to_wstring(msg) + L":" + std::to_wstring(wp));
    if (onPrivate) onPrivate(this, msg, wp);
    return 0;
  }
  void OnGo() { log.push_back(L"click:btnGo"); }
  void OnCheckA() {
    log.push_back(L"click:checkA:" + std::to_wstring(Get<SOUI::SCheckBox>(L"checkA")->IsChecked()));
  }
  void OnCheckADown(SOUI::EventLButtonDown*) {
    log.push_back(L"down:checkA:" + std::to_wstring(Get<SOUI::SCheckBox>(L"checkA")->IsChecked()));
  }
  void OnSel(SOUI::EventCBSelChange* e) { log.push_back(L"sel:" + std::to_wstring(e->nCurSel)); }
  void OnPos(SOUI::EventSliderPos* e) { log.push_back(L"pos:" + std::to_wstring(e->nPos)); }
  void OnFocus(SOUI::EventSetFocus* e) { log.push_back(std::wstring(L"focus:") + e->nameFrom); }
  void OnKill(SOUI::EventKillFocus* e) { log.push_back(std::wstring(L"kill:") + e->nameFrom); }

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btnGo", OnGo)
    EVENT_NAME_COMMAND(L"checkA", OnCheckA)
    EVENT_NAME_HANDLER(L"checkA", SOUI::EventLButtonDown, OnCheckADown)
    EVENT_NAME_HANDLER(L"comboPick", SOUI::EventCBSelChange, OnSel)
    EVENT_NAME_HANDLER(L"sliderVol", SOUI::EventSliderPos, OnPos)
    EVENT_NAME_HANDLER(L"editName", SOUI::EventSetFocus, OnFocus)
    EVENT_NAME_HANDLER(L"editName", SOUI::EventKillFocus, OnKill)
  EVENT_MAP_END()

  BEGIN_MSG_MAP_EX(TestDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(11110, OnPrivate)
    MESSAGE_HANDLER_EX(11113, OnPrivate)
    MESSAGE_HANDLER_EX(11125, OnPrivate)
    MESSAGE_HANDLER_EX(11126, OnPrivate)
    MESSAGE_HANDLER_EX(11136, OnPrivate)
    MESSAGE_HANDLER_EX(11137, OnPrivate)
    MESSAGE_RANGE_HANDLER_EX(WM_USER + 100, WM_USER + 200, OnPrivate)
    CHAIN_MSG_MAP(SOUI::SHostDialog)
  END_MSG_MAP()
};

}  // namespace souitest

// The relogin prompt and the close dialog: small modal questions whose result the main window
// acts on.
#pragma once

#include <winsock2.h>  // before windows.h, which the toolkit's headers bring

#include "soui/soui.h"

// After the account was logged in elsewhere: 0 leave the program ("ctrlBtnOut"), 1 log in again
// ("ctrlBtnRelogin").
class CReLoginDlg : public SOUI::SHostDialog {
 public:
  CReLoginDlg() : SHostDialog(L"LAYOUT:XML_ReloginWin") {}

 protected:
  void OnOut() { EndDialog(0); }
  void OnRelogin() { EndDialog(1); }

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"ctrlBtnOut", OnOut)
    EVENT_NAME_COMMAND(L"ctrlBtnRelogin", OnRelogin)
  EVENT_MAP_END()
};

// When the main window is closed: 0 quit ("btnOk" with "ctrlCheckClose" checked), 1 switch user
// ("btnOk" otherwise), 10 dismissed ("btn_close" or WM_CLOSE). The two check boxes act as one
// choice.
class CCloseDlg : public SOUI::SHostDialog {
 public:
  enum { kQuit = 0, kSwitchUser = 1, kDismissed = 10 };
  CCloseDlg() : SHostDialog(L"LAYOUT:XML_CloseWin") {}

 protected:
  BOOL OnInitDialog(HWND focus, LPARAM init);
  void OnOk();
  void OnClose() { EndDialog(kDismissed); }
  void OnCloseDown(SOUI::EventLButtonDown* e);
  void OnSwitchDown(SOUI::EventLButtonDown* e);

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btnOk", OnOk)
    EVENT_NAME_COMMAND(L"btn_close", OnClose)
    EVENT_NAME_HANDLER(L"ctrlCheckClose", SOUI::EventLButtonDown, OnCloseDown)
    EVENT_NAME_HANDLER(L"ctrlSwitchUser", SOUI::EventLButtonDown, OnSwitchDown)
  EVENT_MAP_END()

  BEGIN_MSG_MAP_EX(CCloseDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnClose)
    CHAIN_MSG_MAP(SOUI::SHostDialog)
  END_MSG_MAP()

 private:
  SOUI::SCheckBox* quit_ = nullptr;
  SOUI::SCheckBox* switch_ = nullptr;
};

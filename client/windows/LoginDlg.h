// The modal login window: applies server.ini, points the RPC channel at the socket server and
// starts the version check; fills in the remembered account, checks the input, starts the login
// and shows its result; remembers the account on success and ends with 1, or with 0 when closed.
#pragma once

#include <winsock2.h>  // before windows.h, which the toolkit's headers bring

#include <cstdint>
#include <string>

#include "Messages.h"
#include "soui/soui.h"

class CLoginDlg : public SOUI::SHostDialog {
 public:
  // The rectangle of the window it takes the place of (all 0 for the first login).
  CLoginDlg(int left, int top, int right, int bottom);
  ~CLoginDlg() override;

 protected:
  BOOL OnInitDialog(HWND focus, LPARAM init);
  void OnLogin();
  void OnClose();
  void OnMin();
  void OnEditSetFocus(SOUI::EventSetFocus* e);
  void OnEditKillFocus(SOUI::EventKillFocus* e);
  LRESULT OnLoginState(UINT msg, WPARAM state, LPARAM);
  LRESULT OnForceUpdate(UINT msg, WPARAM force, LPARAM);

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"ctrlBtnLogin", OnLogin)
    EVENT_NAME_COMMAND(L"btn_close", OnClose)
    EVENT_NAME_COMMAND(L"btn_min", OnMin)
    EVENT_NAME_HANDLER(L"ctrlEditId", SOUI::EventSetFocus, OnEditSetFocus)
    EVENT_NAME_HANDLER(L"ctrlEditPassword", SOUI::EventSetFocus, OnEditSetFocus)
    EVENT_NAME_HANDLER(L"ctrlEditId", SOUI::EventKillFocus, OnEditKillFocus)
    EVENT_NAME_HANDLER(L"ctrlEditPassword", SOUI::EventKillFocus, OnEditKillFocus)
  EVENT_MAP_END()

  BEGIN_MSG_MAP_EX(CLoginDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnClose)
    MESSAGE_HANDLER_EX(WM_LOGIN_STATE, OnLoginState)
    MESSAGE_HANDLER_EX(WM_FORCE_UPDATE, OnForceUpdate)
    CHAIN_MSG_MAP(SOUI::SHostDialog)
  END_MSG_MAP()

 private:
  static void OnVersionEvent(intptr_t value, void* owner);
  static void OnLoginStateEvent(intptr_t value, void* owner);

  void InitLoginData();
  void removeListeners();
  void setTip(const std::wstring& text);
  void saveAccount();

  RECT place_;
  bool listening_ = false;
  SOUI::SEdit* editId_ = nullptr;
  SOUI::SEdit* editPassword_ = nullptr;
  SOUI::SWindow* tips_ = nullptr;
  SOUI::SWindow* red_ = nullptr;
  SOUI::SWindow* version_ = nullptr;
};

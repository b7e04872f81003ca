/*
 * Runs the login dialog: on init it finds its controls, fills in the remembered user name and
 * password, places itself over the window it replaces and, through InitLoginData, applies the
 * server configuration and starts the version check. Version and login-state events arrive as bus
 * callbacks with this as owner and are posted to the window as WM_FORCE_UPDATE and WM_LOGIN_STATE,
 * so their handlers run on the window's own thread. A login state of 1 saves the account and ends
 * with 1; closing logs out, closes the socket and ends with 0; listeners are removed before either
 * end.
 */
#include "LoginDlg.h"

#include <winsock2.h>
#include <windows.h>

#include "FrameworkContext.h"
#include "LogStream.h"
#include "login/LoginNetwork.h"
#include "room/RoomLizard.h"
#include "SavedPassword.h"
#include "UpdateProgram.h"
#include "WindowRules.h"
#include "config/ServerIni.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "socket/ServerSocket.h"
#include "vqcommon/cfg.h"
#include "vqcommon/text.h"
#include "vqcommon/util.h"

using namespace SOUI;

CLoginDlg::CLoginDlg(int left, int top, int right, int bottom)
    : SHostDialog(L"LAYOUT:XML_LoginWnd") {
  place_.left = left;
  place_.top = top;
  place_.right = right;
  place_.bottom = bottom;
}

CLoginDlg::~CLoginDlg() { removeListeners(); }

BOOL CLoginDlg::OnInitDialog(HWND, LPARAM) {
  editId_ = FindChildByName2<SEdit>(L"ctrlEditId");
  editPassword_ = FindChildByName2<SEdit>(L"ctrlEditPassword");
  tips_ = FindChildByName(L"textLoginTips");
  red_ = FindChildByName(L"ctrlTextRed");
  version_ = FindChildByName(L"ctrlTextVersion");

  std::wstring user = JZ::cfg::get("username");
  if (!user.empty() && editId_) editId_->SetWindowText(user);

  std::wstring password = loadSavedPassword();
  if (!password.empty() && editPassword_) editPassword_->SetWindowText(password);
  // The local copy is zeroed once the edit holds the text; for an empty string the size is 0 and
  // nothing is written.
  SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));

  setTip(L"");
  InitLoginData();

  // Only a non-empty rectangle moves the window: the all-zero rectangle of the first login leaves
  // the layout's position.
  if (place_.left != place_.right) MoveWindow(&place_, TRUE);

  if (version_) {
    std::string local = LoginLizard::instance().getLocalVersion();
    version_->SetWindowText(L"V " + JZ::text::toWideString(local.c_str(), -1, CP_ACP));
  }
  return TRUE;
}

void CLoginDlg::InitLoginData() {
  LoginLizard& login = LoginLizard::instance();
  RoomLizard::instance();

  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  // The flag keeps a second call from registering the handlers twice; they go in before
  // checkVersion so a version event it raises has a receiver.
  if (!listening_) {
    bus->addListener(EVENT_VERSION, OnVersionEvent, this);
    bus->addListener(EVENT_LOGIN_STATE, OnLoginStateEvent, this);
    listening_ = true;
  }

  ServerConfig config = loadServerConfig();
  if (!config.desc.empty()) LOG_LINE(1) << L"run env: " << config.desc;
  // Base URL, cache URL and server type into the context; host and port to the RPC channel.
  applyServerConfig(config);

  login.checkVersion();
}

void CLoginDlg::removeListeners() {
  if (!listening_) return;
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  bus->removeListener(EVENT_VERSION, this);
  bus->removeListener(EVENT_LOGIN_STATE, this);
  listening_ = false;
}

void CLoginDlg::setTip(const std::wstring& text) {
  if (tips_) tips_->SetWindowText(text);
  if (red_) red_->SetVisible(!text.empty(), FALSE);
}

void CLoginDlg::OnLogin() {
  std::wstring id = editId_ ? editId_->GetWindowText() : std::wstring();
  std::wstring password = editPassword_ ? editPassword_->GetWindowText() : std::wstring();
  // A missing ID is reported first, with the text depending on whether the password is missing
  // too.
  if (id.empty()) {
    setTip(password.empty() ? L"请输入ID与密码" : L"请输入 ID ");
    return;
  }
  if (password.empty()) {
    setTip(L"请输入密码");
    return;
  }
  std::string narrowId = JZ::text::toNarrowString(id.c_str(), -1, CP_ACP);
  std::string narrowPassword = JZ::text::toNarrowString(password.c_str(), -1, CP_ACP);
  // The wide password is zeroed before the login call and the narrow copy after it returns.
  SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));
  LoginLizard::instance().login(1, narrowId, narrowPassword);
  if (!narrowPassword.empty()) SecureZeroMemory(&narrowPassword[0], narrowPassword.size());
}

void CLoginDlg::saveAccount() {
  std::wstring id = editId_ ? editId_->GetWindowText() : std::wstring();
  std::wstring password = editPassword_ ? editPassword_->GetWindowText() : std::wstring();
  JZ::cfg::set("username", id.c_str());
  storeSavedPassword(password);
  if (!password.empty()) SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));
  JZ::cfg::save();
}

LRESULT CLoginDlg::OnLoginState(UINT, WPARAM wp, LPARAM) {
  int state = static_cast<int>(static_cast<intptr_t>(wp));
  // Any state other than 1 only shows its tip and keeps the dialog open for another try.
  if (state != 1) {
    setTip(loginStateTip(state));
    return 0;
  }
  saveAccount();
  // Listeners go before the dialog ends so no event posts to this window after it closes.
  removeListeners();
  EndDialog(1);
  return 0;
}

LRESULT CLoginDlg::OnForceUpdate(UINT, WPARAM force, LPARAM) {
  if (!force) return 0;
  CUpdateProgram update(1);
  update.DoModal(m_hWnd);
  return 0;
}

void CLoginDlg::OnClose() {
  LoginLizard::instance().logoutOrClose();
  FrameworkContext::instance().getSocket()->close();
  removeListeners();
  EndDialog(0);
}

void CLoginDlg::OnMin() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); }

void CLoginDlg::OnEditSetFocus(EventSetFocus* e) {
  SWindow* edit = FindChildByName(e->nameFrom);
  if (edit) edit->SetAttribute(L"skin", L"image_edit_out_png");
}

void CLoginDlg::OnEditKillFocus(EventKillFocus* e) {
  SWindow* edit = FindChildByName(e->nameFrom);
  if (edit) edit->SetAttribute(L"skin", L"image_edit_in_png");
}

void CLoginDlg::OnVersionEvent(intptr_t, void* owner) {
  CLoginDlg* self = static_cast<CLoginDlg*>(owner);
  // Only update mode 2, the forced one, posts; wParam 1 makes OnForceUpdate open the update
  // window.
  if (LoginLizard::instance().updateMode() == 2) ::PostMessageW(self->m_hWnd, WM_FORCE_UPDATE, 1, 0);
}

void CLoginDlg::OnLoginStateEvent(intptr_t value, void* owner) {
  CLoginDlg* self = static_cast<CLoginDlg*>(owner);
  JZ::util::OutputDebugStringExA("OnLoginState state: %d\r\n", static_cast<int>(value));
  // State 11 is logged but never reaches the window.
  if (value == 11) return;
  ::PostMessageW(self->m_hWnd, WM_LOGIN_STATE, static_cast<WPARAM>(value), 0);
}

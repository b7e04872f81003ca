/*
 * Is the main window and the LiveVoiceView of its live_ controller: the controller decides, and
 * the methods here draw UI states, place the volume tip, fill the microphone box and run the two
 * timers. Login and room states arrive as bus callbacks that post WM_LOGIN_STATE and
 * WM_ROOM_STATE, so they are handled on the window's message loop; room states go straight to
 * live_. closeReason_ holds the close flow chosen in OnClose or OnLoginState until live voice
 * exits, when a posted ROOM_STATE_LOGOUT makes live_ call closeStep(), which clears it and quits
 * or logs out.
 */
#include "MainDlg.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "FrameworkContext.h"
#include "LoginDlg.h"
#include "login/LoginNetwork.h"
#include "room/RoomLizard.h"
#include "room/RoomStates.h"
#include "SmallDialogs.h"
#include "UpdateProgram.h"
#include "WindowRules.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "log/WriteLog.h"
#include "socket/ServerSocket.h"
#include "vqcommon/cfg.h"
#include "vqcommon/text.h"
#include "vqcommon/util.h"

using namespace SOUI;
using VQ::audio::DeviceInfo;

// live_ gets *this as its view while the window is still being built; its constructor only stores
// the references.
CMainDlg::CMainDlg() : SHostWnd(L"LAYOUT:XML_MAINWND"), live_(*this, RoomLizard::instance()) {}

CMainDlg::~CMainDlg() {
  // The window lives until the process ends; when the message loop returns first, its
  // listeners go with the object so that no fire reaches a freed window.
  if (listening_) {
    DispatchEvent* bus = FrameworkContext::instance().getEventBus();
    bus->removeListener(EVENT_LOGIN_STATE, this);
    bus->removeListener(EVENT_ROOM_STATE, this);
  }
}

namespace {
// The client library is loaded by the launcher as the process starts.
const ULONGLONG kProcessStart = ::GetTickCount64();
}  // namespace

// Milliseconds since the process started (wall time; the C run time's clock() may count
// processor time instead).
double CMainDlg::processClock() {
  return static_cast<double>(::GetTickCount64() - kProcessStart);
}

bool CMainDlg::connected() { return FrameworkContext::instance().getSocket()->isConnected(); }

BOOL CMainDlg::OnInitDialog(HWND, LPARAM) {
  start_ = FindChildByName(L"btnStartPushStream");
  end_ = FindChildByName(L"ctrlEndPush");
  bk_ = FindChildByName(L"ctrlButtonBk");
  gif_ = FindChildByName(L"gifPushStream");
  slider_ = FindChildByName2<SSliderBar>(L"ctrlSliderAudio");
  audioTips_ = FindChildByName(L"ctrlAudioTips");
  micBox_ = FindChildByName2<SComboBox>(L"ctrlComomDevice");
  buttonTips_ = FindChildByName(L"ctrlButtonTips");
  buttonTipsBk_ = FindChildByName(L"ctrlButtonTipsbk");
  errorTips_ = FindChildByName(L"ctrlTextErrorTips");
  newVersion_ = FindChildByName(L"ctrlBtnNewVersion");
  close_ = FindChildByName(L"btn_close");

  // The hint's rectangle is recorded only when both hint controls exist; the hint is then moved 13
  // pixels left of it.
  if (buttonTipsBk_ && buttonTips_) tipsRect_ = buttonTips_->GetWindowRect();
  if (end_) {
    end_->SetVisible(FALSE, TRUE);
    if (errorTips_) errorTips_->SetVisible(FALSE, TRUE);
  }

  if (micBox_)
    micBox_->GetEventSet()->subscribeEvent(EventCBSelChange::EventID,
                                           Subscriber(&CMainDlg::OnMicSel, this));

  if (buttonTips_) {
    buttonTips_->SetAttribute(L"colorText", L"#A9A9A9");
    buttonTips_->SetWindowText(L"请进入房间并上麦");
    CRect rc = tipsRect_;
    rc.left -= 13;
    buttonTips_->Move(rc);
  }
  if (buttonTipsBk_) buttonTipsBk_->SetAttribute(L"skin", L"image_tips_bg1_png");

  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  if (!listening_) {
    bus->addListener(EVENT_LOGIN_STATE, OnLoginStateEvent, this);
    bus->addListener(EVENT_ROOM_STATE, OnRoomStateEvent, this);
    listening_ = true;
  }
  // The saved volume and microphone id load after the listeners are in place; the key "volunm"
  // must stay the same as the one OnSlider writes.
  live_.start(JZ::cfg::get("volunm"), JZ::cfg::get("micid"));
  // The new-version button shows when an update is offered (1) or forced (2).
  if (newVersion_) newVersion_->SetVisible(LoginLizard::instance().updateMode() >= 1, TRUE);

  RoomLizard& room = RoomLizard::instance();
  // Both signals are connected before probeDevices so whatever the probe reports has a receiver.
  room.getAudio()->sigLiveState.connect(this, &CMainDlg::onLiveState);
  room.getAudio()->sigMicList.connect(this, &CMainDlg::onMicList);
  room.probeDevices();
  return TRUE;
}

void CMainDlg::showUiState(int state) {
  // Each helper ignores a control missing from the layout, so a state paints whatever subset of
  // controls exists.
  auto skin = [](SWindow* c, const wchar_t* name) {
    if (c) c->SetAttribute(L"skin", name);
  };
  auto text = [](SWindow* c, const wchar_t* t) {
    if (c) c->SetWindowText(t);
  };
  auto enable = [](SWindow* c, bool on) {
    if (c) c->EnableWindow(on ? TRUE : FALSE, FALSE);
  };
  auto show = [](SWindow* c, bool on) {
    if (c) c->SetVisible(on ? TRUE : FALSE, TRUE);
  };
  auto focus = [](SWindow* c) {
    if (c) c->SetFocus();
  };
  switch (state) {
    // State 0 is idle with start disabled, and the idle timer's state 1 enables it later; state 9
    // is the same idle look with start enabled at once.
    case 0:
      skin(start_, L"image_startStreamBtn_png");
      text(start_, L"开始");
      if (start_) start_->SetAttribute(L"colorText", L"#F6D001");
      enable(start_, false);
      show(end_, false);
      skin(bk_, L"image_tuiliu_bg2_png");
      show(gif_, false);
      enable(slider_, true);
      break;
    case 1:
      enable(start_, true);
      focus(start_);
      break;
    case 2:
      enable(start_, false);
      break;
    // State 3 waits for the voice user: both buttons and the slider are disabled.
    case 3:
      skin(start_, L"image_jingyin_btn_png");
      text(start_, L"");
      enable(start_, false);
      show(end_, true);
      enable(end_, false);
      skin(bk_, L"image_tuiliu_bg1_png");
      enable(slider_, false);
      break;
    case 4:
      enable(end_, true);
      focus(end_);
      break;
    case 5:
      skin(start_, L"image_jingyin_btn_png");
      text(start_, L"");
      enable(start_, true);
      enable(end_, true);
      focus(end_);
      skin(bk_, L"image_tuiliu_bg1_png");
      show(gif_, true);
      enable(slider_, true);
      break;
    case 6:
      skin(start_, L"image_jingyin_btn_png");
      text(start_, L"");
      skin(bk_, L"image_tuiliu_bg1_png");
      show(gif_, true);
      break;
    case 7:
      skin(start_, L"image_jieshu_btn_2_png");
      text(start_, L"");
      skin(bk_, L"image_tuiliu_bg3_png");
      show(gif_, false);
      break;
    case 8:
      enable(end_, false);
      break;
    case 9:
      skin(start_, L"image_startStreamBtn_png");
      text(start_, L"开始");
      if (start_) start_->SetAttribute(L"colorText", L"#F6D001");
      enable(start_, true);
      focus(start_);
      show(end_, false);
      skin(bk_, L"image_tuiliu_bg2_png");
      show(gif_, false);
      break;
    default:
      break;
  }
}

void CMainDlg::setSlider(int value) {
  if (slider_) slider_->SetValue(value);
}

void CMainDlg::showVolumeTip(int v) {
  if (!audioTips_) return;
  wchar_t number[16];
  _snwprintf(number, 16, L"%d", v);
  number[15] = 0;
  audioTips_->SetWindowText(number);
  if (slider_) {
    CRect sr = slider_->GetWindowRect();
    CRect tr = audioTips_->GetWindowRect();
    int x = 0, width = 0;
    // volumeTipPlace gets x and width from the slider's edges and the value; the tip keeps its own
    // top and bottom.
    volumeTipPlace(sr.left, sr.right, v, &x, &width);
    audioTips_->Move(CRect(x, tr.top, x + width, tr.bottom));
  }
}

void CMainDlg::hideStartHint() {
  if (buttonTips_) buttonTips_->SetVisible(FALSE, TRUE);
  if (buttonTipsBk_) buttonTipsBk_->SetVisible(FALSE, TRUE);
}

void CMainDlg::startIdleTimer() { SetTimer(kTimerIdle, 1500); }

void CMainDlg::showErrorTip(const std::wstring& text) {
  if (!errorTips_) return;
  if (text.empty()) {
    errorTips_->SetVisible(FALSE, TRUE);
    return;
  }
  errorTips_->SetWindowText(text);
  errorTips_->SetVisible(TRUE, TRUE);
  // OnTimer hides the tip again when this timer ends.
  SetTimer(kTimerErrorTip, 2900);
}

void CMainDlg::OnTimer(UINT_PTR id) {
  if (id == kTimerIdle) {
    // Both timers are killed on their first tick, so each acts once per start.
    KillTimer(kTimerIdle);
    live_.onIdleTimer();
  } else if (id == kTimerErrorTip) {
    KillTimer(kTimerErrorTip);
    showErrorTip(L"");
  } else {
    SetMsgHandled(FALSE);
  }
}

void CMainDlg::OnStart() { live_.onStart(processClock(), connected()); }

void CMainDlg::OnEnd() { live_.onEnd(processClock(), connected()); }

void CMainDlg::OnSlider(EventSliderPos* e) {
  std::wstring saved = live_.onSlider(e->nPos);
  // Every slider move is stored and saved at once.
  JZ::cfg::set("volunm", saved.c_str());
  JZ::cfg::save();
}

bool CMainDlg::OnMicSel(EventCBSelChange* e) {
  // An out-of-range choice stores nothing; the event is still reported as handled.
  if (!live_.onMicChosen(e->nCurSel)) return true;
  JZ::cfg::set("micid", live_.micIdText().c_str());
  JZ::cfg::save();
  return true;
}

void CMainDlg::showMicrophones(const std::vector<DeviceInfo>& devices, int selected) {
  if (!micBox_) return;
  micBox_->ResetContent();
  for (const DeviceInfo& device : devices)
    micBox_->InsertItem(-1, L"  " + JZ::text::toWideString(device.name.c_str(), -1, CP_UTF8));
  if (!devices.empty()) micBox_->SetCurSel(selected);
}

void CMainDlg::onMicList(std::vector<DeviceInfo> devices) { live_.onMicList(devices); }

void CMainDlg::onLiveState(int state) {
  JZ::util::OutputDebugStringExA("OnLiveState type: %d\r\n", state);
  if (state == VQ::audio::kLiveEntered) {
    live_.onLiveEntered();
  } else if (state == VQ::audio::kLiveExited) {
    // Only an exit during a close flow posts the logout room state; an ordinary end of live voice
    // does nothing here.
    if (closeReason_ != kNone) PostMessage(WM_ROOM_STATE, ROOM_STATE_LOGOUT, 0);
  }
}

LRESULT CMainDlg::OnRoomState(UINT, WPARAM wp, LPARAM) {
  live_.onRoomState(static_cast<int>(static_cast<intptr_t>(wp)));
  return 0;
}

void CMainDlg::closeStep() {
  int reason = closeReason_;
  // The reason is read and cleared first, so a second ROOM_STATE_LOGOUT finds kNone and does
  // nothing.
  closeReason_ = kNone;
  if (reason == kQuit) {
    // Quitting waits a second and exits only when the audio room has been left.
    if (!RoomLizard::instance().isInAudioRoom()) {
      ::Sleep(1000);
      exit(0);
    }
  } else if (reason == kSwitchUser || reason == kRelogin) {
    LoginLizard::instance().logout(1);
  }
}

bool CMainDlg::loginAgain() {
  RECT rc;
  GetWindowRect(&rc);
  ShowWindow(SW_HIDE);
  CLoginDlg login(rc.left, rc.top, rc.right, rc.bottom);
  // The login dialog gets this window's rectangle to take its place; only an end code of 1, a
  // successful login, returns true.
  return login.DoModal(nullptr) == 1;
}

void CMainDlg::OnClose() {
  CCloseDlg dlg;
  INT_PTR result = dlg.DoModal(m_hWnd);
  // Cleared first, so a dialog result other than quit or switch user leaves no close flow pending.
  closeReason_ = kNone;
  if (result == CCloseDlg::kQuit) {
    closeReason_ = kQuit;
    LoginLizard::instance().logoutOrClose();
    ::Sleep(1000);
    exit(0);
  }
  if (result != CCloseDlg::kSwitchUser) return;
  // Live voice is ended before kSwitchUser is set; a live-exited signal arriving while the reason
  // is set posts the logout state that runs closeStep.
  live_.onEnd(processClock(), connected());
  closeReason_ = kSwitchUser;
  LoginLizard::instance().logoutOrClose();
  // A login window closed without success ends the process; after success the controls are
  // repainted in state 9.
  if (!loginAgain()) exit(0);
  live_.paint(9);
  ShowWindow(SW_SHOWNORMAL);
  Invalidate();
  if (close_) close_->Invalidate();
}

LRESULT CMainDlg::OnLoginState(UINT, WPARAM wp, LPARAM) {
  int state = static_cast<int>(static_cast<intptr_t>(wp));
  // Only login state 13 starts the relogin flow.
  if (state != 13) return 0;
  closeReason_ = kRelogin;
  LoginLizard::instance().logoutOrClose();
  CReLoginDlg relogin;
  // An end code of 0 from the relogin dialog quits after the one-second wait.
  if (relogin.DoModal(m_hWnd) == 0) {
    ::Sleep(1000);
    exit(0);
  }
  if (!loginAgain()) exit(0);
  live_.paint(9);
  // The box is reset to a single default entry until a new device list fills it.
  if (micBox_) {
    micBox_->ResetContent();
    micBox_->InsertItem(-1, L"  默认");
    micBox_->SetCurSel(0);
  }
  if (end_) end_->SetVisible(FALSE, TRUE);
  ShowWindow(SW_SHOWNORMAL);
  if (close_) close_->Invalidate();
  return 0;
}

void CMainDlg::OnMin() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); }

void CMainDlg::OnNewVersion() {
  // Opened from the new-version button with argument 0; the login window's forced update passes 1.
  CUpdateProgram update(0);
  update.DoModal(m_hWnd);
}

// The value travels in wParam and is handled later by OnLoginState on the window's thread.
void CMainDlg::OnLoginStateEvent(intptr_t value, void* owner) {
  CMainDlg* self = static_cast<CMainDlg*>(owner);
  JZ::util::OutputDebugStringExA("OnLoginState state: %d\r\n", static_cast<int>(value));
  ::PostMessageW(self->m_hWnd, WM_LOGIN_STATE, static_cast<WPARAM>(value), 0);
}

void CMainDlg::OnRoomStateEvent(intptr_t value, void* owner) {
  CMainDlg* self = static_cast<CMainDlg*>(owner);
  JZ::util::OutputDebugStringExA("OnRoomState nIndex: %d\r\n", static_cast<int>(value));
  ::PostMessageW(self->m_hWnd, WM_ROOM_STATE, static_cast<WPARAM>(value), 0);
}

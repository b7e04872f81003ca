// The main window after login: live-voice controls (start/mute, end, microphone box, volume),
// room states as controls and short tips, and the close, user-switch and relogin flows.
#pragma once

#include <winsock2.h>  // before windows.h, which the toolkit's headers bring

#include <cstdint>
#include <string>
#include <vector>

#include "LiveVoiceController.h"
#include "Messages.h"
#include "soui/soui.h"
#include "vqaudio/IAudio.h"

// The live-voice rules live in LiveVoiceController; this window draws them (LiveVoiceView) and
// runs the close, user-switch and relogin flows.
class CMainDlg : public SOUI::SHostWnd, public sigslot::has_slots, private LiveVoiceView {
 public:
  enum CloseReason { kNone = 0, kQuit = 1, kSwitchUser = 2, kRelogin = 3 };
  enum { kTimerIdle = 100, kTimerErrorTip = 108 };

  CMainDlg();
  ~CMainDlg() override;

 protected:
  BOOL OnInitDialog(HWND focus, LPARAM init);
  void OnClose();
  void OnMin();
  void OnNewVersion();
  void OnEnd();
  void OnStart();
  void OnTimer(UINT_PTR id);
  void OnSlider(SOUI::EventSliderPos* e);
  bool OnMicSel(SOUI::EventCBSelChange* e);
  LRESULT OnLoginState(UINT, WPARAM state, LPARAM);
  LRESULT OnRoomState(UINT, WPARAM state, LPARAM);

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnClose)
    EVENT_NAME_COMMAND(L"btn_min", OnMin)
    EVENT_NAME_COMMAND(L"ctrlBtnNewVersion", OnNewVersion)
    EVENT_NAME_COMMAND(L"ctrlEndPush", OnEnd)
    EVENT_NAME_COMMAND(L"btnStartPushStream", OnStart)
    EVENT_NAME_HANDLER(L"ctrlSliderAudio", SOUI::EventSliderPos, OnSlider)
  EVENT_MAP_END()

  BEGIN_MSG_MAP_EX(CMainDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnClose)
    MSG_WM_TIMER(OnTimer)
    MESSAGE_HANDLER_EX(WM_LOGIN_STATE, OnLoginState)
    MESSAGE_HANDLER_EX(WM_ROOM_STATE, OnRoomState)
    CHAIN_MSG_MAP(SOUI::SHostWnd)
  END_MSG_MAP()

 private:
  static void OnLoginStateEvent(intptr_t value, void* owner);
  static void OnRoomStateEvent(intptr_t value, void* owner);
  void onLiveState(int state);
  void onMicList(std::vector<VQ::audio::DeviceInfo> devices);

  // LiveVoiceView: the controls of the UI states 0 to 9, slider, tips and the microphone box.
  void showUiState(int state) override;
  void setSlider(int value) override;
  void showVolumeTip(int v) override;
  void showErrorTip(const std::wstring& text) override;
  void hideStartHint() override;
  void showMicrophones(const std::vector<VQ::audio::DeviceInfo>& devices, int selected) override;
  void startIdleTimer() override;
  void closeStep() override;
  bool connected();
  static double processClock();
  // Hides the main window, runs a login window in its place; false when it was closed.
  bool loginAgain();

  SOUI::SWindow* start_ = nullptr;
  SOUI::SWindow* end_ = nullptr;
  SOUI::SWindow* bk_ = nullptr;
  SOUI::SWindow* gif_ = nullptr;
  SOUI::SSliderBar* slider_ = nullptr;
  SOUI::SWindow* audioTips_ = nullptr;
  SOUI::SComboBox* micBox_ = nullptr;
  SOUI::SWindow* buttonTips_ = nullptr;
  SOUI::SWindow* buttonTipsBk_ = nullptr;
  SOUI::SWindow* errorTips_ = nullptr;
  SOUI::SWindow* newVersion_ = nullptr;
  SOUI::SWindow* close_ = nullptr;

  LiveVoiceController live_;
  int closeReason_ = kNone;
  SOUI::CRect tipsRect_;
  bool listening_ = false;
};

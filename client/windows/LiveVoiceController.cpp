/*
 * Keeps the live-voice controls in numbered UI states: paint() shows a state on the view and, only
 * for 0, 5, 6 and 7, also changes mode_ and the room's microphone. A start from idle paints 2 and
 * enters live voice; onLiveEntered then asks for the device lists and paints 5, turning the
 * microphone on. Later starts switch between 6 (on) and 7 (muted), the slider mutes at 0, and room
 * states from the window handle failures and the return to idle.
 */
#include "LiveVoiceController.h"

#include <winsock2.h>
#include <windows.h>

#include <cwchar>

#include "WindowRules.h"
#include "log/WriteLog.h"
#include "room/RoomLive.h"
#include "room/RoomStates.h"
#include "vqcommon/text.h"

using VQ::audio::DeviceInfo;

namespace {
const char kFile[] = "windows\\LiveVoiceController.cpp";
}

LiveVoiceController::LiveVoiceController(LiveVoiceView& view, RoomLive& room)
    : view_(view), room_(room) {}

void LiveVoiceController::start(const std::wstring& savedVolume, const std::wstring& savedMicId) {
  // Stored from the voice library's UTF-8 id, so read back as UTF-8: an id outside the ANSI
  // code page must match again after a restart.
  micId_ = JZ::text::toNarrowString(savedMicId.c_str(), -1, CP_UTF8);
  // An empty saved volume keeps the member's default; a value such as 150 falls back to
  // kDefaultVolume (80), while 35 is kept.
  if (!savedVolume.empty()) {
    wchar_t* end = nullptr;
    long v = std::wcstol(savedVolume.c_str(), &end, 10);
    volume_ = (v < 0 || v > 100) ? kDefaultVolume : static_cast<int>(v);
  }
  volumeTip(volume_);
  view_.setSlider(volume_);
  paint(9);
}

std::wstring LiveVoiceController::micIdText() const {
  return JZ::text::toWideString(micId_.c_str(), -1, CP_UTF8);
}

void LiveVoiceController::paint(int uiState) {
  view_.showUiState(uiState);
  switch (uiState) {
    case 0:
      mode_ = kIdle;
      // The timer's end calls onIdleTimer(), which paints 1 and so re-enables start only after the
      // delay.
      view_.startIdleTimer();
      break;
    case 5:
    case 6:
      micOn();
      break;
    case 7:
      micOff();
      break;
    default:
      break;
  }
}

void LiveVoiceController::micOn() {
  view_.setSlider(volume_);
  volumeTip(volume_);
  room_.setMicOn(true);
  mode_ = kLiveMicOn;
}

// The saved volume stays: unmuting brings it back.
void LiveVoiceController::micOff() {
  view_.setSlider(0);
  volumeTip(0);
  room_.setMicOn(false);
  mode_ = kLiveMicOff;
}

void LiveVoiceController::volumeTip(int v) {
  view_.showVolumeTip(v);
  room_.setMicVolume(v);
}

void LiveVoiceController::onStart(double now, bool connected) {
  if (!connected) {
    writeLog("LiveVoiceController::onStart", kFile, __LINE__, LOG_INFO,
             "main: start ignored, not connected");
    return;
  }
  // stopMark_ is set by onEnd; a stop at 5000 ms followed by a start at 5600 ms gives 600 < 1000,
  // so that start is dropped.
  if (now - stopMark_ < kRestartGapMs) {
    writeLog("LiveVoiceController::onStart", kFile, __LINE__, LOG_INFO,
             "main: start ignored, within a second of the last stop");
    return;
  }
  stopMark_ = 0;
  view_.hideStartHint();
  if (mode_ == kIdle) {
    paint(2);
    room_.enterLive();
  } else if (mode_ == kLiveMicOn) {
    paint(7);
  } else {
    paint(6);
  }
}

void LiveVoiceController::onEnd(double now, bool connected) {
  if (!connected) return;
  stopMark_ = now;
  paint(8);
  room_.exitLive();
}

std::wstring LiveVoiceController::onSlider(int v) {
  volume_ = v;
  // A nonzero value while muted unmutes through paint(6), whose micOn already applies the new
  // volume_; moving to 0 while the microphone is on mutes through paint(7), and in idle only
  // volume_ changes.
  if (v != 0) {
    if (mode_ == kLiveMicOff) paint(6);
    volumeTip(v);
  } else if (mode_ == kLiveMicOn) {
    paint(7);
  }
  wchar_t text[16];
  // _snwprintf leaves the buffer unterminated when the text fills it, so the last element is
  // zeroed; 42 gives L"42".
  _snwprintf(text, 16, L"%d", v);
  text[15] = 0;
  return text;
}

bool LiveVoiceController::onMicChosen(int index) {
  if (index < 0 || index >= static_cast<int>(mics_.size())) return false;
  micId_ = mics_[index].id;
  // An entry with an empty id still counts as chosen and becomes the saved id, but no device is
  // selected in the room.
  if (!micId_.empty()) room_.selectMic(micId_);
  return true;
}

int LiveVoiceController::fillMicrophones(const std::vector<DeviceInfo>& devices) {
  mics_ = devices;
  int selected = 0;
  for (size_t i = 0; i < mics_.size(); ++i)
    if (!micId_.empty() && mics_[i].id == micId_) selected = static_cast<int>(i);
  view_.showMicrophones(mics_, selected);
  return selected;
}

void LiveVoiceController::onLiveEntered() {
  VQ::audio::IAudio* audio = room_.getAudio();
  audio->getMicList();
  audio->getSpeakerList();
  paint(5);
}

void LiveVoiceController::onMicList(const std::vector<DeviceInfo>& devices) {
  if (devices.empty()) {
    // With no devices the room is still given "0" to select, and the box keeps its earlier
    // contents.
    room_.selectMic("0");
    return;
  }
  int selected = fillMicrophones(devices);
  // selected indexes mics_, which fillMicrophones just set from this non-empty list, so it is in
  // range.
  room_.selectMic(mics_[selected].id);
}

void LiveVoiceController::onIdleTimer() { paint(1); }

void LiveVoiceController::onRoomState(int state) {
  switch (state) {
    case ROOM_STATE_ENTERED:
    case ROOM_STATE_CHAIR_SIT:
    case ROOM_STATE_LOGOUT_FIRST:
    case ROOM_STATE_SPEAK_ALLOWED:
      break;
    case ROOM_STATE_WAIT_VOICE_USER:
      paint(3);
      break;
    case ROOM_STATE_PUSH_STOPPED:
      room_.unInitLive();
      paint(0);
      break;
    case ROOM_STATE_VOICE_USER:
      room_.initLive();
      break;
    case ROOM_STATE_LOGOUT:
      view_.closeStep();
      break;
    case ROOM_STATE_INIT_REFUSED:
    case ROOM_STATE_NOT_LIVE:
      paint(0);
      break;
    case ROOM_STATE_MIC_LIST:
      // The probe's list; no microphone is selected on the voice object.
      fillMicrophones(room_.getDevices());
      break;
    // A failed start re-enables the start button through state 1; a failed stop re-enables the end
    // button through state 4.
    case ROOM_STATE_START_FAILED:
      paint(1);
      break;
    case ROOM_STATE_STOP_FAILED:
      paint(4);
      break;
    case ROOM_STATE_NO_VOICE_USER:
      paint(0);
      view_.showErrorTip(roomStateTip(state));
      break;
    case ROOM_STATE_VOICE_ENTER_FAILED:
    case ROOM_STATE_VOICE_LOST:
      // The voice room was not entered or was lost: live voice has ended, so the window goes
      // back to idle instead of showing "live" with nothing sent.
      paint(0);
      view_.showErrorTip(L"失败");
      break;
    default:
      view_.showErrorTip(roomStateTip(state));
      break;
  }
}

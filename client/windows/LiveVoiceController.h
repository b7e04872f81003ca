// The main window's live voice without a window: the UI states 0 to 9 of the live-voice controls
// and the mode they leave behind, the start and end buttons, the volume slider, the microphone
// box and what each room state does. The main window draws what the controller asks for through
// LiveVoiceView; the room scenario driver runs this same controller with a view that prints, so
// the window's rules are tested where they live.
#pragma once

#include <string>
#include <vector>

#include "vqaudio/IAudio.h"

class RoomLive;

// What the controller asks of the screen.
class LiveVoiceView {
 public:
  virtual ~LiveVoiceView() = default;
  // The look of the live-voice controls in a UI state (skins, texts, enabled, shown, focus).
  virtual void showUiState(int uiState) = 0;
  // The slider's position (not reported back as a move).
  virtual void setSlider(int value) = 0;
  // The volume number over the slider's thumb.
  virtual void showVolumeTip(int value) = 0;
  // A short error tip; an empty text hides it.
  virtual void showErrorTip(const std::wstring& text) = 0;
  // Hides the hint above the start button.
  virtual void hideStartHint() = 0;
  // The microphone box: the devices' names, with one selected (not reported back as a choice).
  virtual void showMicrophones(const std::vector<VQ::audio::DeviceInfo>& devices,
                               int selected) = 0;
  // Starts the one-shot idle timer (1500 ms); its end calls onIdleTimer().
  virtual void startIdleTimer() = 0;
  // Room state 14: the close step of whichever close flow runs.
  virtual void closeStep() = 0;
};

class LiveVoiceController {
 public:
  enum Mode { kIdle = 0, kLiveMicOn = 1, kLiveMicOff = 2 };
  // A start within this many milliseconds of a stop is ignored.
  static const int kRestartGapMs = 1000;
  static const int kDefaultVolume = 80;

  LiveVoiceController(LiveVoiceView& view, RoomLive& room);

  // At start: the saved volume ("volunm"; missing, unreadable or outside 0 to 100: 80) and the
  // saved microphone id ("micid", stored as text from the id's UTF-8) from the configuration
  // store; shows the volume and UI state 9.
  void start(const std::wstring& savedVolume, const std::wstring& savedMicId);

  // Paints a UI state and does its part in the voice: 0 idle (and the idle timer), 5 and 6 the
  // microphone on at the saved volume, 7 the microphone off.
  void paint(int uiState);

  // The start button at time now (ms): ignored while not connected or within kRestartGapMs of
  // the last stop; idle starts live voice, live mutes or unmutes.
  void onStart(double now, bool connected);
  // The end button: ends live voice while connected.
  void onEnd(double now, bool connected);
  // The slider moved to v (0 to 100): the saved volume; returns its text for the store.
  std::wstring onSlider(int v);
  // An item of the microphone box was chosen: true when it names a device, whose id then is
  // the saved one (micIdText() gives it for the store).
  bool onMicChosen(int index);
  // The live voice object's signals.
  void onLiveEntered();
  void onMicList(const std::vector<VQ::audio::DeviceInfo>& devices);
  // A room state (the window's posted message).
  void onRoomState(int state);
  void onIdleTimer();

  int mode() const { return mode_; }
  int volume() const { return volume_; }
  const std::string& micId() const { return micId_; }
  // The saved microphone id as the store keeps it (wide text from UTF-8).
  std::wstring micIdText() const;

 private:
  void micOn();
  void micOff();
  void volumeTip(int v);
  // Shows devices with the last one carrying the saved id selected (0 when none); returns it.
  int fillMicrophones(const std::vector<VQ::audio::DeviceInfo>& devices);

  LiveVoiceView& view_;
  RoomLive& room_;
  int mode_ = kIdle;
  int volume_ = kDefaultVolume;
  double stopMark_ = 0;  // when live voice was last stopped here; 0: never
  std::string micId_;    // UTF-8
  std::vector<VQ::audio::DeviceInfo> mics_;
};

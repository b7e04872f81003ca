// Live voice: asking the service to start and stop live push, waiting for the voice user
// identifier (push 100151), joining and leaving the voice room through the voice library, and
// the microphone probe that lists the computer's microphones.
//
// Threads: the reply and push handlers run on the network thread; initLive, unInitLive,
// probeDevices, the voice objects' signals, the microphone helpers and updateTimer run on the UI
// thread (the voice library is called from the UI thread only, except isInAudioRoom).
// The live flag, the voice user identifier and the wait start are kept under the live-voice lock;
// code holding it may send requests (the socket lock is a leaf) but fires states only after
// releasing it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "room/Room.h"
#include "vqaudio/IAudio.h"

class RoomLive : public Room, public sigslot::has_slots {
 public:
  // How long the start waits for push 100151 before state 30 (checked on the 2000 ms tick).
  static const int kVoiceUserWaitMs = 5000;

  bool isInAudioRoom() override;
  void enterLive() override;
  void exitLive() override;
  void onLogout() override;
  // The push-wait watchdog, on every tick of the login object's timer (UI thread).
  void updateTimer(int elapsedMs) override;

  // Joins the voice room of the current room as the voice user (the window, on state 12).
  // Refused with state 17 while live, without a room id that fits the voice room numbers
  // (1 to 2^31-1) or without a voice user identifier.
  void initLive();
  // Leaves the voice room and shuts the voice SDK down (the window, on state 7); state 18 when
  // not live.
  void unInitLive();
  // Tells the service whether the account's chair speaks ("SetChairSpeakOnOff").
  void setChairSpeakOnOff(bool on);

  // The live voice object, made on first use and kept for the life of the process.
  VQ::audio::IAudio* getAudio();
  // Starts the microphone probe (the window, when it opens); state 21 once the list is in.
  void probeDevices();
  // A copy of the probe's microphone list.
  std::vector<VQ::audio::DeviceInfo> getDevices();

  // What the window does to the live voice object, in one place (UI thread):
  // the microphone on or off (capture and sending) together with the chair's speech switch;
  void setMicOn(bool on);
  // the microphone volume, 0 to 100 (the voice library takes twice that);
  int setMicVolume(int volume);
  // the microphone by device id; the voice library's result.
  int selectMic(const std::string& deviceId);

  bool isLive();
  bool isWaitingForVoiceUser();
  std::string voiceUserId();

  // The clock of the push wait in milliseconds (GetTickCount64 unless a test sets another).
  typedef double (*Clock)();
  static void setClock(Clock clock);

 protected:
  RoomLive();
  // Only test objects end: they take their listeners and voice objects along.
  ~RoomLive() override;

  std::recursive_mutex liveLock_;

 private:
  void OnStartPush(const wire::Received<wire::StartPushReply>& reply);
  void OnStopPush(const wire::Received<wire::StopPushReply>& reply);
  void On100151(const wire::Received<wire::VoiceUserPush>& push);

  // Signals of the live voice object and of the probe (UI thread).
  void onLiveState(int state);
  void onProbeLiveState(int state);
  void onProbeMicList(std::vector<VQ::audio::DeviceInfo> devices);

  // The common end of live voice on this side: flag and user cleared, room left, SDK shut down.
  void leaveVoiceRoomLocked();
  void sendStopPush();

  VQ::audio::IAudio* audio_ = nullptr;
  VQ::audio::IAudio* probe_ = nullptr;  // UI thread only; set while a probe runs
  std::string voiceUserId_;
  bool live_ = false;
  double waitStart_ = 0;  // 0: not waiting for push 100151
  std::vector<VQ::audio::DeviceInfo> micList_;
};

// The voice-room object behind IAudio: an SDK delegate and a poll-timer receiver over the
// process's one SDK context.
#pragma once

// IAudio.h first: it brings winsock2.h in ahead of windows.h.
#include "vqaudio/IAudio.h"

#include <string>

#include "gmesdk/gmesdk.h"
#include "TimerRegistry.h"

namespace VQ {
namespace audio {

class Audiowrapper : public IAudio, public ITMGDelegate, public ITimerFunc {
 public:
  Audiowrapper() = default;
  // Stops the poll timer and withdraws the object as the SDK's delegate, so neither calls into
  // it afterwards. It neither leaves the room nor uninitialises the SDK.
  ~Audiowrapper() override;

  int initAudio(const char* userId, int application) override;
  void uninitAudio() override;
  void enterRoom(int roomId, int team, int roomType, int reserved, int mode) override;
  void exitRoom() override;
  bool isInRoom() override;
  void poll() override;
  void changeGameAudioMode(int mode) override;
  void changeRoomType(int roomType) override;
  int pauseAudio() override;
  int resumeAudio() override;
  int enableLoopback(bool on) override;
  void setMicEnabled(bool on) override;
  int enableMic(bool on) override;
  void setMicDeviceVolume(int volume) override;
  int setMicVolume(int volume) override;
  int selectMic(const char* deviceId) override;
  void getMicList() override;
  void setSpeakerEnabled(bool on) override;
  int enableSpeaker(bool on) override;
  void setSpeakerDeviceVolume(int volume) override;
  int setSpeakerVolume(int volume) override;
  int selectSpeaker(const char* deviceId) override;
  void getSpeakerList() override;
  int startAccompany(const char* filePath, bool loopBack, int loopCount, int msTime) override;
  int stopAccompany(int duckerTime) override;
  int pauseAccompany() override;
  int resumeAccompany() override;
  int setAccompanyVolume(int volume) override;
  int getAccompanyVolume() override;
  int setVoiceChangeType(int type) override;
  int setKaraokeType(int type) override;

  // ITMGDelegate: SDK events, from inside the context's Poll.
  void onSdkEvent(int type, const char* data) override;
  // ITimerFunc: the 33 ms poll tick.
  void onTimer(int timerId) override;

 private:
  void pump();
  void onEnterAnswer(const char* data);
  void onMemberUpdate(const char* data);
  ITMGAudioCtrl* audioCtrl() const { return context_ ? context_->GetAudioCtrl() : nullptr; }
  ITMGAudioEffectCtrl* effectCtrl() const {
    return context_ ? context_->GetAudioEffectCtrl() : nullptr;
  }

  ITMGContext* context_ = nullptr;
  std::string userId_;
  UINT_PTR timer_ = 0;
  bool delegateSet_ = false;
  // A room entry the SDK refused at once; reported as kLiveEnterFailed on the next poll, on the
  // same road as the SDK's own answers.
  bool entryRefused_ = false;
};

}  // namespace audio
}  // namespace VQ

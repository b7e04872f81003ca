// Audio control of the SDK context: capture and playback devices, sending and receiving, volumes
// and the device lists.
#pragma once

#include "tmg_types.h"

class ITMGAudioCtrl {
 public:
  virtual int PauseAudio() = 0;
  virtual int ResumeAudio() = 0;
  virtual int EnableLoopBack(bool enable) = 0;

  // Microphone: the capture device, the sending of the captured stream, and both at once.
  virtual int EnableAudioCaptureDevice(bool enable) = 0;
  virtual int EnableAudioSend(bool enable) = 0;
  virtual int EnableMic(bool enable) = 0;
  virtual int SetMicVolume(int volume) = 0;  // 0..200, 100 leaves the level as captured
  virtual int GetMicVolume() = 0;
  virtual int SelectMic(const char* deviceId) = 0;
  virtual int GetMicListCount() = 0;
  // Fills at most count entries; returns how many were filled.
  virtual int GetMicList(TMGAudioDeviceInfo* list, int count) = 0;

  // Speaker: the playback device, the receiving of the room's streams, and both at once.
  virtual int EnableAudioPlayDevice(bool enable) = 0;
  virtual int EnableAudioRecv(bool enable) = 0;
  virtual int EnableSpeaker(bool enable) = 0;
  virtual int SetSpeakerVolume(int volume) = 0;  // 0..200
  virtual int GetSpeakerVolume() = 0;
  virtual int SelectSpeaker(const char* deviceId) = 0;
  virtual int GetSpeakerListCount() = 0;
  virtual int GetSpeakerList(TMGAudioDeviceInfo* list, int count) = 0;

 protected:
  ~ITMGAudioCtrl() {}
};

// The voice-room interface of vqaudio.dll: initialise the voice SDK for a user, enter and leave
// a voice room, switch and select microphones and speakers, set volumes, play background music,
// and learn of the SDK's events through seven signals.
#pragma once

#include <string>
#include <vector>

#include "vqaudio/export.h"
#include "vqaudio/signals.h"

namespace VQ {
namespace audio {

// One audio device: the SDK's identifier (what selectMic/selectSpeaker take) and its display
// name, both UTF-8.
struct DeviceInfo {
  std::string id;
  std::string name;
};

// Values of IAudio::sigLiveState.
enum LiveState {
  kLiveEntered = 1,       // the voice room was entered
  kLiveExited = 2,        // the voice room was left
  kLiveDisconnected = 3,  // the connection to the voice room was lost
  // The voice room could not be entered: the SDK refused the entry at once or answered it with
  // a non-zero result.
  kLiveEnterFailed = -1,
};

// Every operation runs on the thread that called initAudio first (the thread's message loop
// serves the 33 ms poll timer), and every signal is emitted on that thread. Without an SDK
// context (before initAudio, after uninitAudio) operations do nothing and return 0 or false;
// the list operations then emit an empty list. Other results are the SDK's, unchanged.
class IAudio {
 public:
  virtual ~IAudio() {}

  // application: 1 selects the first application identifier and key, any other value the second.
  virtual int initAudio(const char* userId, int application) = 0;
  virtual void uninitAudio() = 0;
  // reserved is not used. The outcome arrives on sigLiveState.
  virtual void enterRoom(int roomId, int team, int roomType, int reserved, int mode) = 0;
  virtual void exitRoom() = 0;
  virtual bool isInRoom() = 0;
  virtual void poll() = 0;
  virtual void changeGameAudioMode(int mode) = 0;
  virtual void changeRoomType(int roomType) = 0;
  virtual int pauseAudio() = 0;
  virtual int resumeAudio() = 0;
  virtual int enableLoopback(bool on) = 0;
  // Capture device, then sending.
  virtual void setMicEnabled(bool on) = 0;
  virtual int enableMic(bool on) = 0;
  virtual void setMicDeviceVolume(int volume) = 0;
  virtual int setMicVolume(int volume) = 0;
  virtual int selectMic(const char* deviceId) = 0;
  // Emits sigMicList.
  virtual void getMicList() = 0;
  // Playback device, then receiving.
  virtual void setSpeakerEnabled(bool on) = 0;
  virtual int enableSpeaker(bool on) = 0;
  virtual void setSpeakerDeviceVolume(int volume) = 0;
  virtual int setSpeakerVolume(int volume) = 0;
  virtual int selectSpeaker(const char* deviceId) = 0;
  // Emits sigSpeakerList.
  virtual void getSpeakerList() = 0;
  virtual int startAccompany(const char* filePath, bool loopBack, int loopCount, int msTime) = 0;
  virtual int stopAccompany(int duckerTime) = 0;
  virtual int pauseAccompany() = 0;
  virtual int resumeAccompany() = 0;
  virtual int setAccompanyVolume(int volume) = 0;
  virtual int getAccompanyVolume() = 0;
  virtual int setVoiceChangeType(int type) = 0;
  virtual int setKaraokeType(int type) = 0;

  // A LiveState value.
  xsignals::signal<void(int)> sigLiveState;
  // Kind 1 joined, 2 left, 3 audio on, 4 audio off; the user identifiers (UTF-8).
  xsignals::signal<void(int, std::vector<std::string>)> sigMemberUpdate;
  // 1 a speaker was added, 0 one was removed.
  xsignals::signal<void(int)> sigSpeakerDeviceState;
  xsignals::signal<void(std::vector<DeviceInfo>)> sigSpeakerList;
  // 1 a microphone was added, 0 one was removed.
  xsignals::signal<void(int)> sigMicDeviceState;
  xsignals::signal<void(std::vector<DeviceInfo>)> sigMicList;
  // Background music reached its end; always 1.
  xsignals::signal<void(int)> sigAccompanyFinished;
};

// A new voice-room object on every call. The caller owns it and destroys it with delete, on the
// thread that uses it; all objects share the process's one SDK context.
VQAUDIO_API IAudio* getAudioManager();

}  // namespace audio
}  // namespace VQ

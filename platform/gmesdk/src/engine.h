// The SDK's process-wide state. Every interface object works on this one record under its lock;
// events are queued here and handed to the delegate by ITMGContext::Poll.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gmesdk/gmesdk.h"

namespace gmesdk {

struct Device {
  std::string id;
  std::string name;
};

enum class RoomState { kNone, kEntering, kEntered };

// What Poll does with an event just before it hands it out: an enter answer settles the room
// state, a room event is handed out only while that same entry holds.
enum class EventAction { kNone, kEnterAnswer, kRoomEvent };

struct Event {
  int type = 0;
  std::string data;  // JSON text handed to the delegate
  EventAction action = EventAction::kNone;
  uint64_t entry = 0;  // the room entry an enter answer belongs to
  bool entered = false;  // an enter answer that admits the user
};

struct Accompaniment {
  bool playing = false;
  bool paused = false;
  std::string path;
  int loopCount = 1;
  int passMs = 0;
  uint64_t startedAt = 0;  // GetTickCount64 when the running stretch began
  uint64_t playedMs = 0;   // played before the running stretch (pauses)
  int volume = 100;
};

struct Engine {
  CRITICAL_SECTION lock;

  bool initialised = false;
  std::string appId;
  std::string user;
  std::string appVersion;
  // Changes on every Init and Uninit; Poll stops handing out a batch taken under another value.
  uint64_t generation = 0;
  ITMGDelegate* delegate = nullptr;
  std::deque<Event> queue;
  int pollDepth = 0;

  RoomState room = RoomState::kNone;
  std::string roomId;
  int roomType = 0;
  int teamId = 0;
  int audioMode = 0;
  int gameAudioMode = 0;
  // Numbers room entries; an enter answer whose entry is no longer current is dropped.
  uint64_t entry = 0;
  int recvMixStreams = 0;
  std::string pttAuth;

  std::vector<Device> mics;
  std::vector<Device> speakers;
  bool devicesLoaded = false;
  std::string selectedMic;
  std::string selectedSpeaker;
  bool captureOn = false;
  bool sendOn = false;
  bool playOn = false;
  bool recvOn = false;
  bool loopback = false;
  bool audioPaused = false;
  int micVolume = 100;
  int speakerVolume = 100;
  int systemMicVolume = 100;
  int systemSpeakerVolume = 100;

  Accompaniment accompany;

  // Synthetic voice stream to a loopback UDP address (GMESDK_VOICE_SINK).
  uint32_t voiceSeq = 0;        // frames sent in the current room
  uint64_t voiceClock = 0;      // GetTickCount64 up to which frames have been sent; 0: idle
  int voiceType = 0;
  int karaokeType = 0;
};

// The state record; created on first use and kept for the life of the process.
Engine& engine();

class Locked {
 public:
  Locked() : e_(engine()) { EnterCriticalSection(&e_.lock); }
  ~Locked() { LeaveCriticalSection(&e_.lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  Engine* operator->() { return &e_; }
  Engine& operator*() { return e_; }

 private:
  Engine& e_;
};

// Appends an event for the next Poll. Lock held.
void queueEvent(Engine& e, int type, std::string data);

// The built-in device lists, or those named by the environment. Lock held.
void loadDevices(Engine& e);
void ensureDevices(Engine& e);

// Resets what a session changes: room, audio switches, accompaniment, queued events. Lock held.
void resetSession(Engine& e);

// Queues the accompaniment's finish event once its time has run out. Lock held.
void checkAccompaniment(Engine& e);

// Sends the voice frames due since the last call while the microphone is captured and sent in
// an entered room; see voice_stream.cpp. Lock held.
void streamVoice(Engine& e);

// "127.0.0.1:port" style loopback address of GMESDK_VOICE_SINK: the text when accepted, "refused"
// for anything else, empty when the variable is unset.
std::string voiceSinkStatus();

// Runs one control command (JSON object text); 0 or ITMG_ERR_INVALID_ARGUMENT. Lock held.
int runControl(Engine& e, const std::string& command);

// Reads, removes and runs the control file named by GMESDK_CONTROL, if there is one. Lock held.
void runControlFile(Engine& e);

}  // namespace gmesdk

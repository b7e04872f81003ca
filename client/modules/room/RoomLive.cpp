/*
 * Drives live voice for the room session. enterLive and exitLive send start and stop push
 * requests. A start reply with result 0 records the room and starts the wait clock. Push 100151
 * then supplies the voice user (state 12), unless updateTimer sees more than 5000 ms pass first
 * (state 30). initLive joins the voice room through the audio object made on first use, and
 * unInitLive or a failed or lost voice connection leaves it. live_, voiceUserId_ and waitStart_
 * change only under liveLock_, and each state in this file is fired after that lock is released.
 */
#include "room/RoomLive.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <climits>

#include "FrameworkContext.h"
#include "room/RoomStates.h"
#include "event/DispatchEvent.h"
#include "log/WriteLog.h"
#include "room.ext.pb.h"
#include "socket/ServerSocket.h"

namespace {

const char kFile[] = "modules\\room\\RoomLive.cpp";

// Voice room entry: team 0 (the plain entry), room type 3, reserved 4096, mode 0.
const int kVoiceTeam = 0;
const int kVoiceRoomType = 3;
const int kVoiceReserved = 4096;
const int kVoiceMode = 0;

double tickClock() { return static_cast<double>(GetTickCount64()); }
// Atomic so setClock can swap it while OnStartPush on the network thread and updateTimer on the UI
// thread read it.
std::atomic<RoomLive::Clock> g_clock{tickClock};

}  // namespace

void RoomLive::setClock(Clock clock) { g_clock = clock ? clock : tickClock; }

RoomLive::RoomLive() {
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  wire::subscribe<wire::StartPushReply, &RoomLive::OnStartPush>(bus, this);
  wire::subscribe<wire::StopPushReply, &RoomLive::OnStopPush>(bus, this);
  wire::subscribe<wire::VoiceUserPush, &RoomLive::On100151>(bus, this);
}

RoomLive::~RoomLive() {
  // Disconnects this object from every sigslot signal first, so the audio objects deleted below
  // cannot call back into it.
  disconnect_all();
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  wire::unsubscribe<wire::StartPushReply>(bus, this);
  wire::unsubscribe<wire::StopPushReply>(bus, this);
  wire::unsubscribe<wire::VoiceUserPush>(bus, this);
  delete probe_;
  delete audio_;
}

VQ::audio::IAudio* RoomLive::getAudio() {
  // Recursive lock: initLive and leaveVoiceRoomLocked reach this while already holding liveLock_.
  std::lock_guard<std::recursive_mutex> lock(liveLock_);
  if (!audio_) {
    audio_ = VQ::audio::getAudioManager();
    // Connected once, when the object is made, so entry failures and disconnects reach
    // onLiveState.
    audio_->sigLiveState.connect(this, &RoomLive::onLiveState);
  }
  return audio_;
}

bool RoomLive::isInAudioRoom() { return getAudio()->isInRoom(); }

bool RoomLive::isLive() {
  std::lock_guard<std::recursive_mutex> lock(liveLock_);
  return live_;
}

bool RoomLive::isWaitingForVoiceUser() {
  std::lock_guard<std::recursive_mutex> lock(liveLock_);
  return waitStart_ != 0;
}

std::string RoomLive::voiceUserId() {
  std::lock_guard<std::recursive_mutex> lock(liveLock_);
  return voiceUserId_;
}

void RoomLive::onLogout() {
  bool made;
  {
    std::lock_guard<std::recursive_mutex> lock(liveLock_);
    // Read under the lock, then the lock is dropped before the two states are fired.
    made = audio_ != nullptr;
  }
  if (!made) return;
  setRoomState(ROOM_STATE_LOGOUT_FIRST);
  setRoomState(ROOM_STATE_LOGOUT);
}

void RoomLive::enterLive() {
  std::lock_guard<std::recursive_mutex> lock(liveLock_);
  // Already live: nothing is sent, only logged; otherwise the start reply arrives in OnStartPush.
  if (live_) {
    writeLog("RoomLive::enterLive", kFile, __LINE__, LOG_INFO,
             "room live: enter  live , isLive:true");
    return;
  }
  pb::PcaStartPushReq request;
  FrameworkContext::instance().getSocket()->sendRpc(wire::StartPushReply::kMethod, request,
                                                    wire::kRoomObject);
}

void RoomLive::exitLive() {
  std::lock_guard<std::recursive_mutex> lock(liveLock_);
  // Waiting takes precedence over live_: clearing waitStart_ also stops updateTimer from later
  // firing state 30.
  if (waitStart_ != 0) {
    // The service has started live push and the voice user is still to come: the start is
    // called off, so that a late push 100151 cannot open the voice room after all.
    waitStart_ = 0;
    writeLog("RoomLive::exitLive", kFile, __LINE__, LOG_INFO,
             "room live: exit  live , waiting for the voice user: start called off");
    sendStopPush();
    return;
  }
  // Neither waiting nor live: nothing is sent, so no stop reply and no state follow.
  if (!live_) {
    writeLog("RoomLive::exitLive", kFile, __LINE__, LOG_INFO,
             "room live: exit  live , isLive:false");
    return;
  }
  sendStopPush();
}

// Sends without taking liveLock_; the reply lands in OnStopPush as state 7 or 23.
void RoomLive::sendStopPush() {
  pb::PcaStopPushReq request;
  FrameworkContext::instance().getSocket()->sendRpc(wire::StopPushReply::kMethod, request,
                                                    wire::kRoomObject);
}

void RoomLive::setChairSpeakOnOff(bool on) {
  pb::ChairSpeakOnOffReq request;
  request.set_chair_speak_onoff(on);
  FrameworkContext::instance().getSocket()->sendRpc(wire::ChairSpeakOnOffReply::kMethod, request,
                                                    wire::kRoomObject);
}

void RoomLive::OnStartPush(const wire::Received<wire::StartPushReply>& reply) {
  // A reply we cannot read starts nothing.
  int code = reply.code();
  const pb::PcaStartPushRes& result = reply.body;
  // A nonzero code is fired as itself only for the three listed codes, and state 22 follows in
  // every case: 34020 gives 34020 then 22, while code 5 gives 22 alone.
  if (code != 0) {
    if (code == ROOM_STATE_NOT_IN_ROOM || code == ROOM_STATE_BAN_SPEAK ||
        code == ROOM_STATE_NOT_ON_CHAIR)
      setRoomState(code);
    setRoomState(ROOM_STATE_START_FAILED);
    writeLog("RoomLive::OnStartPush", kFile, __LINE__, LOG_INFO,
             "room live: enter live , error code:%d", code);
    return;
  }

  int64_t roomId = result.room_id();
  {
    std::lock_guard<std::recursive_mutex> lock(liveLock_);
    writeLog("RoomLive::OnStartPush", kFile, __LINE__, LOG_INFO,
             "room live: enter live ,result:%d ,roomid:%lld", result.result(),
             static_cast<long long>(roomId));
    // Result 0 starts the wait: a positive room id replaces roomId_ (0 or less keeps the old one),
    // and waitStart_ takes the clock's current value, e.g. 1000000 ms.
    if (result.result() == 0) {
      if (roomId > 0) roomId_ = roomId;
      waitStart_ = g_clock.load()();
    }
  }
  // Otherwise a positive room id, e.g. 777, leads to an enter request for room 777 with an empty
  // password before state 22; without one, 34010 precedes 22.
  if (result.result() == 0) {
    setRoomState(ROOM_STATE_WAIT_VOICE_USER);
  } else {
    // The service names the room the account must be in first.
    if (roomId > 0)
      sendEnterRoom(roomId, std::string());
    else
      setRoomState(ROOM_STATE_NOT_IN_ROOM);
    setRoomState(ROOM_STATE_START_FAILED);
  }
  writeLog("RoomLive::OnStartPush", kFile, __LINE__, LOG_INFO,
           "room live: enter live , error code:%d", code);
}

void RoomLive::On100151(const wire::Received<wire::VoiceUserPush>& received) {
  const pb::BroadcastPcaStartPush& push = received.body;
  {
    std::lock_guard<std::recursive_mutex> lock(liveLock_);
    // A push outside a wait, including a duplicate after the first was accepted, is dropped.
    if (waitStart_ == 0) {
      writeLog("RoomLive::On100151", kFile, __LINE__, LOG_INFO,
               "room live: On100151 , startLiveTime:0");
      return;
    }
    writeLog("RoomLive::On100151", kFile, __LINE__, LOG_INFO, "room live: On100151 , user_id:%s",
             push.user_id().c_str());
    // Clearing the wait ends the updateTimer watchdog, and the stored user id is what initLive
    // later requires.
    waitStart_ = 0;
    voiceUserId_ = push.user_id();
  }
  setRoomState(ROOM_STATE_VOICE_USER);
}

// elapsedMs is ignored; the elapsed time comes from the clock instead.
void RoomLive::updateTimer(int) {
  bool expired = false;
  {
    std::lock_guard<std::recursive_mutex> lock(liveLock_);
    if (waitStart_ <= 0) return;
    double cost = g_clock.load()() - waitStart_;
    writeLog("RoomLive::updateTimer", kFile, __LINE__, LOG_INFO,
             "room live: enter live wait , costTime:%lf", cost);
    // Strictly greater: with waitStart_ 1000000, a clock of 1005000 still waits and 1005001
    // expires; clearing waitStart_ makes state 30 fire only once per wait.
    if (cost > kVoiceUserWaitMs) {
      waitStart_ = 0;
      expired = true;
    }
  }
  if (expired) setRoomState(ROOM_STATE_NO_VOICE_USER);
}

void RoomLive::initLive() {
  // The checks run in order and the first failure sets state 17, e.g. room id 3000000000 exceeds
  // INT_MAX and is refused.
  int refused = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(liveLock_);
    int64_t roomId = roomId_.load();
    if (live_) {
      writeLog("RoomLive::initLive", kFile, __LINE__, LOG_INFO,
               "room live: init  live , isLive:true");
      refused = ROOM_STATE_INIT_REFUSED;
    } else if (roomId <= 0) {
      writeLog("RoomLive::initLive", kFile, __LINE__, LOG_INFO,
               "room live: init  live , roomId:0");
      refused = ROOM_STATE_INIT_REFUSED;
    } else if (roomId > INT_MAX) {
      // Voice rooms are numbered by 32-bit ints: a larger id would name another room.
      writeLog("RoomLive::initLive", kFile, __LINE__, LOG_ERROR,
               "room live: init  live , roomId:%lld has no voice room",
               static_cast<long long>(roomId));
      refused = ROOM_STATE_INIT_REFUSED;
    } else if (voiceUserId_.empty()) {
      writeLog("RoomLive::initLive", kFile, __LINE__, LOG_INFO,
               "room live: init  live , userId:empty");
      refused = ROOM_STATE_INIT_REFUSED;
    } else {
      // Set before the audio calls, so a failure later reported through onLiveState finds live_
      // true and ends live voice.
      live_ = true;
      VQ::audio::IAudio* audio = getAudio();
      // The voice library reports the entry later through its live-state signal.
      audio->initAudio(voiceUserId_.c_str(), FrameworkContext::instance().getServerType());
      audio->enterRoom(static_cast<int>(roomId), kVoiceTeam, kVoiceRoomType, kVoiceReserved,
                       kVoiceMode);
      // The service hears that the chair speaks at once, before the voice library reports the room
      // entered.
      setChairSpeakOnOff(true);
    }
  }
  if (refused) setRoomState(refused);
}

// Caller holds liveLock_; getAudio locks it again, which the recursive mutex permits.
void RoomLive::leaveVoiceRoomLocked() {
  live_ = false;
  voiceUserId_.clear();
  getAudio()->exitRoom();
  getAudio()->uninitAudio();
}

void RoomLive::unInitLive() {
  {
    std::lock_guard<std::recursive_mutex> lock(liveLock_);
    // While live the room is left silently: the early return skips state 18, which only a call
    // while not live fires.
    if (live_) {
      leaveVoiceRoomLocked();
      return;
    }
    writeLog("RoomLive::unInitLive", kFile, __LINE__, LOG_INFO,
             "room live: unInit  live , isLive:false");
  }
  setRoomState(ROOM_STATE_NOT_LIVE);
}

void RoomLive::OnStopPush(const wire::Received<wire::StopPushReply>& reply) {
  int code = reply.envelope.code;
  // No live flags are touched here; the stop reply only becomes state 7 on code 0, or 23
  // otherwise.
  setRoomState(code == 0 ? ROOM_STATE_PUSH_STOPPED : ROOM_STATE_STOP_FAILED);
  writeLog("RoomLive::OnStopPush", kFile, __LINE__, LOG_INFO,
           "room live: exit live , error code:%d", code);
}

// A voice room that could not be entered, or whose connection was lost, must not pass for live:
// this side ends live voice at once (the service is asked to stop as well) and reports it.
void RoomLive::onLiveState(int state) {
  int report;
  // Only the two failure states act; any other state returns at once.
  if (state == VQ::audio::kLiveEnterFailed)
    report = ROOM_STATE_VOICE_ENTER_FAILED;
  else if (state == VQ::audio::kLiveDisconnected)
    report = ROOM_STATE_VOICE_LOST;
  else
    return;
  {
    std::lock_guard<std::recursive_mutex> lock(liveLock_);
    // Not live, e.g. after unInitLive has already left, means nothing to end and no state is
    // fired.
    if (!live_) return;
    leaveVoiceRoomLocked();
  }
  writeLog("RoomLive::onLiveState", kFile, __LINE__, LOG_ERROR,
           "room live: voice room %s, live voice ended",
           report == ROOM_STATE_VOICE_LOST ? "lost" : "not entered");
  // Reported before the service is asked to stop, so the failure always precedes the stop
  // reply's state.
  setRoomState(report);
  sendStopPush();
}

void RoomLive::setMicOn(bool on) {
  // Local capture is switched first, then the service is told through the chair's speech switch.
  getAudio()->setMicEnabled(on);
  setChairSpeakOnOff(on);
}

int RoomLive::setMicVolume(int volume) {
  // Clamped to 0..100 and then doubled: 150 becomes 200, and -5 becomes 0.
  if (volume < 0) volume = 0;
  if (volume > 100) volume = 100;
  return getAudio()->setMicVolume(volume * 2);
}

int RoomLive::selectMic(const std::string& deviceId) {
  return getAudio()->selectMic(deviceId.c_str());
}

// Lifecycle of the voice-room object: SDK set-up, room entry and exit, polling.
#include "audiowrapper.h"

#include <cstdio>

#include "app_selection.h"

namespace VQ {
namespace audio {

namespace {
// About thirty polls a second; each tick runs pump.
const UINT kPollIntervalMs = 33;
const unsigned kAuthBufferSize = 4096;
const int kRecvMixStreams = 9;
}  // namespace

VQAUDIO_API IAudio* getAudioManager() { return new Audiowrapper; }

// All objects share one context, so the delegate is cleared only if it is still this object;
// another object's initAudio may have replaced it.
Audiowrapper::~Audiowrapper() {
  TimerRegistry::stop(timer_);
  if (delegateSet_) {
    ITMGContext* sdk = ITMGContextGetInstance();
    if (sdk->GetTMGDelegate() == static_cast<ITMGDelegate*>(this)) sdk->SetTMGDelegate(nullptr);
  }
}

// The application is chosen on every call, even when a context already exists, and the SDK's Init
// runs again with it.
int Audiowrapper::initAudio(const char* userId, int application) {
  selectApplication(application);
  if (!context_) {
    context_ = ITMGContextGetInstance();
    context_->SetTMGDelegate(this);
    delegateSet_ = true;
    context_->SetAppVersion("Engine: Native");
    // One timer per object, kept across uninitAudio; its ticks do nothing without a context.
    if (timer_ == 0) timer_ = TimerRegistry::start(kPollIntervalMs, this);
  }
  userId_ = userId ? userId : "";
  return context_->Init(currentApplication().idText.c_str(), userId_.c_str());
}

void Audiowrapper::uninitAudio() {
  if (context_) context_->Uninit();
  context_ = nullptr;
}

void Audiowrapper::enterRoom(int roomId, int team, int roomType, int /*reserved*/, int mode) {
  if (!context_) return;
  char room[16];
  // Sixteen bytes hold any int in decimal, which is at most eleven characters, plus the
  // terminator.
  snprintf(room, sizeof room, "%d", roomId);
  const AppSelection& app = currentApplication();
  unsigned char auth[kAuthBufferSize];
  int len = QAVSDK_AuthBuffer_GenAuthBuffer(app.id, room, userId_.c_str(), app.key.c_str(), auth,
                                            kAuthBufferSize);
  const char* buffer = reinterpret_cast<const char*>(auth);
  if (ITMGPTT* ptt = context_->GetPTT()) ptt->ApplyPTTAuthbuffer(buffer, len);
  context_->SetRecvMixStreamCount(kRecvMixStreams);
  // Team 0 enters a plain room; any other team enters a team room, which also takes mode.
  int rc = team == 0 ? context_->EnterRoom(room, roomType, buffer, len)
                     : context_->EnterTeamRoom(room, roomType, buffer, len, team, mode);
  // This is not emitted here: pump reports it on the next poll, on the same thread and path as the
  // SDK's own answers.
  if (rc != ITMG_OK) entryRefused_ = true;
}

void Audiowrapper::exitRoom() {
  if (context_) context_->ExitRoom();
}

bool Audiowrapper::isInRoom() { return context_ ? context_->IsRoomEntered() : false; }

void Audiowrapper::poll() { pump(); }

void Audiowrapper::onTimer(int) { pump(); }

// The refused entry goes out before Poll, so it comes ahead of any SDK event that Poll delivers.
void Audiowrapper::pump() {
  if (entryRefused_) {
    entryRefused_ = false;
    sigLiveState.emit(kLiveEnterFailed);
  }
  if (context_) context_->Poll();
}

}  // namespace audio
}  // namespace VQ

// The microphone probe: a second voice object enters a voice room of its own (numbered by the
// player) only to list the microphones, then leaves and shuts down; state 21 reports the list.
// UI thread throughout.
#include <climits>
#include <cstdio>

#include "room/RoomLive.h"
#include "room/RoomStates.h"
#include "log/WriteLog.h"

namespace {

const char kFile[] = "modules\\room\\RoomProbe.cpp";
// The probe's voice application is the second one (selector 0).
const int kProbeApplication = 0;

}  // namespace

void RoomLive::probeDevices() {
  if (probe_) return;
  int64_t player = playerId();
  if (player <= 0 || player > INT_MAX) {
    // Its voice room is numbered by the player: without a player that fits a 32-bit room
    // number the probe would enter another room.
    writeLog("RoomLive::probeDevices", kFile, __LINE__, LOG_ERROR,
             "room live: probe , player:%lld has no voice room", static_cast<long long>(player));
    return;
  }
  probe_ = VQ::audio::getAudioManager();
  probe_->sigLiveState.connect(this, &RoomLive::onProbeLiveState);
  probe_->sigMicList.connect(this, &RoomLive::onProbeMicList);
  char user[100];
  snprintf(user, sizeof user, "1%llu", static_cast<unsigned long long>(player));
  probe_->initAudio(user, kProbeApplication);
  probe_->enterRoom(static_cast<int>(player), 0, 3, 4096, 0);
}

void RoomLive::onProbeLiveState(int state) {
  if (state == VQ::audio::kLiveEntered && probe_) probe_->getMicList();
}

void RoomLive::onProbeMicList(std::vector<VQ::audio::DeviceInfo> devices) {
  VQ::audio::IAudio* probe = probe_;
  if (!probe) return;
  {
    std::lock_guard<std::recursive_mutex> lock(liveLock_);
    micList_ = devices;
  }
  probe->exitRoom();
  probe->uninitAudio();
  probe->sigLiveState.disconnect(this);
  probe->sigMicList.disconnect(this);
  probe_ = nullptr;  // kept alive: its poll timer and the SDK may still refer to it
  writeLog("RoomLive::onProbeMicList", kFile, __LINE__, LOG_INFO,
           "room live: probe , microphones:%d", static_cast<int>(devices.size()));
  setRoomState(ROOM_STATE_MIC_LIST);
}

std::vector<VQ::audio::DeviceInfo> RoomLive::getDevices() {
  std::lock_guard<std::recursive_mutex> lock(liveLock_);
  return micList_;
}

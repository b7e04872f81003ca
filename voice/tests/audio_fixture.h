// Shared set-up of the voice-library tests: the SDK's journal in a temporary file, the
// application keys the room service checks with, a message pump for the poll timer, and a
// receiver that records every signal.
#pragma once

#include "vqaudio/IAudio.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "gmesdk/gmesdk.h"
#include "journal_fixture.h"

namespace audiotest {

using VQ::audio::DeviceInfo;
using VQ::audio::IAudio;

// Runs the thread's messages (the poll timer's among them) until done() or the time-out.
bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 30000);
void pumpFor(unsigned ms);

struct Recorder : sigslot::has_slots {
  void connectAll(IAudio* a);
  void onLive(int v) { live.push_back(v); if (liveHook) liveHook(v); }
  void onMembers(int kind, std::vector<std::string> ids) { members.push_back({kind, ids}); }
  void onSpeakerState(int v) { speakerState.push_back(v); }
  void onSpeakerList(std::vector<DeviceInfo> l) { speakerLists.push_back(l); }
  void onMicState(int v) { micState.push_back(v); }
  void onMicList(std::vector<DeviceInfo> l) { micLists.push_back(l); }
  void onAccompany(int v) { accompany.push_back(v); }

  std::vector<int> live;
  std::vector<std::pair<int, std::vector<std::string>>> members;
  std::vector<int> speakerState, micState, accompany;
  std::vector<std::vector<DeviceInfo>> speakerLists, micLists;
  std::function<void(int)> liveHook;
};

class AudioTest : public sdktest::JournalFixture {
 protected:
  AudioTest() : JournalFixture("vqaudio") {}
  void SetUp() override;
  void TearDown() override;

  IAudio* make();  // destroyed at the end of the test
  // Index of the first journal line with op after index from; -1 when none.
  int findOp(const std::string& op, int from = 0) const;

  // initAudio(user, 1), enterRoom(room, 0, 3, 0, 0) and the pump until sigLiveState answers.
  void enterLive(IAudio* a, Recorder& r, int room = 123, const char* user = "u1");

  std::string appKeys;  // GMESDK_APP_KEYS for both configured applications

 private:
  std::vector<std::unique_ptr<IAudio>> objects_;
};

}  // namespace audiotest

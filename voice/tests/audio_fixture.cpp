/*
 * Gives the tests a message pump, wires a Recorder to every signal of an audio object, and resets
 * the process-wide SDK context around each test. SetUp resets the context, starts the journal and
 * publishes both application keys; make hands out objects the fixture owns. TearDown destroys
 * those objects, then uninitialises the context and clears its delegate. enterLive relies on
 * pumpUntil, because the library's answer to enterRoom only arrives when the poll timer's message
 * is dispatched.
 */
#include "audio_fixture.h"

#include "vqaudio_app_config.h"

namespace audiotest {

// Each pass dispatches every queued message, then tests done(), then the time-out, then sleeps up
// to 10 ms or until new input. Testing done() after dispatching lets a condition set by a timer
// message end the wait in the same pass. The unsigned subtraction stays right when GetTickCount
// wraps.
bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void pumpFor(unsigned ms) {
  // done() is never true, so this always pumps for the full ms.
  pumpUntil([] { return false; }, ms);
}

void Recorder::connectAll(IAudio* a) {
  a->sigLiveState.connect(this, &Recorder::onLive);
  a->sigMemberUpdate.connect(this, &Recorder::onMembers);
  a->sigSpeakerDeviceState.connect(this, &Recorder::onSpeakerState);
  a->sigSpeakerList.connect(this, &Recorder::onSpeakerList);
  a->sigMicDeviceState.connect(this, &Recorder::onMicState);
  a->sigMicList.connect(this, &Recorder::onMicList);
  a->sigAccompanyFinished.connect(this, &Recorder::onAccompany);
}

void AudioTest::SetUp() {
  // Clears any context an earlier test left behind before this test's journal starts.
  ITMGContextGetInstance()->Uninit();
  JournalFixture::SetUp();
  // Builds a JSON object mapping each application id, as text, to its key; the key macros are
  // joined to the neighbouring literals at compile time.
  appKeys = "{\"" + std::to_string(VQAUDIO_APP_ID_1) + "\":\"" VQAUDIO_APP_KEY_1 "\",\"" +
                     std::to_string(VQAUDIO_APP_ID_2) + "\":\"" VQAUDIO_APP_KEY_2 "\"}";
  setEnv("GMESDK_APP_KEYS", appKeys.c_str());
}

void AudioTest::TearDown() {
  // Objects go first, so each one detaches while the context still exists; the delegate is then
  // cleared explicitly.
  objects_.clear();
  ITMGContextGetInstance()->Uninit();
  ITMGContextGetInstance()->SetTMGDelegate(nullptr);
  JournalFixture::TearDown();
}

IAudio* AudioTest::make() {
  objects_.emplace_back(VQ::audio::getAudioManager());
  return objects_.back().get();
}

int AudioTest::findOp(const std::string& op, int from) const {
  // The search includes index from itself.
  auto lines = journal();
  for (size_t i = (size_t)from; i < lines.size(); ++i)
    if (lines[i].value("op", "") == op) return (int)i;
  return -1;
}

void AudioTest::enterLive(IAudio* a, Recorder& r, int room, const char* user) {
  ASSERT_EQ(0, a->initAudio(user, 1));
  // Counted after initAudio, so the wait ends only on a signal caused by enterRoom, whether entry
  // or failure.
  size_t before = r.live.size();
  a->enterRoom(room, 0, 3, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return r.live.size() > before; }));
}

}  // namespace audiotest

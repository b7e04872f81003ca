// Objects without a context, uninitialising and re-entering from inside a slot, and objects and
// receivers that go away.
#include "audio_fixture.h"

namespace audiotest {
namespace {

using AudioLifecycle = AudioTest;

// Every call made before initAudio, and again after uninitAudio, is expected to return 0 without
// reaching the SDK.
TEST_F(AudioLifecycle, WithoutContextNothingReachesTheSdkAndListsAreEmpty) {
  IAudio* a = make();
  Recorder r;
  r.connectAll(a);
  for (int pass = 0; pass < 2; ++pass) {
    int results[] = {a->pauseAudio(), a->resumeAudio(), a->enableLoopback(true), a->enableMic(true),
                     a->setMicVolume(50), a->selectMic("mic-1"), a->enableSpeaker(true),
                     a->setSpeakerVolume(50), a->selectSpeaker("spk-1"),
                     a->startAccompany("x.mp3", true, 1, 0), a->stopAccompany(0),
                     a->pauseAccompany(), a->resumeAccompany(), a->setAccompanyVolume(10),
                     a->getAccompanyVolume(), a->setVoiceChangeType(1), a->setKaraokeType(1)};
    for (int v : results) EXPECT_EQ(0, v);
    EXPECT_FALSE(a->isInRoom());
    a->enterRoom(123, 0, 3, 0, 0);
    a->exitRoom();
    a->poll();
    a->changeGameAudioMode(1);
    a->changeRoomType(2);
    a->setMicEnabled(true);
    a->setSpeakerEnabled(true);
    a->setMicDeviceVolume(10);
    a->setSpeakerDeviceVolume(10);
    // The list getters still emit, with empty lists, once per pass.
    a->getMicList();
    a->getSpeakerList();
    if (pass == 0) {
      EXPECT_TRUE(journal().empty());  // not one SDK call before initAudio
      ASSERT_EQ(0, a->initAudio("u1", 1));
      a->uninitAudio();  // and again, after uninitAudio
    }
  }
  auto lines = journal();
  // Only the calls made by the one initAudio and uninitAudio appear.
  ASSERT_EQ(4u, lines.size());  // SetTMGDelegate, SetAppVersion, Init, Uninit
  EXPECT_EQ("Uninit", lines.back()["op"]);
  ASSERT_EQ(2u, r.micLists.size());
  ASSERT_EQ(2u, r.speakerLists.size());
  EXPECT_TRUE(r.micLists[0].empty() && r.micLists[1].empty());
  EXPECT_TRUE(r.speakerLists[0].empty() && r.speakerLists[1].empty());
  // No timer may be left running to emit a live state.
  pumpFor(100);
  EXPECT_TRUE(r.live.empty());
}

TEST_F(AudioLifecycle, ProbeListsMicsLeavesAndUninitialisesFromInsideItsLiveSlot) {
  IAudio* probe = make();
  Recorder pr;
  pr.connectAll(probe);
  // Runs inside the sigLiveState emission, so the list request, exit and uninitialise all happen
  // while the library is still delivering the entry.
  pr.liveHook = [&](int v) {
    if (v != VQ::audio::kLiveEntered) return;
    probe->getMicList();
    probe->exitRoom();
    probe->uninitAudio();
  };
  enterLive(probe, pr, 1001, "1001");
  ASSERT_EQ(1u, pr.micLists.size());
  EXPECT_EQ(2u, pr.micLists[0].size());
  EXPECT_FALSE(probe->isInRoom());
  int uninit = findOp("Uninit");
  // The journal order shows the steps ran in the order the hook made them.
  ASSERT_GT(uninit, findOp("ExitRoom"));
  EXPECT_GT(findOp("ExitRoom"), findOp("GetMicList"));
  pumpFor(100);
  // The uninitialise came before the exit's answer could be polled.
  EXPECT_EQ(std::vector<int>{VQ::audio::kLiveEntered}, pr.live);  // the exit event was dropped

  // A second object can still enter afterwards, so uninitialising from inside the slot left the
  // context usable.
  IAudio* live = make();
  Recorder lr;
  lr.connectAll(live);
  enterLive(live, lr, 123, "u2");
  EXPECT_EQ(std::vector<int>{VQ::audio::kLiveEntered}, lr.live);
  EXPECT_TRUE(live->isInRoom());
}

TEST_F(AudioLifecycle, ReenteringFromInsideTheFailureSlotEntersOnALaterPoll) {
  // The first entry is refused; the hook clears the refusal and re-enters from inside the failure
  // slot, and that entry is answered on a later poll.
  setEnv("GMESDK_ENTER_RESULT", "7006");
  IAudio* a = make();
  Recorder r;
  r.connectAll(a);
  r.liveHook = [&](int v) {
    if (v != VQ::audio::kLiveEnterFailed) return;
    setEnv("GMESDK_ENTER_RESULT", nullptr);
    a->enterRoom(123, 0, 3, 0, 0);
  };
  ASSERT_EQ(0, a->initAudio("u1", 1));
  a->enterRoom(123, 0, 3, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return r.live.size() == 2; }));
  EXPECT_EQ((std::vector<int>{VQ::audio::kLiveEnterFailed, VQ::audio::kLiveEntered}), r.live);
  EXPECT_TRUE(a->isInRoom());
}

TEST_F(AudioLifecycle, DestroyedObjectIsNeitherPolledNorCalledBack) {
  // Made outside the fixture, so the test deletes it itself.
  IAudio* gone = VQ::audio::getAudioManager();
  {
    Recorder r;
    r.connectAll(gone);
    enterLive(gone, r);
  }
  delete gone;
  // Deleting the object detaches its delegate from the context.
  EXPECT_EQ(nullptr, ITMGContextGetInstance()->GetTMGDelegate());
  // The member event is queued with no object to poll it.
  ASSERT_EQ(0, GMESDK_Control("{\"cmd\":\"member\",\"event_id\":1,\"users\":[\"p\"]}"));
  pumpFor(150);  // a timer left running would poll the event away to nobody
  EXPECT_TRUE(journalOps("Event").size() == 1u);  // only the entry answer so far

  IAudio* next = make();
  Recorder r;
  r.connectAll(next);
  // The new object picks up the still-queued event, which maps event_id 1 to kind 1.
  ASSERT_EQ(0, next->initAudio("u1", 1));  // same user: the session and its queue stay
  ASSERT_TRUE(pumpUntil([&] { return !r.members.empty(); }));
  EXPECT_EQ(1, r.members[0].first);
}

TEST_F(AudioLifecycle, DestroyedReceiverIsDisconnectedFromTheObjectsSignals) {
  IAudio* a = make();
  auto gone = std::make_unique<Recorder>();
  Recorder stays;
  gone->connectAll(a);
  stays.connectAll(a);
  ASSERT_EQ(0, a->initAudio("u1", 1));
  // Destroying the receiver disconnects it, so only one slot remains and only stays records the
  // list.
  gone.reset();
  a->getMicList();
  ASSERT_EQ(1u, stays.micLists.size());
  EXPECT_EQ(1u, a->sigMicList.slot_count());
}

}  // namespace
}  // namespace audiotest

// Live voice on the room object's side: the push-wait watchdog, refused voice-room joins, the
// session's end, and the rule that room states are fired with the live-voice lock released.
#include <climits>
#include <functional>
#include <thread>

#include "room/RoomStates.h"
#include "room.ext.pb.h"
#include "room_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Elapsed time on the fixture clock goes 2000, then 5000 (no state), then 5001, which gives
// NO_VOICE_USER and ends the wait.
TEST_F(RoomTest, WatchdogReportsThirtyOnlyAfterMoreThan5000msAndDropsALateVoiceUser) {
  startPushReply(0, 77);
  EXPECT_THAT(takeStates(), ElementsAre(ROOM_STATE_WAIT_VOICE_USER));
  EXPECT_TRUE(room->isWaitingForVoiceUser());
  EXPECT_EQ(room->roomId(), 77);

  now += 2000;
  room->updateTimer(2000);
  now += 3000;  // exactly 5000 ms: still waiting
  room->updateTimer(2000);
  EXPECT_THAT(takeStates(), IsEmpty());
  now += 1;
  room->updateTimer(2000);
  EXPECT_THAT(takeStates(), ElementsAre(ROOM_STATE_NO_VOICE_USER));
  EXPECT_FALSE(room->isWaitingForVoiceUser());

  // After the watchdog has given up, a voice-user push fires nothing and no voice user is kept.
  now += 2000;
  room->updateTimer(2000);
  voiceUserPush("late-user");
  EXPECT_THAT(takeStates(), IsEmpty());
  EXPECT_EQ(room->voiceUserId(), "");
}

TEST_F(RoomTest, VoiceUserWithinTheWaitIsKeptAndStopsTheWatchdog) {
  startPushReply(0, 77);
  // 4999 ms is still inside the wait, so the push is accepted. Another 10000 ms then fires
  // nothing, which shows the watchdog stopped.
  now += 4999;
  voiceUserPush("pc-user-1");
  EXPECT_THAT(takeStates(), ElementsAre(ROOM_STATE_WAIT_VOICE_USER, ROOM_STATE_VOICE_USER));
  EXPECT_EQ(room->voiceUserId(), "pc-user-1");
  now += 10000;
  room->updateTimer(2000);
  EXPECT_THAT(takeStates(), IsEmpty());
}

TEST_F(RoomTest, RoomPushDuringTheWaitCallsTheStartOff) {
  startPushReply(0, 77);
  pb::BroadcastChairLeave leave;
  leave.set_target_id(kPlayer);
  // A chair-leave push for the account itself ends the wait and records CHAIR_LEAVE, so the voice
  // user that follows is dropped.
  push(100113, leave);
  EXPECT_FALSE(room->isWaitingForVoiceUser());
  voiceUserPush("pc-user-1");  // too late: no voice room is opened for it
  EXPECT_THAT(takeStates(), ElementsAre(ROOM_STATE_WAIT_VOICE_USER, ROOM_STATE_CHAIR_LEAVE));
  EXPECT_EQ(room->voiceUserId(), "");
}

TEST_F(RoomTest, UnreadableStartPushReplyStartsNoWait) {
  replyBytes("PcaStartPush", 0, std::string("\xff\xff\xff", 3));
  EXPECT_THAT(takeStates(), ElementsAre(ROOM_STATE_START_FAILED));
  EXPECT_FALSE(room->isWaitingForVoiceUser());
}

TEST_F(RoomTest, InitLiveIsRefusedWithoutRoomVoiceUserOrA32BitRoomId) {
  struct Case {
    const char* name;
    std::function<void(RoomTest*)> setup;
  };
  // Each setup leaves the room in a state that initLive must refuse.
  const Case cases[] = {
      {"no room", [](RoomTest*) {}},
      {"no voice user",
       [](RoomTest* t) {
         t->startPushReply(0, 77);
         now += 6000;
         t->room->updateTimer(2000);
       }},
      {"room id beyond 32 bits",
       [](RoomTest* t) {
         // The low 32 bits of (1 << 32) + 77 equal 77, so a truncated id would pass for room 77.
         // The test expects a refusal instead.
         t->startPushReply(0, (int64_t(1) << 32) + 77);
         t->voiceUserPush("pc-user-1");
       }},
      {"room id beyond int range",
       [](RoomTest* t) {
         // INT_MAX + 1 = 2147483648 fits in 32 unsigned bits but not in an int, and it is refused
         // too.
         t->startPushReply(0, int64_t(INT_MAX) + 1);
         t->voiceUserPush("pc-user-1");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new room so that the state from one case does not carry into the
    // next.
    delete room;
    room = new TestRoom;
    room->setPlayer(kPlayer);
    c.setup(this);
    // Drops the states fired by the setup, so that only initLive's result is compared.
    takeStates();
    room->initLive();
    EXPECT_THAT(takeStates(), ElementsAre(ROOM_STATE_INIT_REFUSED));
    EXPECT_FALSE(room->isLive());
  }
}

TEST_F(RoomTest, SessionEndReportsLogoutOnlyOnceTheVoiceObjectExists) {
  // Before getAudio creates the voice object, endSession fires nothing for either argument.
  room->endSession(3);
  room->endSession(2);
  EXPECT_THAT(takeStates(), IsEmpty());
  room->getAudio();
  room->endSession(3);
  EXPECT_THAT(takeStates(), ElementsAre(ROOM_STATE_LOGOUT_FIRST, ROOM_STATE_LOGOUT));
}

namespace {
// The states whose fire found the live-voice lock held; filled by checkLockReleased.
std::vector<int> g_firedUnderLock;

// Another thread tries the live-voice lock while the state is being fired.
void checkLockReleased(RoomTest* test, int state) {
  bool free = false;
  std::recursive_mutex& lock = test->room->liveLock();
  // The attempt is made on another thread because the lock is recursive. On the firing thread,
  // try_lock would succeed even while that thread holds it.
  std::thread other([&] {
    free = lock.try_lock();
    if (free) lock.unlock();
  });
  // Joined before returning, so the result is known before the bus moves to the next listener.
  other.join();
  if (!free) g_firedUnderLock.push_back(state);
}
}  // namespace

TEST_F(RoomTest, RoomStatesAreFiredWithTheLiveVoiceLockReleased) {
  g_firedUnderLock.clear();
  onState = checkLockReleased;

  // Error code 34020 on the start reply is expected to fire BAN_SPEAK followed by START_FAILED.
  reply("PcaStartPush", 34020, pb::PcaStartPushRes());
  startPushReply(1, 0);
  startPushReply(0, 77);
  now += 6000;
  room->updateTimer(2000);
  startPushReply(0, 77);
  voiceUserPush("pc-user-1");
  room->initLive();  // joins (no message loop here, so the voice room never answers)
  room->initLive();
  // Emitting kLiveEnterFailed on the audio object's signal fires VOICE_ENTER_FAILED and ends live
  // voice, so the unInitLive that follows reports NOT_LIVE.
  room->getAudio()->sigLiveState.emit(VQ::audio::kLiveEnterFailed);
  room->unInitLive();
  // A stop reply with code 0 fires PUSH_STOPPED, and code 5 fires STOP_FAILED.
  reply("PcaStopPush", 0, pb::PcaStopPushRes());
  reply("PcaStopPush", 5, pb::PcaStopPushRes());
  room->endSession(3);

  EXPECT_THAT(takeStates(),
              ElementsAre(ROOM_STATE_BAN_SPEAK, ROOM_STATE_START_FAILED,     // error 34020
                          ROOM_STATE_NOT_IN_ROOM, ROOM_STATE_START_FAILED,   // result 1, no room
                          ROOM_STATE_WAIT_VOICE_USER, ROOM_STATE_NO_VOICE_USER,
                          ROOM_STATE_WAIT_VOICE_USER, ROOM_STATE_VOICE_USER,
                          ROOM_STATE_INIT_REFUSED,        // second initLive
                          ROOM_STATE_VOICE_ENTER_FAILED,  // the voice room refused the entry
                          ROOM_STATE_NOT_LIVE,            // already ended by the failure
                          ROOM_STATE_PUSH_STOPPED, ROOM_STATE_STOP_FAILED,
                          ROOM_STATE_LOGOUT_FIRST, ROOM_STATE_LOGOUT));
  EXPECT_THAT(g_firedUnderLock, IsEmpty());
}

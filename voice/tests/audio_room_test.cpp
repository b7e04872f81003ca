// Initialising, entering and leaving a voice room through the SDK, driven by the poll timer.
#include "audio_fixture.h"
#include "vqaudio_app_config.h"

namespace audiotest {
namespace {

using AudioRoom = AudioTest;

TEST_F(AudioRoom, EnteredRoomIsReportedLiveFromThePollTimer) {
  IAudio* a = make();
  Recorder r;
  r.connectAll(a);
  ASSERT_EQ(0, a->initAudio("u1", 1));
  // initAudio's second argument 1 selects the first configured application, as the Init line below
  // shows.
  a->enterRoom(123, 0, 3, 4096, 0);
  // enterRoom answers nothing synchronously.
  EXPECT_TRUE(r.live.empty());  // the answer comes later, from the timer
  ASSERT_TRUE(pumpUntil([&] { return !r.live.empty(); }));
  EXPECT_EQ(std::vector<int>{VQ::audio::kLiveEntered}, r.live);
  EXPECT_TRUE(a->isInRoom());

  auto init = journalOps("Init");
  ASSERT_EQ(1u, init.size());
  EXPECT_EQ(std::to_string(VQAUDIO_APP_ID_1), init[0]["app_id"]);
  EXPECT_EQ("u1", init[0]["user"]);
  auto version = journalOps("SetAppVersion");
  ASSERT_EQ(1u, version.size());
  EXPECT_EQ("Engine: Native", version[0]["version"]);

  // The buffer goes to the voice-message object, then 9 mixed streams, then the plain entry.
  int ptt = findOp("ApplyPTTAuthbuffer");
  int mix = findOp("SetRecvMixStreamCount");
  int enter = findOp("EnterRoom");
  ASSERT_GE(ptt, 0);
  EXPECT_LT(ptt, mix);
  EXPECT_LT(mix, enter);
  auto lines = journal();
  EXPECT_EQ(9, lines[(size_t)mix]["count"]);
  EXPECT_EQ("123", lines[(size_t)enter]["room"]);
  EXPECT_EQ(3, lines[(size_t)enter]["room_type"]);
  // The journal shows the SDK checked the auth buffer against GMESDK_APP_KEYS and accepted it.
  EXPECT_EQ("ok", lines[(size_t)enter]["auth"]);
  EXPECT_EQ(true, lines[(size_t)enter]["auth_mac_checked"]);
  EXPECT_EQ("u1", lines[(size_t)ptt]["auth_user"]);
  // These arguments use the plain entry, never the team entry.
  EXPECT_EQ(-1, findOp("EnterTeamRoom"));

  a->exitRoom();
  ASSERT_TRUE(pumpUntil([&] { return r.live.size() == 2; }));
  EXPECT_EQ(VQ::audio::kLiveExited, r.live[1]);
  EXPECT_FALSE(a->isInRoom());
}

TEST_F(AudioRoom, TeamEntryCarriesNegativeRoomTextTeamAndMode) {
  IAudio* a = make();
  Recorder r;
  r.connectAll(a);
  ASSERT_EQ(0, a->initAudio("u1", 1));
  // These arguments take the team path; the negative room id reaches the SDK as the text "-5".
  a->enterRoom(-5, 2, 3, 0, 1);
  ASSERT_TRUE(pumpUntil([&] { return !r.live.empty(); }));
  EXPECT_EQ(std::vector<int>{VQ::audio::kLiveEntered}, r.live);
  auto team = journalOps("EnterTeamRoom");
  ASSERT_EQ(1u, team.size());
  EXPECT_EQ("-5", team[0]["room"]);
  EXPECT_EQ(2, team[0]["team"]);
  EXPECT_EQ(1, team[0]["audio_mode"]);
  EXPECT_EQ("ok", team[0]["auth"]);
  EXPECT_TRUE(journalOps("EnterRoom").empty());
}

TEST_F(AudioRoom, RefusedEntryIsReportedAsFailureNeverAsLive) {
  // A key map with the right id but a different key, so the buffer fails the check.
  std::string wrongKey = "{\"" + std::to_string(VQAUDIO_APP_ID_1) + "\":\"SomeOtherKey0000\"}";
  struct Case {
    const char* what;
    const char* var;
    const char* value;
  } cases[] = {
      {"room service refuses", "GMESDK_ENTER_RESULT", "7006"},
      {"SDK refuses at once", "GMESDK_ENTER_ERROR", "1003"},
      {"buffer signed with another key", "GMESDK_APP_KEYS", wrongKey.c_str()},
  };
  // Each case builds a new object and restores the environment afterwards, including the keys the
  // third case overwrote.
  for (const Case& c : cases) {
    IAudio* a = make();
    Recorder r;
    r.connectAll(a);
    setEnv(c.var, c.value);
    ASSERT_EQ(0, a->initAudio("u1", 1)) << c.what;
    a->enterRoom(123, 0, 3, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return !r.live.empty(); })) << c.what;
    // Pumping on shows that no entry follows the failure.
    pumpFor(80);
    EXPECT_EQ(std::vector<int>{VQ::audio::kLiveEnterFailed}, r.live) << c.what;
    EXPECT_FALSE(a->isInRoom()) << c.what;
    a->uninitAudio();
    setEnv(c.var, nullptr);
    setEnv("GMESDK_APP_KEYS", appKeys.c_str());
  }
}

// The second initAudio, with 0, selects the second application and replaces the first object's
// delegate. So the first object's entry is answered to r2, and its buffer is generated with the
// second application's id.
TEST_F(AudioRoom, LastSelectorIsInForceForEveryObject) {
  IAudio* first = make();
  IAudio* second = make();
  Recorder r1, r2;
  r1.connectAll(first);
  r2.connectAll(second);
  ASSERT_EQ(0, first->initAudio("u1", 1));
  ASSERT_EQ(0, second->initAudio("u1", 0));
  first->enterRoom(77, 0, 3, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return !r2.live.empty(); }));  // the last delegate set gets it
  EXPECT_EQ(std::vector<int>{VQ::audio::kLiveEntered}, r2.live);
  EXPECT_TRUE(r1.live.empty());
  auto gen = journalOps("GenAuthBuffer");
  ASSERT_EQ(1u, gen.size());
  EXPECT_EQ(VQAUDIO_APP_ID_2, gen[0]["app_id"].get<unsigned>());
  auto init = journalOps("Init");
  ASSERT_EQ(2u, init.size());
  EXPECT_EQ(std::to_string(VQAUDIO_APP_ID_2), init[1]["app_id"]);
}

TEST_F(AudioRoom, TwoObjectsShareOneSdkContext) {
  IAudio* probe = make();
  IAudio* live = make();
  ASSERT_NE(probe, live);
  Recorder r;
  r.connectAll(probe);
  enterLive(probe, r);
  // isInRoom reflects the shared context only once this object has initialised.
  EXPECT_FALSE(live->isInRoom());  // no context of its own yet
  ASSERT_EQ(0, live->initAudio("u1", 1));
  EXPECT_TRUE(live->isInRoom());
  // Uninitialising through one object takes the other out of the room as well.
  live->uninitAudio();
  EXPECT_FALSE(probe->isInRoom());
}

}  // namespace
}  // namespace audiotest

// SDK events to signals: member updates, device changes, accompaniment and room loss.
#include <fstream>

#include "audio_fixture.h"

namespace audiotest {
namespace {

// Each test starts with one object already live in room 123.
class AudioEvents : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    a = make();
    r.connectAll(a);
    enterLive(a, r);
    // Drops the entry signal, so the tests see only the transitions their own events cause.
    r.live.clear();
  }
  void raise(int type, const std::string& data) {
    // data travels as a string, not as parsed JSON, so a payload like "not json at all" reaches
    // the library unchanged.
    nlohmann::json cmd = {{"cmd", "event"}, {"type", type}, {"data", data}};
    ASSERT_EQ(ITMG_OK, GMESDK_Control(cmd.dump().c_str()));
  }
  // Raises one more event of a type nobody maps and pumps until the SDK has handed it out, so
  // every event before it has been handled.
  void drain() {
    raise(999, "{}");
    // Counted after raising, so the wait needs the 999 event itself to appear as the newest Event
    // line.
    size_t seen = journalOps("Event").size();
    ASSERT_TRUE(pumpUntil([&] {
      auto events = journalOps("Event");
      return events.size() > seen && events.back()["type"] == 999;
    }));
  }
  IAudio* a = nullptr;
  Recorder r;
};

TEST_F(AudioEvents, MemberUpdatesMapEventIdsToKindsAndIgnoreTheRest) {
  const std::string user = "\xE7\x94\xA8\xE6\x88\xB7";  // a user id outside ASCII
  // Ids 1, 2, 5 and 6 map to kinds 1 to 4, and "5" given as text still maps to 3. An unmapped id,
  // a missing, empty, non-numeric, fractional or out-of-range id, and unparsable data all emit
  // nothing.
  struct Case {
    std::string data;
    int kind;  // 0: nothing is emitted
    std::vector<std::string> ids;
  } cases[] = {
      {"{\"event_id\":1,\"user_list\":[\"a\"]}", 1, {"a"}},
      {"{\"event_id\":2,\"user_list\":[\"a\",\"b\"]}", 2, {"a", "b"}},
      {"{\"event_id\":5,\"user_list\":[\"a\",\"" + user + "\"]}", 3, {"a", user}},
      {"{\"event_id\":6,\"user_list\":[]}", 4, {}},
      {"{\"event_id\":\"5\",\"user_list\":[\"q\"]}", 3, {"q"}},
      {"{\"event_id\":3,\"user_list\":[\"a\"]}", 0, {}},
      {"{\"user_list\":[\"a\"]}", 0, {}},
      {"{\"event_id\":\"\",\"user_list\":[\"a\"]}", 0, {}},
      {"{\"event_id\":\"abc\",\"user_list\":[\"a\"]}", 0, {}},
      {"{\"event_id\":99999999999,\"user_list\":[\"a\"]}", 0, {}},
      {"{\"event_id\":1.5,\"user_list\":[\"a\"]}", 0, {}},
      {"not json at all", 0, {}},
  };
  for (const Case& c : cases) {
    // Cleared per case, and drained before checking, so an empty list means the event was ignored
    // rather than not yet handled.
    r.members.clear();
    raise(ITMG_MAIN_EVENT_TYPE_USER_UPDATE, c.data);
    drain();
    if (c.kind == 0) {
      EXPECT_TRUE(r.members.empty()) << c.data;
      continue;
    }
    ASSERT_EQ(1u, r.members.size()) << c.data;
    EXPECT_EQ(c.kind, r.members[0].first) << c.data;
    EXPECT_EQ(c.ids, r.members[0].second) << c.data;
  }
}

TEST_F(AudioEvents, DeviceChangesReachTheirStateSignals) {
  // Each device is added and removed, and each device-state signal is expected to fire 1 then 0.
  ASSERT_EQ(ITMG_OK, GMESDK_Control("{\"cmd\":\"speaker_added\",\"id\":\"s9\",\"name\":\"S\"}"));
  ASSERT_EQ(ITMG_OK, GMESDK_Control("{\"cmd\":\"speaker_removed\",\"id\":\"s9\"}"));
  ASSERT_EQ(ITMG_OK, GMESDK_Control("{\"cmd\":\"mic_added\",\"id\":\"m9\",\"name\":\"M\"}"));
  ASSERT_EQ(ITMG_OK, GMESDK_Control("{\"cmd\":\"mic_removed\",\"id\":\"m9\"}"));
  raise(1008, "{}");
  raise(1013, "{}");
  drain();
  EXPECT_EQ((std::vector<int>{1, 0}), r.speakerState);
  EXPECT_EQ((std::vector<int>{1, 0}), r.micState);
  // The raised events and device changes must not leak into the live or member signals.
  EXPECT_TRUE(r.live.empty());
  EXPECT_TRUE(r.members.empty());
}

TEST_F(AudioEvents, RoomLossAndOtherRoomEventsReachLiveState) {
  // The exit event is raised before the disconnect, so the live signal must report them in that
  // order.
  raise(ITMG_MAIN_EVENT_TYPE_EXIT_ROOM, "{\"result\":0}");
  ASSERT_EQ(ITMG_OK, GMESDK_Control("{\"cmd\":\"disconnect\"}"));
  drain();
  EXPECT_EQ((std::vector<int>{VQ::audio::kLiveExited, VQ::audio::kLiveDisconnected}), r.live);
  EXPECT_FALSE(a->isInRoom());
}

TEST_F(AudioEvents, AccompanimentFinishesWithOne) {
  setEnv("GMESDK_ACCOMPANY_MS", "30");
  std::string music = tempPath("music");
  std::ofstream(music.c_str()) << "ID3";
  // The call with the missing file still reaches the SDK, which is why two StartAccompany lines
  // are expected and the second belongs to the good call.
  EXPECT_EQ(ITMG_ERR_FILE, a->startAccompany((music + ".absent").c_str(), true, 1, 0));
  ASSERT_EQ(0, a->startAccompany(music.c_str(), true, 2, 0));
  ASSERT_TRUE(pumpUntil([&] { return !r.accompany.empty(); }));
  EXPECT_EQ(std::vector<int>{1}, r.accompany);
  auto start = journalOps("StartAccompany");
  ASSERT_EQ(2u, start.size());
  EXPECT_EQ(music, start[1]["path"]);
  EXPECT_EQ(true, start[1]["loopback"]);
  EXPECT_EQ(2, start[1]["loop_count"]);
  // Pumping on shows the finish signal fires once, although loop_count is 2.
  pumpFor(150);
  EXPECT_EQ(std::vector<int>{1}, r.accompany);
}

}  // namespace
}  // namespace audiotest

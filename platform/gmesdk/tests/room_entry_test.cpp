/*
 * Tests entering, answering and leaving rooms. EnterRoom returns a code at once, but the answer
 * comes only from the next Poll, carrying either the result of the authentication check or a
 * GMESDK_ENTER_RESULT script. The tests also cover refusals returned directly, team entry in the
 * journal, exit, member announcements, disconnect, Init argument checks and the room state that
 * room settings need.
 */
#include "auth_buffer.h"
#include "sdk_fixture.h"

namespace sdktest {
namespace {

using SdkRoomEntry = SdkTest;

TEST_F(SdkRoomEntry, EntryIsAnsweredOnTheNextPollNotBefore) {
  init();
  std::string a = auth("123", "u1");
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  // EnterRoom returned ITMG_OK, yet nothing is delivered and no room is entered until Poll.
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_FALSE(ctx->IsRoomEntered());

  ctx->Poll();
  ASSERT_EQ(1u, delegate.events.size());
  EXPECT_EQ(ITMG_MAIN_EVENT_TYPE_ENTER_ROOM, delegate.events[0].type);
  EXPECT_EQ(0, delegate.events[0].json()["result"]);
  EXPECT_TRUE(ctx->IsRoomEntered());

  // A second Poll brings nothing more: the answer is delivered once.
  ctx->Poll();
  EXPECT_EQ(1u, delegate.events.size());
}

TEST_F(SdkRoomEntry, RefusedEntriesAnswerWithTheirResultAndLeaveNoRoom) {
  struct Case {
    const char* what;
    const char* scripted;  // GMESDK_ENTER_RESULT
    std::string buffer;
    int result;
  };
  init();
  // The expired buffer has an expiry of 1000 seconds after the epoch. otherKey expires a minute
  // from now but is signed with a key the SDK does not hold for this application.
  std::string expired = gmesdk::makeAuthBuffer(1400000001u, "123", "u1", kAppKey, 1000);
  std::string otherKey = gmesdk::makeAuthBuffer(1400000001u, "123", "u1", "WrongKey12345678",
                                                gmesdk::unixNow() + 60);
  Case cases[] = {
      {"scripted refusal", "7777", auth("123", "u1"), 7777},
      {"buffer for another user", nullptr, auth("123", "u2"), ITMG_ERR_AUTH_FAILED},
      {"buffer for another room", nullptr, auth("124", "u1"), ITMG_ERR_AUTH_FAILED},
      {"expired buffer", nullptr, expired, ITMG_ERR_AUTH_FAILED},
      {"buffer signed with another key", nullptr, otherKey, ITMG_ERR_AUTH_FAILED},
      {"not a buffer", nullptr, "hello", ITMG_ERR_AUTH_FAILED},
  };
  // Every case gets ITMG_OK from EnterRoom and fails only in the answer. The scripted result is
  // set, or removed when null, before each case so it does not carry over.
  for (const Case& c : cases) {
    setEnv("GMESDK_ENTER_RESULT", c.scripted);
    delegate.events.clear();
    ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, c.buffer.data(), (int)c.buffer.size())) << c.what;
    ctx->Poll();
    ASSERT_EQ(1u, delegate.events.size()) << c.what;
    EXPECT_EQ(ITMG_MAIN_EVENT_TYPE_ENTER_ROOM, delegate.events[0].type) << c.what;
    EXPECT_EQ(c.result, delegate.events[0].json()["result"]) << c.what;
    EXPECT_FALSE(ctx->IsRoomEntered()) << c.what;
  }
}

TEST_F(SdkRoomEntry, SynchronousRefusalsReturnACodeAndQueueNothing) {
  std::string a = auth("123", "u1");
  EXPECT_EQ(ITMG_ERR_NOT_INITIALISED, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  init();
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, ctx->EnterRoom("", 3, a.data(), (int)a.size()));
  // A null buffer of length 0 is refused at once, like an empty room id.
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, ctx->EnterRoom("123", 3, nullptr, 0));
  // GMESDK_ENTER_ERROR becomes EnterRoom's return value. Once it is removed, the entry is
  // accepted. A second entry while the first is unanswered gets ITMG_ERR_WRONG_ROOM_STATE and
  // queues no answer, so one event with result 0 follows.
  setEnv("GMESDK_ENTER_ERROR", "1234");
  EXPECT_EQ(1234, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  setEnv("GMESDK_ENTER_ERROR", nullptr);
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  EXPECT_EQ(ITMG_ERR_WRONG_ROOM_STATE, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  ctx->Poll();
  ASSERT_EQ(1u, delegate.events.size());
  EXPECT_EQ(0, delegate.events[0].json()["result"]);
}

TEST_F(SdkRoomEntry, TeamEntryIsJournalledWithTeamAndMode) {
  init();
  std::string a = auth("-5", "u1");
  // Room "-5" is taken as text. The journal line keeps team 2 and audio mode 1 as given, plus the
  // authentication outcome.
  ASSERT_EQ(ITMG_OK, ctx->EnterTeamRoom("-5", 3, a.data(), (int)a.size(), 2, 1));
  ctx->Poll();
  EXPECT_TRUE(ctx->IsRoomEntered());
  auto lines = journalOps("EnterTeamRoom");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("-5", lines[0]["room"]);
  EXPECT_EQ(2, lines[0]["team"]);
  EXPECT_EQ(1, lines[0]["audio_mode"]);
  EXPECT_EQ("ok", lines[0]["auth"]);
}

TEST_F(SdkRoomEntry, ExitAnswersWithEventTwoAndDropsAnUnansweredEntry) {
  init();
  std::string a = auth("123", "u1");
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  // Exiting before the answer drops the pending entry answer, so only the exit event arrives, and
  // a second exit fails with ITMG_ERR_WRONG_ROOM_STATE.
  ASSERT_EQ(ITMG_OK, ctx->ExitRoom());
  ctx->Poll();
  ASSERT_EQ(1u, delegate.events.size());
  EXPECT_EQ(ITMG_MAIN_EVENT_TYPE_EXIT_ROOM, delegate.events[0].type);
  EXPECT_FALSE(ctx->IsRoomEntered());
  EXPECT_EQ(ITMG_ERR_WRONG_ROOM_STATE, ctx->ExitRoom());
}

TEST_F(SdkRoomEntry, MembersAnnouncedAfterEntryAndDisconnectEndsTheRoom) {
  // Two peers in GMESDK_ROOM_MEMBERS give one user update right after the entry answer, with
  // event_id 1 and the peers in their given order.
  setEnv("GMESDK_ROOM_MEMBERS", "[\"peer-1\",\"peer-2\"]");
  init();
  std::string a = auth("123", "u1");
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  ctx->Poll();
  ASSERT_EQ(2u, delegate.events.size());
  EXPECT_EQ(ITMG_MAIN_EVENT_TYPE_USER_UPDATE, delegate.events[1].type);
  nlohmann::json expected = {{"event_id", 1}, {"user_list", {"peer-1", "peer-2"}}};
  EXPECT_EQ(expected, delegate.events[1].json());

  // The disconnect command queues a room-disconnect event with result ITMG_ERR_ROOM_DISCONNECTED
  // and leaves the room on that Poll.
  ASSERT_EQ(ITMG_OK, GMESDK_Control("{\"cmd\":\"disconnect\"}"));
  ctx->Poll();
  ASSERT_EQ(3u, delegate.events.size());
  EXPECT_EQ(ITMG_MAIN_EVENT_TYPE_ROOM_DISCONNECT, delegate.events[2].type);
  EXPECT_EQ(ITMG_ERR_ROOM_DISCONNECTED, delegate.events[2].json()["result"]);
  EXPECT_FALSE(ctx->IsRoomEntered());
}

TEST_F(SdkRoomEntry, InitRefusesBadArgumentsAndScriptedFailures) {
  // The application id must be decimal digits that fit: "14000x" has a letter, and 99999999999
  // exceeds the 32-bit unsigned range.
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, ctx->Init("", "u1"));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, ctx->Init("14000x", "u1"));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, ctx->Init("99999999999", "u1"));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, ctx->Init(kAppId, ""));
  // A scripted Init result is returned as is and leaves the SDK uninitialised, which is why
  // EnterRoom then fails.
  setEnv("GMESDK_INIT_RESULT", "4321");
  EXPECT_EQ(4321, ctx->Init(kAppId, "u1"));
  std::string a = auth("123", "u1");
  EXPECT_EQ(ITMG_ERR_NOT_INITIALISED, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
}

TEST_F(SdkRoomEntry, RoomSettingsNeedARoom) {
  init();
  // ChangeRoomType needs an entered room. Inside one, type 2 is accepted and 9 is refused.
  EXPECT_EQ(ITMG_ERR_WRONG_ROOM_STATE, ctx->GetRoom()->ChangeRoomType(2));
  delegate.events.clear();
  std::string a = auth("123", "u1");
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  ctx->Poll();
  EXPECT_EQ(ITMG_OK, ctx->GetRoom()->ChangeRoomType(2));
  EXPECT_EQ(ITMG_ERR_INVALID_ARGUMENT, ctx->GetRoom()->ChangeRoomType(9));
  EXPECT_EQ(ITMG_OK, ctx->GetRoom()->ChangeGameAudioMode(1));
}

}  // namespace
}  // namespace sdktest

/*
 * Calls back into the SDK from inside the delegate while Poll hands out events, through
 * RecordingDelegate's hook. The calls made this way are an exit, Uninit, Init for another user,
 * re-entry after a refusal, a nested Poll and a change of delegate. Each test checks which of the
 * queued events still reach a delegate, and on which Poll.
 */
#include "sdk_fixture.h"

namespace sdktest {
namespace {

using SdkPollReentrancy = SdkTest;

// A control command that queues one member update; tests send it several times to have a batch of
// events waiting.
const char kMember[] = "{\"cmd\":\"member\",\"event_id\":1,\"users\":[\"p\"]}";

TEST_F(SdkPollReentrancy, ExitFromInsideTheEntryAnswerDropsTheRoomsLaterEvents) {
  setEnv("GMESDK_ROOM_MEMBERS", "[\"peer-1\"]");
  init();
  // Exiting while the entry answer is being delivered drops the member update queued for that room
  // from GMESDK_ROOM_MEMBERS; the exit answer comes on the following Poll.
  delegate.hook = [&](int type, const char*) {
    if (type == ITMG_MAIN_EVENT_TYPE_ENTER_ROOM) {
      EXPECT_EQ(ITMG_OK, ctx->ExitRoom());
    }
  };
  std::string a = auth("123", "u1");
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  ctx->Poll();
  ASSERT_EQ(1u, delegate.events.size());  // the member update belonged to the room just left
  ctx->Poll();
  ASSERT_EQ(2u, delegate.events.size());
  EXPECT_EQ(ITMG_MAIN_EVENT_TYPE_EXIT_ROOM, delegate.events[1].type);
  EXPECT_FALSE(ctx->IsRoomEntered());
}

TEST_F(SdkPollReentrancy, UninitFromInsideAnEventEndsTheBatchAndTheQueue) {
  init();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ITMG_OK, GMESDK_Control(kMember));
  // Uninit on the first of three events ends the batch. After init again, the other two never
  // arrive, so the queue was emptied as well.
  delegate.hook = [&](int, const char*) { ctx->Uninit(); };
  ctx->Poll();
  EXPECT_EQ(1u, delegate.events.size());
  delegate.hook = nullptr;
  init();
  ctx->Poll();
  EXPECT_EQ(1u, delegate.events.size());
}

TEST_F(SdkPollReentrancy, InitForAnotherUserFromInsideAnEventEndsTheBatch) {
  init("u1");
  for (int i = 0; i < 2; ++i) ASSERT_EQ(ITMG_OK, GMESDK_Control(kMember));
  // Init for another user, made from inside the first of two events, ends the batch after that
  // event.
  delegate.hook = [&](int, const char*) { EXPECT_EQ(ITMG_OK, ctx->Init(kAppId, "u2")); };
  ctx->Poll();
  EXPECT_EQ(1u, delegate.events.size());
}

TEST_F(SdkPollReentrancy, ReenteringFromInsideARefusalIsAnsweredOnTheNextPoll) {
  setEnv("GMESDK_ENTER_RESULT", "5");
  init();
  std::string a = auth("123", "u1");
  // Only a refused answer triggers re-entry, and the scripted result is cleared first. The check
  // on result 0 keeps the later successful answer from calling EnterRoom again.
  delegate.hook = [&](int type, const char* data) {
    if (type != ITMG_MAIN_EVENT_TYPE_ENTER_ROOM) return;
    if (nlohmann::json::parse(data)["result"] == 0) return;
    setEnv("GMESDK_ENTER_RESULT", nullptr);
    EXPECT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  };
  ASSERT_EQ(ITMG_OK, ctx->EnterRoom("123", 3, a.data(), (int)a.size()));
  ctx->Poll();
  ASSERT_EQ(1u, delegate.events.size());
  EXPECT_EQ(5, delegate.events[0].json()["result"]);
  ctx->Poll();
  ASSERT_EQ(2u, delegate.events.size());
  EXPECT_EQ(0, delegate.events[1].json()["result"]);
  EXPECT_TRUE(ctx->IsRoomEntered());
}

TEST_F(SdkPollReentrancy, NestedPollWaitsAndANewDelegateTakesTheRest) {
  init();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(ITMG_OK, GMESDK_Control(kMember));
  RecordingDelegate second;
  // Each handled event queues one more member command and polls. Because the nested Poll delivers
  // nothing, the first delegate ends with one event. The delegate switch sends the rest of the
  // outer batch to second.
  delegate.hook = [&](int, const char*) {
    ASSERT_EQ(ITMG_OK, GMESDK_Control(kMember));
    ctx->Poll();  // nothing: the outer Poll is handing out its batch
    EXPECT_EQ(1u, delegate.events.size());
    ctx->SetTMGDelegate(&second);
  };
  ctx->Poll();
  EXPECT_EQ(1u, delegate.events.size());
  EXPECT_EQ(1u, second.events.size());
  ctx->Poll();  // the event queued from inside the callback
  EXPECT_EQ(2u, second.events.size());
}

TEST_F(SdkPollReentrancy, WithdrawnDelegateGetsNothingAndPollWithoutInitDoesNothing) {
  ASSERT_EQ(ITMG_OK, GMESDK_Control(kMember));
  ctx->Poll();  // not initialised
  EXPECT_TRUE(delegate.events.empty());
  init();
  // With no delegate, the event is still journalled, marked as not delivered. Exactly one Event
  // line shows that the Poll made before init journalled nothing.
  ctx->SetTMGDelegate(nullptr);
  ctx->Poll();
  EXPECT_TRUE(delegate.events.empty());
  auto events = journalOps("Event");
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(false, events[0]["delivered"]);
}

}  // namespace
}  // namespace sdktest

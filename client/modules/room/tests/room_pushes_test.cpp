// Room pushes: which ones concern the account and its current room, and the state each gives.
#include "room/RoomStates.h"
#include "room.ext.pb.h"
#include "room_fixture.h"

using ::testing::ElementsAreArray;

namespace {

// kRoom becomes the current room and kOther is a player id other than the account's.
const int64_t kRoom = 77;
const int64_t kOther = 5;
// The tests expect every push handler to reject these bytes without firing a state.
const std::string kGarbage("\xff\xff\xff", 3);

// The helpers return serialized bodies that are sent with pushBytes, so the well-formed rows and
// the kGarbage rows take the same path.
std::string playerLeave(int64_t room, int64_t player) {
  pb::BroadcastPlayerLeave m;
  m.set_room_id(room);
  m.set_player_id(player);
  return m.SerializeAsString();
}
std::string kickout(int64_t room, int64_t player) {
  pb::BroadcastKickout m;
  m.set_room_id(room);
  m.set_player_id(player);
  return m.SerializeAsString();
}
std::string closeRoom(int64_t room) {
  pb::BroadcastCloseRoom m;
  m.set_room_id(room);
  return m.SerializeAsString();
}
std::string chairSpeak(int64_t target, bool ban) {
  pb::BroadcastChairSpeak m;
  m.set_target_id(target);
  m.set_chair_ban_speak(ban);
  return m.SerializeAsString();
}
std::string chairSit(int64_t target) {
  pb::BroadcastChairSit m;
  m.set_target_id(target);
  // The chair id stays fixed; the rows vary only the target.
  m.set_chair_id(2);
  return m.SerializeAsString();
}
std::string chairLeave(int64_t target) {
  pb::BroadcastChairLeave m;
  m.set_target_id(target);
  m.set_chair_id(2);
  return m.SerializeAsString();
}

// One row: command number, raw body, and the states expected in order, where an empty list means
// none.
struct PushCase {
  const char* name;
  int cmd;
  std::string body;
  std::vector<int> states;
};

}  // namespace

// Leave and close pushes are filtered by room as well as player, but a kickout naming the account
// fires KICKED even when it names room 999.
TEST_F(RoomTest, PushesConcernOnlyTheAccountAndItsCurrentRoom) {
  const int64_t me = kPlayer;
  const PushCase cases[] = {
      {"player left this room", 100002, playerLeave(kRoom, me), {ROOM_STATE_ROOM_GONE}},
      {"player left another room", 100002, playerLeave(kRoom + 1, me), {}},
      {"another player left", 100002, playerLeave(kRoom, kOther), {}},
      {"kicked from this room", 100042, kickout(kRoom, me), {ROOM_STATE_KICKED}},
      {"kicked from another room", 100042, kickout(999, me), {ROOM_STATE_KICKED}},
      {"another player kicked", 100042, kickout(kRoom, kOther), {}},
      {"this room closed", 100050, closeRoom(kRoom), {ROOM_STATE_ROOM_GONE}},
      {"another room closed", 100050, closeRoom(kRoom + 1), {}},
      {"chair banned", 100104, chairSpeak(me, true), {ROOM_STATE_SPEAK_BANNED}},
      {"chair allowed", 100104, chairSpeak(me, false), {ROOM_STATE_SPEAK_ALLOWED}},
      {"another chair banned", 100104, chairSpeak(kOther, true), {}},
      {"sat on a chair", 100111, chairSit(me), {ROOM_STATE_CHAIR_SIT}},
      {"another player sat", 100111, chairSit(kOther), {}},
      {"left the chair", 100113, chairLeave(me), {ROOM_STATE_CHAIR_LEAVE}},
      {"another player left a chair", 100113, chairLeave(kOther), {}},
      {"unreadable 100002", 100002, kGarbage, {}},
      {"unreadable 100042", 100042, kGarbage, {}},
      {"unreadable 100050", 100050, kGarbage, {}},
      {"unreadable 100104", 100104, kGarbage, {}},
      {"unreadable 100111", 100111, kGarbage, {}},
      {"unreadable 100113", 100113, kGarbage, {}},
  };
  room->sendEnterRoom(kRoom, "");  // not connected: only the current room is set
  // Every row depends on this room being current, so the test stops here if it is not.
  ASSERT_EQ(room->roomId(), kRoom);
  // Discards whatever sendEnterRoom fired before the table runs.
  takeStates();
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.name);
    pushBytes(c.cmd, c.body);
    EXPECT_THAT(takeStates(), ElementsAreArray(c.states));
  }
}

TEST_F(RoomTest, ChairPushesNeedACurrentRoomAndZeroIdsMatchNothing) {
  // The account is known, no room yet.
  pushBytes(100111, chairSit(kPlayer));
  pushBytes(100113, chairLeave(kPlayer));
  EXPECT_THAT(takeStates(), ElementsAreArray(std::vector<int>{}));

  const PushCase cases[] = {
      {"room 0 closed", 100050, closeRoom(0), {}},
      {"player 0 left room 0", 100002, playerLeave(0, 0), {}},
      {"player 0 kicked", 100042, kickout(0, 0), {}},
      {"chair of player 0 banned", 100104, chairSpeak(0, true), {}},
  };
  // With both the player and the room at 0, pushes that name 0 must not match the unset ids.
  room->setPlayer(0);  // as before the login reply
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.name);
    pushBytes(c.cmd, c.body);
    EXPECT_THAT(takeStates(), ElementsAreArray(c.states));
  }
}

TEST_F(RoomTest, EnterRoomIsRefusedForRoomZero) {
  // Room 0 fires NOT_IN_ROOM and leaves the current room unset.
  room->sendEnterRoom(0, "");
  EXPECT_THAT(takeStates(), ElementsAreArray({ROOM_STATE_NOT_IN_ROOM}));
  EXPECT_EQ(room->roomId(), 0);
}

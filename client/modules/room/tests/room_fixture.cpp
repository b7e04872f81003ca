/*
 * Each test gets a fresh TestRoom with the player set, a fixed clock that RoomLive reads, and a
 * listener that records every room state fired on the shared bus. TearDown undoes these steps.
 * Replies and pushes are built as RpcResponse objects on the stack and fired on the bus under the
 * name the room listens for. Their body points into the caller's string, so listeners must use it
 * during the fire. Recorded states build up in `states` until takeStates drains them.
 */
#include "room_fixture.h"

#include "socket/WireEvents.h"

#include "FrameworkContext.h"
#include "room/RoomStates.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "room.ext.pb.h"
#include "socket/RpcResponse.h"

double RoomTest::now = 1000000;

void RoomTest::SetUp() {
  // Reset on every SetUp, so elapsed-time arithmetic in each test starts from the same base.
  now = 1000000;
  // The clock reads the static `now`, so tests advance time just by adding to it.
  RoomLive::setClock(&RoomTest::clock);
  // The owner is `this`, so record can find the fixture, and it must match the owner that TearDown
  // removes.
  FrameworkContext::instance().getEventBus()->addListener(EVENT_ROOM_STATE, record, this);
  room = new TestRoom;
  room->setPlayer(kPlayer);
}

void RoomTest::TearDown() {
  // The room is deleted before the listener and clock go, so any state fired during its
  // destruction is still recorded against a valid clock.
  delete room;
  room = nullptr;
  FrameworkContext::instance().getEventBus()->removeListener(EVENT_ROOM_STATE, this);
  RoomLive::setClock(nullptr);
}

void RoomTest::record(intptr_t value, void* owner) {
  RoomTest* test = static_cast<RoomTest*>(owner);
  test->states.push_back(static_cast<int>(value));
  // Runs on whatever thread fired the state.
  if (test->onState) test->onState(test, static_cast<int>(value));
}

std::vector<int> RoomTest::takeStates() {
  std::vector<int> out;
  // Swapping hands back everything recorded and leaves `states` empty for the next call.
  out.swap(states);
  return out;
}

void RoomTest::replyBytes(const std::string& method, int code, const std::string& body) {
  RpcResponse response;
  // Replies go out under "<room object>.<method>", the same name the room subscribes to for that
  // RPC.
  response.name = std::string(wire::kRoomObject) + "." + method;
  response.body = body.data();
  response.bodyLength = static_cast<int>(body.size());
  response.code = code;
  response.object = wire::kRoomObject;
  response.seq = 7;
  FrameworkContext::instance().getEventBus()->fire(response.name,
                                                    reinterpret_cast<intptr_t>(&response));
}

void RoomTest::reply(const std::string& method, int code,
                     const google::protobuf::MessageLite& message) {
  replyBytes(method, code, message.SerializeAsString());
}

void RoomTest::pushBytes(int cmd, const std::string& body) {
  RpcResponse response;
  // Pushes go out under the decimal command number alone, with no code, object or sequence set.
  response.name = std::to_string(cmd);
  response.body = body.data();
  response.bodyLength = static_cast<int>(body.size());
  FrameworkContext::instance().getEventBus()->fire(response.name,
                                                    reinterpret_cast<intptr_t>(&response));
}

void RoomTest::push(int cmd, const google::protobuf::MessageLite& message) {
  pushBytes(cmd, message.SerializeAsString());
}

void RoomTest::startPushReply(int result, int64_t roomId) {
  pb::PcaStartPushRes res;
  res.set_result(result);
  res.set_room_id(roomId);
  reply("PcaStartPush", 0, res);
}

void RoomTest::voiceUserPush(const std::string& user) {
  pb::BroadcastPcaStartPush body;
  body.set_user_id(user);
  push(100151, body);
}

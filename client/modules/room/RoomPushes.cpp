// The service's room pushes about the account: it left the room, was kicked out, the room
// closed, its chair was banned, sat on or left. Ids of 0 (a body that does not parse, or no
// account or room yet) match nothing.
#include "FrameworkContext.h"
#include "Room.h"
#include "RoomStates.h"
#include "log/WriteLog.h"
#include "room.ext.pb.h"
#include "socket/RpcResponse.h"
#include "wire_parse.h"

namespace {

const char kFile[] = "modules\\room\\RoomPushes.cpp";

template <class Message>
void parsePush(Message& message, intptr_t value) {
  const RpcResponse* push = reinterpret_cast<const RpcResponse*>(value);
  (void)wire::parseBody(message, push->body, static_cast<size_t>(push->bodyLength));
}

bool same(int64_t id, int64_t known) { return id != 0 && id == known; }

}  // namespace

void Room::On100002(intptr_t value, void* owner) {
  Room* room = static_cast<Room*>(owner);
  pb::BroadcastPlayerLeave push;
  parsePush(push, value);
  writeLog("Room::On100002", kFile, __LINE__, LOG_INFO,
           "room: On100002 exit room, room:%lld , playerid:%lld ",
           static_cast<long long>(push.room_id()), static_cast<long long>(push.player_id()));
  if (same(push.room_id(), room->roomId()) && same(push.player_id(), room->playerId())) {
    room->exitLive();
    room->setRoomState(ROOM_STATE_ROOM_GONE);
  }
}

void Room::On100042(intptr_t value, void* owner) {
  Room* room = static_cast<Room*>(owner);
  pb::BroadcastKickout push;
  parsePush(push, value);
  writeLog("Room::On100042", kFile, __LINE__, LOG_INFO,
           "room: kickOut room:%lld , playerid:%lld ", static_cast<long long>(push.room_id()),
           static_cast<long long>(push.player_id()));
  // The account is out of whichever room it was kicked from.
  if (same(push.player_id(), room->playerId())) {
    room->exitLive();
    room->setRoomState(ROOM_STATE_KICKED);
  }
}

void Room::On100050(intptr_t value, void* owner) {
  Room* room = static_cast<Room*>(owner);
  pb::BroadcastCloseRoom push;
  parsePush(push, value);
  writeLog("Room::On100050", kFile, __LINE__, LOG_INFO, "room: On100050 close room:%lld ",
           static_cast<long long>(push.room_id()));
  if (same(push.room_id(), room->roomId())) {
    room->exitLive();
    room->setRoomState(ROOM_STATE_ROOM_GONE);
  }
}

void Room::On100104(intptr_t value, void* owner) {
  Room* room = static_cast<Room*>(owner);
  pb::BroadcastChairSpeak push;
  parsePush(push, value);
  writeLog("Room::On100104", kFile, __LINE__, LOG_INFO, "room: On100104 mic playerid:%lld ",
           static_cast<long long>(push.target_id()));
  if (!same(push.target_id(), room->playerId())) return;
  if (push.chair_ban_speak()) {
    room->exitLive();
    room->setRoomState(ROOM_STATE_SPEAK_BANNED);
  } else {
    room->setRoomState(ROOM_STATE_SPEAK_ALLOWED);
  }
}

void Room::On100111(intptr_t value, void* owner) {
  Room* room = static_cast<Room*>(owner);
  pb::BroadcastChairSit push;
  parsePush(push, value);
  if (same(push.target_id(), room->playerId()) && room->roomId() > 0)
    room->setRoomState(ROOM_STATE_CHAIR_SIT);
}

void Room::On100113(intptr_t value, void* owner) {
  Room* room = static_cast<Room*>(owner);
  pb::BroadcastChairLeave push;
  parsePush(push, value);
  writeLog("Room::On100113", kFile, __LINE__, LOG_INFO, "room: On100113 Chair playerid:%lld ",
           static_cast<long long>(push.target_id()));
  if (same(push.target_id(), room->playerId()) && room->roomId() > 0) {
    room->exitLive();
    room->setRoomState(ROOM_STATE_CHAIR_LEAVE);
  }
}

// The service's room pushes about the account: it left the room, was kicked out, the room
// closed, its chair was banned, sat on or left. Ids of 0 (a body that does not parse, or no
// account or room yet) match nothing.
#include "FrameworkContext.h"
#include "room/Room.h"
#include "room/RoomStates.h"
#include "log/WriteLog.h"

namespace {

const char kFile[] = "modules\\room\\RoomPushes.cpp";

bool same(int64_t id, int64_t known) { return id != 0 && id == known; }

}  // namespace

void Room::On100002(const wire::Received<wire::PlayerLeavePush>& received) {
  const auto& push = received.body;
  writeLog("Room::On100002", kFile, __LINE__, LOG_INFO,
           "room: On100002 exit room, room:%lld , playerid:%lld ",
           static_cast<long long>(push.room_id()), static_cast<long long>(push.player_id()));
  if (same(push.room_id(), roomId()) && same(push.player_id(), playerId())) {
    exitLive();
    setRoomState(ROOM_STATE_ROOM_GONE);
  }
}

void Room::On100042(const wire::Received<wire::KickoutPush>& received) {
  const auto& push = received.body;
  writeLog("Room::On100042", kFile, __LINE__, LOG_INFO,
           "room: kickOut room:%lld , playerid:%lld ", static_cast<long long>(push.room_id()),
           static_cast<long long>(push.player_id()));
  // The account is out of whichever room it was kicked from.
  if (same(push.player_id(), playerId())) {
    exitLive();
    setRoomState(ROOM_STATE_KICKED);
  }
}

void Room::On100050(const wire::Received<wire::CloseRoomPush>& received) {
  const auto& push = received.body;
  writeLog("Room::On100050", kFile, __LINE__, LOG_INFO, "room: On100050 close room:%lld ",
           static_cast<long long>(push.room_id()));
  if (same(push.room_id(), roomId())) {
    exitLive();
    setRoomState(ROOM_STATE_ROOM_GONE);
  }
}

void Room::On100104(const wire::Received<wire::ChairSpeakPush>& received) {
  const auto& push = received.body;
  writeLog("Room::On100104", kFile, __LINE__, LOG_INFO, "room: On100104 mic playerid:%lld ",
           static_cast<long long>(push.target_id()));
  if (!same(push.target_id(), playerId())) return;
  if (push.chair_ban_speak()) {
    exitLive();
    setRoomState(ROOM_STATE_SPEAK_BANNED);
  } else {
    setRoomState(ROOM_STATE_SPEAK_ALLOWED);
  }
}

void Room::On100111(const wire::Received<wire::ChairSitPush>& received) {
  const auto& push = received.body;
  if (same(push.target_id(), playerId()) && roomId() > 0)
    setRoomState(ROOM_STATE_CHAIR_SIT);
}

void Room::On100113(const wire::Received<wire::ChairLeavePush>& received) {
  const auto& push = received.body;
  writeLog("Room::On100113", kFile, __LINE__, LOG_INFO, "room: On100113 Chair playerid:%lld ",
           static_cast<long long>(push.target_id()));
  if (same(push.target_id(), playerId()) && roomId() > 0) {
    exitLive();
    setRoomState(ROOM_STATE_CHAIR_LEAVE);
  }
}

#include "Room.h"

#include <map>

#include "FrameworkContext.h"
#include "RoomStates.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "log/WriteLog.h"
#include "room.ext.pb.h"
#include "socket/RpcResponse.h"
#include "socket/ServerSocket.h"
#include "wire_parse.h"

namespace {

const char kFile[] = "modules\\room\\Room.cpp";
const int kDeviceTypeWindowsAssistant = 80;
const int kEnterRoomFrameKind = 2;

const char* const kRoomEvents[] = {
    ROOM_OBJECT ".EnterRoom", ROOM_OBJECT ".SetChairSpeakOnOff", "100002", "100042",
    "100050",                 "100104",                          "100111", "100113"};

}  // namespace

Room::Room() {
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  bus->addListener(kRoomEvents[0], OnEnterRoom, this);
  bus->addListener(kRoomEvents[1], OnChairSpeakOnOff, this);
  bus->addListener(kRoomEvents[2], On100002, this);
  bus->addListener(kRoomEvents[3], On100042, this);
  bus->addListener(kRoomEvents[4], On100050, this);
  bus->addListener(kRoomEvents[5], On100104, this);
  bus->addListener(kRoomEvents[6], On100111, this);
  bus->addListener(kRoomEvents[7], On100113, this);
}

Room::~Room() {
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  for (const char* name : kRoomEvents) bus->removeListener(name, this);
}

void Room::setPlayer(int64_t playerId) { playerId_ = playerId; }

void Room::endSession(int type) {
  if (type == 3)
    onLogout();
  else if (type != 2)
    exitLive();
}

void Room::setRoomState(int state) {
  FrameworkContext::instance().getEventBus()->fire(EVENT_ROOM_STATE, state);
}

void Room::sendEnterRoom(int64_t roomId, const std::string& password) {
  if (roomId == 0) {
    setRoomState(ROOM_STATE_NOT_IN_ROOM);
    return;
  }
  if (isInAudioRoom()) {
    setRoomState(ROOM_STATE_IN_VOICE_ROOM);
    return;
  }
  roomId_ = roomId;
  pb::EnterRoomReq request;
  request.set_room_id(roomId);
  request.set_password(password);
  request.set_device_type(static_cast<pb::DeviceType>(kDeviceTypeWindowsAssistant));
  std::map<std::string, std::string> opts = {{"roomid", std::to_string(roomId)}};
  FrameworkContext::instance().getSocket()->sendRpcWithOpts("EnterRoom", request,
                                                            kEnterRoomFrameKind, ROOM_OBJECT, opts);
  writeLog("Room::sendEnterRoom", kFile, __LINE__, LOG_INFO, "room: enter room:%lld",
           static_cast<long long>(roomId));
}

void Room::OnEnterRoom(intptr_t value, void* owner) {
  Room* room = static_cast<Room*>(owner);
  const RpcResponse* reply = reinterpret_cast<const RpcResponse*>(value);
  int code = reply->code;
  if (code != 0) {
    room->setRoomState(code);
  } else {
    pb::EnterRoomRes result;
    // A body that does not parse lists no chairs: the account is on none.
    (void)wire::parseBody(result, reply->body, static_cast<size_t>(reply->bodyLength));
    int64_t player = room->playerId();
    bool seated = false;
    for (const pb::Chair& chair : result.chairs()) {
      if (player != 0 && chair.has_player() && chair.player().id() == player) {
        seated = true;
        break;
      }
    }
    if (seated)
      room->enterLive();
    else
      room->setRoomState(ROOM_STATE_NOT_ON_CHAIR);
    room->setRoomState(ROOM_STATE_ENTERED);
  }
  writeLog("Room::OnEnterRoom", kFile, __LINE__, LOG_INFO, "room: enter room , error code:%d",
           code);
}

// The reply is not inspected: the chair's speech switch is the window's to show.
void Room::OnChairSpeakOnOff(intptr_t, void*) {}

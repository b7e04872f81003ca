/*
 * Subscribes eight reply and push handlers to the event bus on construction and removes them on
 * destruction. sendEnterRoom records the room and sends the enter request. OnEnterRoom turns the
 * reply into room states and, when the player sits on a listed chair, calls the subclass's
 * enterLive. Every outcome reaches the window as a room state fired on the bus.
 */
#include "room/Room.h"

#include <map>

#include "FrameworkContext.h"
#include "room/RoomStates.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "log/WriteLog.h"
#include "room.ext.pb.h"
#include "socket/ServerSocket.h"

namespace {

const char kFile[] = "modules\\room\\Room.cpp";
const int kDeviceTypeWindowsAssistant = 80;
const int kEnterRoomFrameKind = 2;

}  // namespace

Room::Room() {
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  wire::subscribe<wire::EnterRoomReply, &Room::OnEnterRoom>(bus, this);
  wire::subscribe<wire::ChairSpeakOnOffReply, &Room::OnChairSpeakOnOff>(bus, this);
  wire::subscribe<wire::PlayerLeavePush, &Room::On100002>(bus, this);
  wire::subscribe<wire::KickoutPush, &Room::On100042>(bus, this);
  wire::subscribe<wire::CloseRoomPush, &Room::On100050>(bus, this);
  wire::subscribe<wire::ChairSpeakPush, &Room::On100104>(bus, this);
  wire::subscribe<wire::ChairSitPush, &Room::On100111>(bus, this);
  wire::subscribe<wire::ChairLeavePush, &Room::On100113>(bus, this);
}

Room::~Room() {
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  wire::unsubscribe<wire::EnterRoomReply>(bus, this);
  wire::unsubscribe<wire::ChairSpeakOnOffReply>(bus, this);
  wire::unsubscribe<wire::PlayerLeavePush>(bus, this);
  wire::unsubscribe<wire::KickoutPush>(bus, this);
  wire::unsubscribe<wire::CloseRoomPush>(bus, this);
  wire::unsubscribe<wire::ChairSpeakPush>(bus, this);
  wire::unsubscribe<wire::ChairSitPush>(bus, this);
  wire::unsubscribe<wire::ChairLeavePush>(bus, this);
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
  // Zero names no room: nothing is sent and the current room id stays as it was.
  if (roomId == 0) {
    setRoomState(ROOM_STATE_NOT_IN_ROOM);
    return;
  }
  // Refused with state 9 without touching roomId_, so pushes keep matching the previous room.
  if (isInAudioRoom()) {
    setRoomState(ROOM_STATE_IN_VOICE_ROOM);
    return;
  }
  // Stored before sending, so room pushes that arrive before the reply already compare against
  // this room.
  roomId_ = roomId;
  pb::EnterRoomReq request;
  request.set_room_id(roomId);
  request.set_password(password);
  request.set_device_type(static_cast<pb::DeviceType>(kDeviceTypeWindowsAssistant));
  // The room id also travels as a decimal string option, e.g. 4711 becomes the pair "roomid",
  // "4711".
  std::map<std::string, std::string> opts = {{"roomid", std::to_string(roomId)}};
  FrameworkContext::instance().getSocket()->sendRpcWithOpts(
      wire::EnterRoomReply::kMethod, request, kEnterRoomFrameKind, wire::kRoomObject, opts);
  writeLog("Room::sendEnterRoom", kFile, __LINE__, LOG_INFO, "room: enter room:%lld",
           static_cast<long long>(roomId));
}

void Room::OnEnterRoom(const wire::Received<wire::EnterRoomReply>& reply) {
  int code = reply.envelope.code;
  // A nonzero code is fired unchanged as the room state, e.g. 34022 becomes state 34022, and no
  // live start is tried.
  if (code != 0) {
    setRoomState(code);
  } else {
    // A body that does not parse lists no chairs: the account is on none.
    int64_t player = playerId();
    bool seated = false;
    for (const pb::Chair& chair : reply.body.chairs()) {
      // A zero player id (no login yet) never counts as seated, even against a chair whose player
      // id is 0.
      if (player != 0 && chair.has_player() && chair.player().id() == player) {
        seated = true;
        break;
      }
    }
    if (seated)
      enterLive();
    else
      setRoomState(ROOM_STATE_NOT_ON_CHAIR);
    // State 0 follows either branch, after the start request or after state 34022.
    setRoomState(ROOM_STATE_ENTERED);
  }
  writeLog("Room::OnEnterRoom", kFile, __LINE__, LOG_INFO, "room: enter room , error code:%d",
           code);
}

// The reply is not inspected: the chair's speech switch is the window's to show.
void Room::OnChairSpeakOnOff(const wire::Received<wire::ChairSpeakOnOffReply>&) {}

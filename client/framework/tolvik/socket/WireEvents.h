// Every reply and push the client handles: the bus event it is fired under (a reply as
// "<service object>.<method>", a push as its command number) and the message its body carries;
// and subscribe(), which parses that body once, with wire::parseBody, before a module's handler
// sees it. A module names what it listens to here and never parses an envelope's body itself.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include <google/protobuf/message_lite.h>

#include "event/DispatchEvent.h"
#include "room.ext.pb.h"
#include "socket/RpcResponse.h"
#include "user_status.ext.pb.h"
#include "wire_parse.h"

namespace wire {

// The service objects the client calls.
inline constexpr char kUserStatusObject[] = "lanling.userstatus.UserStatusExtObj";
inline constexpr char kRoomObject[] = "lanling.room.RoomExtObj";

// A body the client does not read.
struct NoBody {};

template <const char* Object, class B>
struct ReplyOf {
  static constexpr bool kIsPush = false;
  static constexpr const char* kObject = Object;
  using Body = B;
};

template <int Command, class B>
struct PushOf {
  static constexpr bool kIsPush = true;
  static constexpr int kCommand = Command;
  using Body = B;
};

// Replies (the method's name is also what is sent).
struct LoginReply : ReplyOf<kUserStatusObject, pb::LoginRes> {
  static constexpr const char* kMethod = "Login";
};
struct LogoutReply : ReplyOf<kUserStatusObject, NoBody> {
  static constexpr const char* kMethod = "Logout";
};
struct HeartbeatReply : ReplyOf<kUserStatusObject, NoBody> {
  static constexpr const char* kMethod = "Heartbeat";
};
struct EnterRoomReply : ReplyOf<kRoomObject, pb::EnterRoomRes> {
  static constexpr const char* kMethod = "EnterRoom";
};
struct ChairSpeakOnOffReply : ReplyOf<kRoomObject, NoBody> {
  static constexpr const char* kMethod = "SetChairSpeakOnOff";
};
struct StartPushReply : ReplyOf<kRoomObject, pb::PcaStartPushRes> {
  static constexpr const char* kMethod = "PcaStartPush";
};
struct StopPushReply : ReplyOf<kRoomObject, NoBody> {
  static constexpr const char* kMethod = "PcaStopPush";
};

// Pushes.
struct ReloginPush : PushOf<501001, pb::BroadcastRelogin> {};        // another device logged in
struct TakeLeavePush : PushOf<501002, NoBody> {};                    // the account was sent off
struct PlayerLeavePush : PushOf<100002, pb::BroadcastPlayerLeave> {};
struct KickoutPush : PushOf<100042, pb::BroadcastKickout> {};
struct CloseRoomPush : PushOf<100050, pb::BroadcastCloseRoom> {};
struct ChairSpeakPush : PushOf<100104, pb::BroadcastChairSpeak> {};
struct ChairSitPush : PushOf<100111, pb::BroadcastChairSit> {};
struct ChairLeavePush : PushOf<100113, pb::BroadcastChairLeave> {};
struct VoiceUserPush : PushOf<100151, pb::BroadcastPcaStartPush> {};  // live push has a voice user

// The bus event E is fired under.
template <class E>
std::string eventName() {
  if constexpr (E::kIsPush)
    return std::to_string(E::kCommand);
  else
    return std::string(E::kObject) + "." + E::kMethod;
}

// What a handler of E receives: the envelope and the body, parsed once.
template <class E>
struct Received {
  explicit Received(const RpcResponse& e) : envelope(e) {
    if constexpr (std::is_base_of_v<google::protobuf::MessageLite, typename E::Body>)
      parse = parseBody(body, e.body, e.bodyLength < 0 ? 0 : static_cast<size_t>(e.bodyLength));
  }

  // The reply's result code, where a success whose body cannot be read counts as the failure
  // RPC_CODE_UNPARSABLE (nothing half-read passes for a reply). 0 for a readable push.
  int code() const { return envelope.code == 0 && !parsed() ? RPC_CODE_UNPARSABLE : envelope.code; }
  bool parsed() const { return parse == WIRE_PARSE_OK; }

  const RpcResponse& envelope;  // event name, result code, description, object, sequence
  typename E::Body body{};      // cleared (every field at its default) when it did not parse
  int parse = WIRE_PARSE_OK;
};

template <class E, auto Handler, class Owner>
void deliver(intptr_t value, void* owner) {
  const RpcResponse* envelope = reinterpret_cast<const RpcResponse*>(value);
  if (!envelope) return;
  Received<E> received(*envelope);
  (static_cast<Owner*>(owner)->*Handler)(received);
}

// Calls owner->*Handler(const Received<E>&) for every E fired on bus.
template <class E, auto Handler, class Owner>
void subscribe(DispatchEvent* bus, Owner* owner) {
  bus->addListener(eventName<E>(), &deliver<E, Handler, Owner>, owner);
}

template <class E>
void unsubscribe(DispatchEvent* bus, void* owner) {
  bus->removeListener(eventName<E>(), owner);
}

}  // namespace wire

// The room session's base: the current room and the player, the room pushes and entering a room.
//
// Every outcome is a room state fired on the bus as "PLATFORM_ROOM_STATE". Reply and push
// handlers run on the network thread inside the bus's fire (bus mutex held); the room id and the
// player id are written there and read on the UI thread, hence atomics.
//
// Lock order of the client: bus mutex, login lock, live-voice lock, then the socket lock or the
// context mutex. Room states are fired, and rooms entered, only with the live-voice lock released.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "login/RoomSession.h"
#include "socket/WireEvents.h"

class Room : public IRoomSession {
 public:
  // The logged-in account (the login session, after its "Login" reply).
  void setPlayer(int64_t playerId) override;
  // The login session ended: 3 runs onLogout, 2 nothing, any other type exitLive.
  void endSession(int type) override;

  // Whether the live voice object is in a voice room.
  virtual bool isInAudioRoom() = 0;
  // Asks the service to start live push ("PcaStartPush") unless live already.
  virtual void enterLive() = 0;
  // Asks the service to stop live push ("PcaStopPush") while live.
  virtual void exitLive() = 0;
  // States 13 and 14 once the live voice object exists.
  virtual void onLogout() = 0;

  // Room id 0: state 34010. In a voice room: state 9. Otherwise the room becomes the current
  // room and "EnterRoom" is sent.
  void sendEnterRoom(int64_t roomId, const std::string& password);
  // Fires "PLATFORM_ROOM_STATE" with the state. Never called with the live-voice lock held.
  void setRoomState(int state);

  int64_t roomId() const { return roomId_.load(); }
  int64_t playerId() const { return playerId_.load(); }

 protected:
  // Registers the room listeners on the bus (in the order of the session's listener table).
  Room();
  // The process's room object lives for good; test objects go and take their listeners along.
  ~Room();

  std::atomic<int64_t> roomId_{0};
  std::atomic<int64_t> playerId_{0};

 private:
  void OnEnterRoom(const wire::Received<wire::EnterRoomReply>& reply);
  void OnChairSpeakOnOff(const wire::Received<wire::ChairSpeakOnOffReply>& reply);
  void On100002(const wire::Received<wire::PlayerLeavePush>& push);
  void On100042(const wire::Received<wire::KickoutPush>& push);
  void On100050(const wire::Received<wire::CloseRoomPush>& push);
  void On100104(const wire::Received<wire::ChairSpeakPush>& push);
  void On100111(const wire::Received<wire::ChairSitPush>& push);
  void On100113(const wire::Received<wire::ChairLeavePush>& push);
};

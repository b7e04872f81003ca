// Values of "PLATFORM_ROOM_STATE" fired by the room session. An "EnterRoom" reply's error code is
// fired as it stands; the 340xx values are the service's own room error codes.
#pragma once

enum RoomState {
  ROOM_STATE_ENTERED = 0,              // "EnterRoom" reply with code 0 (after the chair check)
  ROOM_STATE_CHAIR_SIT = 3,            // push 100111: the account sat on a chair
  ROOM_STATE_CHAIR_LEAVE = 4,          // push 100113: the account left its chair
  ROOM_STATE_WAIT_VOICE_USER = 6,      // "PcaStartPush" result 0: waiting for push 100151
  ROOM_STATE_PUSH_STOPPED = 7,         // "PcaStopPush" reply with code 0
  ROOM_STATE_IN_VOICE_ROOM = 9,        // an "EnterRoom" refused while in a voice room
  ROOM_STATE_VOICE_USER = 12,          // push 100151 while waiting: the voice user is known
  ROOM_STATE_LOGOUT_FIRST = 13,        // the session ended (first of two)
  ROOM_STATE_LOGOUT = 14,              // the session ended (second of two)
  ROOM_STATE_SPEAK_ALLOWED = 15,       // push 100104 without a ban
  ROOM_STATE_SPEAK_BANNED = 16,         // push 100104 with a ban
  ROOM_STATE_INIT_REFUSED = 17,        // initLive refused
  ROOM_STATE_NOT_LIVE = 18,            // unInitLive while not live
  ROOM_STATE_MIC_LIST = 21,            // the microphone probe finished
  ROOM_STATE_START_FAILED = 22,        // "PcaStartPush" failed or named a room first
  ROOM_STATE_STOP_FAILED = 23,         // "PcaStopPush" reply with an error
  ROOM_STATE_VOICE_ENTER_FAILED = 24,  // the voice room could not be entered
  ROOM_STATE_VOICE_LOST = 25,          // the connection to the voice room was lost while live
  ROOM_STATE_NO_VOICE_USER = 30,       // no push 100151 within 5000 ms
  ROOM_STATE_KICKED = 34005,           // push 100042: the account was kicked out
  ROOM_STATE_ROOM_GONE = 34007,        // push 100002 or 100050: the account left, the room closed
  ROOM_STATE_NOT_IN_ROOM = 34010,      // no room to enter
  ROOM_STATE_BAN_SPEAK = 34020,        // "PcaStartPush" error: speaking is forbidden
  ROOM_STATE_NOT_ON_CHAIR = 34022,     // the account is on no chair
};


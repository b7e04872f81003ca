// What the login session asks of the room session. The room session registers itself when it
// is made; until then (and in programs without one) the calls go nowhere.
#pragma once

#include <cstdint>

class IRoomSession {
 public:
  virtual void setPlayer(int64_t accountId) = 0;
  virtual void endSession(int reason) = 0;
  virtual void updateTimer(int elapsedMs) = 0;

 protected:
  ~IRoomSession() {}
};

void setRoomSession(IRoomSession* room);
IRoomSession* roomSession();

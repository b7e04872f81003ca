// The process-wide room object: Room <- RoomLive <- RoomNetwork <- RoomLizard.
#pragma once

#include "room/RoomLive.h"

class RoomNetwork : public RoomLive {
 protected:
  RoomNetwork() = default;
  ~RoomNetwork() override = default;
};

class RoomLizard : public RoomNetwork {
 public:
  // Made on first use (by the start-up, on the UI thread, before the login window opens) and
  // never destroyed; it registers its bus listeners and becomes the login session's room session.
  static RoomLizard& instance();

 private:
  RoomLizard() = default;
  ~RoomLizard() override = default;
};

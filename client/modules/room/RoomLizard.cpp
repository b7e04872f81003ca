/*
 * Creates the lone room object on first call and registers it as the login session's room session.
 */
#include "room/RoomLizard.h"

RoomLizard& RoomLizard::instance() {
  static RoomLizard* room = [] {
    RoomLizard* made = new RoomLizard;  // never destroyed
    setRoomSession(made);
    return made;
  }();
  return *room;
}

// ITMGRoom: settings of the room the context is in.
#include "engine.h"
#include "journal.h"
#include "objects.h"

namespace gmesdk {

namespace {

// Only a fully entered room passes; a room still being entered gives ITMG_ERR_WRONG_ROOM_STATE.
int inRoom(Engine& e) {
  if (!e.initialised) return ITMG_ERR_NOT_INITIALISED;
  return e.room == RoomState::kEntered ? ITMG_OK : ITMG_ERR_WRONG_ROOM_STATE;
}

class Room final : public ITMGRoom {
 public:
  // Any mode value is stored unchecked.
  int ChangeGameAudioMode(int mode) override {
    Locked e;
    int rc = inRoom(*e);
    if (rc == ITMG_OK) e->gameAudioMode = mode;
    journal("ChangeGameAudioMode", {{"mode", mode}, {"result", rc}});
    return rc;
  }

  int ChangeRoomType(int roomType) override {
    Locked e;
    int rc = inRoom(*e);
    // Only types 1 to 3 are accepted.
    if (rc == ITMG_OK && (roomType < 1 || roomType > 3)) rc = ITMG_ERR_INVALID_ARGUMENT;
    if (rc == ITMG_OK) e->roomType = roomType;
    journal("ChangeRoomType", {{"room_type", roomType}, {"result", rc}});
    return rc;
  }
};

}  // namespace

// One instance per process, never freed.
ITMGRoom* roomObject() {
  static Room* o = new Room;
  return o;
}

}  // namespace gmesdk

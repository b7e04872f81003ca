/*
 * Keeps the one registered room session in an atomic pointer, null until something registers.
 */
#include "login/RoomSession.h"

#include <atomic>

namespace {
std::atomic<IRoomSession*> g_room{nullptr};
}

void setRoomSession(IRoomSession* room) { g_room = room; }
IRoomSession* roomSession() { return g_room.load(); }

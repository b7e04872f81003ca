#include "engine.h"

#include "env.h"
#include "journal.h"

namespace gmesdk {

Engine& engine() {
  // Never freed: the SDK's objects are handed out for the life of the process, and a module
  // unloading during process exit must not tear state from under a late caller.
  static Engine* e = [] {
    Engine* p = new Engine;
    InitializeCriticalSection(&p->lock);
    return p;
  }();
  return *e;
}

void queueEvent(Engine& e, int type, std::string data) {
  Event ev;
  ev.type = type;
  ev.data = std::move(data);
  e.queue.push_back(std::move(ev));
}

void resetSession(Engine& e) {
  e.room = RoomState::kNone;
  e.roomId.clear();
  ++e.entry;
  e.queue.clear();
  e.captureOn = e.sendOn = e.playOn = e.recvOn = false;
  e.loopback = e.audioPaused = false;
  e.accompany.playing = false;
  e.accompany.paused = false;
  e.pttAuth.clear();
}

void checkAccompaniment(Engine& e) {
  Accompaniment& a = e.accompany;
  if (!a.playing || a.paused || a.loopCount < 0) return;
  uint64_t played = a.playedMs + (GetTickCount64() - a.startedAt);
  if (played < (uint64_t)a.passMs * (uint64_t)a.loopCount) return;
  a.playing = false;
  nlohmann::json data = {{"result", 0}, {"file_path", a.path}};
  queueEvent(e, ITMG_MAIN_EVENT_TYPE_ACCOMPANY_FINISH,
             data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace gmesdk

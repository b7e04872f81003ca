// ITMGContext: Init and Uninit, room entry and exit, and Poll, which hands queued events to the
// delegate outside the lock so that the delegate may call back into the SDK.
#include <cerrno>
#include <cstdlib>

#include "auth_buffer.h"
#include "engine.h"
#include "env.h"
#include "journal.h"
#include "objects.h"

namespace gmesdk {

namespace {

using nlohmann::json;

// Compact dump that replaces invalid UTF-8 instead of throwing, since room ids and other text come
// from callers as raw bytes.
std::string dumpJson(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Accepts decimal text from 1 to 4294967295. The first-character test refuses a leading space or
// sign that strtoull would accept, so "-1" cannot wrap to a large value. "0", "4294967296" and
// "12a" are refused too.
bool validAppId(const char* text) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(text, &end, 10);
  return errno == 0 && *end == '\0' && text[0] >= '0' && text[0] <= '9' && v > 0 &&
         v <= 0xFFFFFFFFull;
}

// The application key the room service would hold for appId, from GMESDK_APP_KEYS
// ({"<appid>":"<key>",...}); empty when the test did not give one.
std::string knownKey(const std::string& appId) {
  std::string text;
  if (!envText("GMESDK_APP_KEYS", &text)) return std::string();
  // Parsed without exceptions: malformed text yields a discarded value, which is not an object, so
  // the result is an empty key.
  json keys = json::parse(text, nullptr, false);
  if (!keys.is_object()) return std::string();
  auto it = keys.find(appId);
  return it != keys.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Checks the authentication buffer as the room service would; "ok" or the reason for refusal.
const char* checkAuth(const Engine& e, const std::string& room, const char* buffer, int len,
                      json* fields) {
  // The order of the checks decides which reason is reported. The parsed fields are put into the
  // journal before any comparison, so a refused buffer still shows what it claimed.
  AuthFields a;
  if (!parseAuthBuffer(buffer, len, &a)) return "bad_layout";
  (*fields)["auth_app_id"] = a.appId;
  (*fields)["auth_room"] = a.room;
  (*fields)["auth_user"] = a.user;
  if (a.appId != e.appId) return "wrong_app";
  if (a.room != room) return "wrong_room";
  if (a.user != e.user) return "wrong_user";
  // An expiry equal to the current second already counts as expired.
  if (a.expiry <= unixNow()) return "expired";
  std::string key = knownKey(a.appId);
  if (key.empty()) return "ok";  // no key to check against: the layout is all that is known
  // Rebuilds the signed text in the same form makeAuthBuffer uses. The comparison is of plain
  // strings, so an upper-case hex mac is refused.
  std::string signedPart = a.appId + "|" + a.room + "|" + a.user + "|" +
                           std::to_string((long long)a.expiry);
  if (hmacSha256Hex(key, signedPart) != a.mac) return "bad_mac";
  (*fields)["auth_mac_checked"] = true;
  return "ok";
}

// Runs in two phases. Argument and state errors (or GMESDK_ENTER_ERROR) return at once and queue
// nothing. Past that, the call always returns ITMG_OK, and the real answer, from the auth check or
// GMESDK_ENTER_RESULT, arrives as an ENTER_ROOM event on a later Poll.
int enter(const char* op, const char* roomId, int roomType, const char* buffer, int len,
          int teamId, int audioMode) {
  Locked e;
  json fields = {{"room", roomId ? roomId : ""}, {"room_type", roomType}, {"len", len}};
  // Team fields are journaled for EnterTeamRoom even when both are zero; EnterRoom passes zeros,
  // so its lines carry no team fields.
  if (teamId != 0 || audioMode != 0 || std::string(op) == "EnterTeamRoom") {
    fields["team"] = teamId;
    fields["audio_mode"] = audioMode;
  }
  int rc = ITMG_OK;
  if (!e->initialised) {
    rc = ITMG_ERR_NOT_INITIALISED;
  } else if (!roomId || !*roomId || !buffer || len <= 0) {
    rc = ITMG_ERR_INVALID_ARGUMENT;
  } else if (e->room != RoomState::kNone) {
    rc = ITMG_ERR_WRONG_ROOM_STATE;
  } else {
    rc = envInt("GMESDK_ENTER_ERROR", ITMG_OK);
  }
  if (rc != ITMG_OK) {
    fields["result"] = rc;
    journal(op, fields);
    return rc;
  }

  std::string room(roomId);
  const char* auth = checkAuth(*e, room, buffer, len, &fields);
  fields["auth"] = auth;
  int answer = std::string(auth) == "ok" ? ITMG_OK : ITMG_ERR_AUTH_FAILED;
  std::string info = answer == ITMG_OK ? "" : std::string("auth failed: ") + auth;
  // A scripted result only overrides a buffer that passed; an auth failure keeps its own reason.
  int scripted = envInt("GMESDK_ENTER_RESULT", ITMG_OK);
  if (answer == ITMG_OK && scripted != ITMG_OK) {
    answer = scripted;
    info = "refused";
  }

  // The room becomes kEntering even when the answer is a refusal; the queued answer then moves it
  // on. Until that Poll, a second entry gets ITMG_ERR_WRONG_ROOM_STATE.
  e->room = RoomState::kEntering;
  e->roomId = room;
  e->roomType = roomType;
  e->teamId = teamId;
  e->audioMode = audioMode;
  // The entry number tags this attempt's events. ExitRoom increments it, so an answer still queued
  // after an exit is found stale in applyEvent.
  uint64_t entry = ++e->entry;

  Event ev;
  ev.type = ITMG_MAIN_EVENT_TYPE_ENTER_ROOM;
  ev.data = dumpJson({{"result", answer}, {"error_info", info}});
  ev.action = EventAction::kEnterAnswer;
  ev.entry = entry;
  ev.entered = answer == ITMG_OK;
  e->queue.push_back(ev);

  std::string members;
  // Members are queued only for a successful entry, after the answer, so they are delivered after
  // ENTER_ROOM in the same batch.
  if (ev.entered && envText("GMESDK_ROOM_MEMBERS", &members)) {
    json users = json::parse(members, nullptr, false);
    if (users.is_array() && !users.empty()) {
      Event m;
      m.type = ITMG_MAIN_EVENT_TYPE_USER_UPDATE;
      m.data = dumpJson({{"event_id", ITMG_EVENT_ID_USER_ENTER}, {"user_list", users}});
      m.action = EventAction::kRoomEvent;
      m.entry = entry;
      e->queue.push_back(m);
    }
  }
  fields["answer"] = answer;
  fields["result"] = ITMG_OK;
  journal(op, fields);
  return ITMG_OK;
}

// Applies an event's effect on the room; false when the event no longer applies. Lock held.
bool applyEvent(Engine& e, const Event& ev) {
  switch (ev.action) {
    case EventAction::kNone:
      return true;
    case EventAction::kEnterAnswer:
      if (ev.entry != e.entry || e.room != RoomState::kEntering) return false;
      e.room = ev.entered ? RoomState::kEntered : RoomState::kNone;
      e.voiceSeq = 0;
      if (!ev.entered) e.roomId.clear();
      return true;
    case EventAction::kRoomEvent:
      return ev.entry == e.entry && e.room == RoomState::kEntered;
  }
  return false;
}

class Context final : public ITMGContext {
 public:
  // The first successful Init loads the devices. Another Init with the same identity keeps the
  // session; a different identity resets it without events. Each change bumps generation, which
  // ends a Poll batch in progress. A failed Init changes nothing.
  int Init(const char* appId, const char* openId) override {
    Locked e;
    int rc = ITMG_OK;
    if (!validAppId(appId) || !openId || !*openId) {
      rc = ITMG_ERR_INVALID_ARGUMENT;
    } else {
      rc = envInt("GMESDK_INIT_RESULT", ITMG_OK);
    }
    if (rc == ITMG_OK) {
      if (!e->initialised) {
        loadDevices(*e);
        ++e->generation;
      } else if (e->appId != appId || e->user != openId) {
        // Another identity: the earlier session ends without events.
        resetSession(*e);
        ++e->generation;
      }
      e->initialised = true;
      e->appId = appId;
      e->user = openId;
    }
    json fields = {{"app_id", appId ? appId : ""}, {"user", openId ? openId : ""}, {"result", rc}};
    std::string sink = voiceSinkStatus();
    if (!sink.empty()) fields["voice_sink"] = sink;
    journal("Init", fields);
    return rc;
  }

  // Always succeeds, even when not initialised. Bumping generation makes a Poll that is delivering
  // events stop at its next event.
  int Uninit() override {
    Locked e;
    bool was = e->initialised;
    resetSession(*e);
    e->initialised = false;
    ++e->generation;
    journal("Uninit", {{"was_initialised", was}, {"result", ITMG_OK}});
    return ITMG_OK;
  }

  // Under the lock, the control file, the accompaniment check and voice streaming run first and
  // may queue events; then the whole queue is taken. Each event is handed out with the lock
  // released, so the delegate can call back into the SDK.
  void Poll() override {
    std::deque<Event> batch;
    uint64_t generation = 0;
    {
      Locked e;
      // A Poll from inside an event does nothing: the outer Poll is still handing out its batch,
      // and events queued meanwhile wait for the next Poll.
      if (e->pollDepth > 0 || !e->initialised) return;
      runControlFile(*e);
      checkAccompaniment(*e);
      streamVoice(*e);
      if (e->queue.empty()) return;
      batch.swap(e->queue);
      generation = e->generation;
      ++e->pollDepth;
    }
    // Takes the lock again when Poll returns, because the block above has released it. This undoes
    // the depth count whether the loop ends normally or by break.
    struct DepthGuard {
      ~DepthGuard() {
        Locked e;
        --e->pollDepth;
      }
    } depthGuard;
    for (Event& ev : batch) {
      ITMGDelegate* delegate = nullptr;
      {
        Locked e;
        // Uninit or a new Init from inside an event ends this batch: its events belong to the
        // session that is gone.
        if (e->generation != generation || !e->initialised) break;
        // Events are applied when delivered, not when queued, so an ExitRoom made inside an
        // earlier event of the same batch makes later room events stale: they are journaled and
        // not delivered.
        bool applies = applyEvent(*e, ev);
        // The delegate is read again for each event, so a SetTMGDelegate made inside an event
        // takes effect from the next one.
        delegate = applies ? e->delegate : nullptr;
        json data = json::parse(ev.data, nullptr, false);
        json line = {{"type", ev.type},
                     {"data", data.is_discarded() ? json(ev.data) : data},
                     {"delivered", delegate != nullptr}};
        if (!applies) line["stale"] = true;
        journal("Event", line);
      }
      if (!delegate) continue;
      try {
        delegate->onSdkEvent(ev.type, ev.data.c_str());
      } catch (...) {
        // A failing delegate must not stop the SDK's own thread of events.
      }
    }
  }

  int SetTMGDelegate(ITMGDelegate* delegate) override {
    Locked e;
    e->delegate = delegate;
    journal("SetTMGDelegate", {{"set", delegate != nullptr}, {"result", ITMG_OK}});
    return ITMG_OK;
  }

  ITMGDelegate* GetTMGDelegate() override {
    Locked e;
    return e->delegate;
  }

  int SetAppVersion(const char* version) override {
    Locked e;
    int rc = version ? ITMG_OK : ITMG_ERR_INVALID_ARGUMENT;
    if (version) e->appVersion = version;
    journal("SetAppVersion", {{"version", version ? version : ""}, {"result", rc}});
    return rc;
  }

  int EnterRoom(const char* roomId, int roomType, const char* authBuffer, int len) override {
    return enter("EnterRoom", roomId, roomType, authBuffer, len, 0, 0);
  }

  int EnterTeamRoom(const char* roomId, int roomType, const char* authBuffer, int len, int teamId,
                    int audioMode) override {
    return enter("EnterTeamRoom", roomId, roomType, authBuffer, len, teamId, audioMode);
  }

  // Allowed while entering as well as while entered. Bumping entry makes a pending answer or
  // member event stale; sending, receiving and the accompaniment are turned off before EXIT_ROOM
  // is queued.
  int ExitRoom() override {
    Locked e;
    int rc = ITMG_OK;
    if (!e->initialised) {
      rc = ITMG_ERR_NOT_INITIALISED;
    } else if (e->room == RoomState::kNone) {
      rc = ITMG_ERR_WRONG_ROOM_STATE;
    } else {
      std::string room = e->roomId;
      e->room = RoomState::kNone;
      e->roomId.clear();
      ++e->entry;
      e->sendOn = e->recvOn = false;
      e->accompany.playing = false;
      queueEvent(*e, ITMG_MAIN_EVENT_TYPE_EXIT_ROOM,
                 dumpJson({{"result", 0}, {"error_info", ""}}));
      journal("ExitRoom", {{"room", room}, {"result", rc}});
      return rc;
    }
    journal("ExitRoom", {{"result", rc}});
    return rc;
  }

  bool IsRoomEntered() override {
    Locked e;
    // True only after Poll has delivered a successful answer, not right after EnterRoom returns.
    bool in = e->initialised && e->room == RoomState::kEntered;
    journal("IsRoomEntered", {{"result", in}});
    return in;
  }

  int SetRecvMixStreamCount(int count) override {
    Locked e;
    // Takes 1..20 inclusive and needs no Init.
    int rc = count >= 1 && count <= 20 ? ITMG_OK : ITMG_ERR_INVALID_ARGUMENT;
    if (rc == ITMG_OK) e->recvMixStreams = count;
    journal("SetRecvMixStreamCount", {{"count", count}, {"result", rc}});
    return rc;
  }

  ITMGRoom* GetRoom() override { return roomObject(); }
  ITMGAudioCtrl* GetAudioCtrl() override { return audioCtrlObject(); }
  ITMGAudioEffectCtrl* GetAudioEffectCtrl() override { return audioEffectCtrlObject(); }
  ITMGPTT* GetPTT() override { return pttObject(); }
};

}  // namespace

// Created once and never destroyed, so every ITMGContextGetInstance call gets the same object.
ITMGContext* contextObject() {
  static Context* c = new Context;
  return c;
}

}  // namespace gmesdk

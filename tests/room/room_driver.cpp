// Runs the client core and the room session without windows for the room scenario tests: a UI
// thread with a message loop (thread timers of the login tick and of the voice library), commands
// from stdin (one a line) and the events the tests look at printed to stdout, one JSON object a
// line. With "window on" it also reacts to room states and voice signals the way the main window
// does: state 12 joins the voice room, state 7 leaves it, an entered voice room lists the devices
// and switches the microphone on.
//
//   room_driver.exe [--tick-ms N]
//
// Commands: set host=H port=P serverType=N | connect | close | key KEY | player ID | start | stop |
// enter ROOM [PASSWORD] | initLive | unInitLive | mute | unmute | volume V | selectMic ID |
// probe | devices | inRoom | tick N | logout TYPE | endSession TYPE | window on|off | state |
// quit
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FrameworkContext.h"
#include "LoginNetwork.h"
#include "RoomLizard.h"
#include "driver_common.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "socket/ServerSocket.h"

namespace {

const UINT WM_ROOM_STATE = WM_APP + 2;
std::atomic<bool> g_window{false};
DWORD g_uiThread = 0;

using driver::emit;
using driver::field;
using driver::flag;
using driver::quote;

std::string deviceList(const std::vector<VQ::audio::DeviceInfo>& devices) {
  std::string out = "[";
  for (size_t i = 0; i < devices.size(); ++i) {
    if (i) out += ",";
    out += "[" + quote(devices[i].id) + "," + quote(devices[i].name) + "]";
  }
  return out + "]";
}

// Like the main window's listener: print, and hand the state to the UI thread by message.
void onRoomState(intptr_t value, void*) {
  emit(EVENT_ROOM_STATE, field("value", static_cast<long long>(value)));
  if (g_window) PostThreadMessageW(g_uiThread, WM_ROOM_STATE, static_cast<WPARAM>(value), 0);
}

// The main window's part in live voice, on the UI thread.
class Window : public sigslot::has_slots {
 public:
  void onLiveState(int state) {
    emit("liveState", field("value", state));
    if (!g_window || state != VQ::audio::kLiveEntered) return;
    RoomLizard& room = RoomLizard::instance();
    room.getAudio()->getMicList();
    room.getAudio()->getSpeakerList();
    room.setMicOn(true);
  }
  void onMicList(std::vector<VQ::audio::DeviceInfo> devices) {
    emit("micList", quote("devices") + ":" + deviceList(devices));
  }
  void onRoomState(int state) {
    RoomLizard& room = RoomLizard::instance();
    if (state == 12) {
      room.initLive();
    } else if (state == 7) {
      room.unInitLive();
    } else if (state == 21) {
      emit("devices", quote("devices") + ":" + deviceList(room.getDevices()));
    }
  }
};

Window g_windowPart;

void emitState() {
  RoomLizard& room = RoomLizard::instance();
  emit("room", field("roomId", room.roomId()) + "," + field("playerId", room.playerId()) + "," +
                   flag("live", room.isLive()) + "," +
                   flag("waiting", room.isWaitingForVoiceUser()) + "," +
                   field("voiceUser", room.voiceUserId()) + "," +
                   flag("connected", FrameworkContext::instance().getSocket()->isConnected()) +
                   "," + field("login", LoginLizard::instance().loginState()));
}

bool run(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  RoomLizard& room = RoomLizard::instance();
  FrameworkContext& context = FrameworkContext::instance();
  if (verb == "quit") return false;
  if (verb == "set") {
    std::string kv;
    while (in >> kv) {
      std::string k, v;
      driver::splitKeyValue(kv, &k, &v);
      if (k == "host")
        context.getSocket()->setServer(v, context.getSocket()->port());
      else if (k == "port")
        context.getSocket()->setServer(context.getSocket()->host(), atoi(v.c_str()));
      else if (k == "serverType")
        context.setServerType(atoi(v.c_str()));
    }
  } else if (verb == "connect") {
    emit("connect", field("result", context.getSocket()->connect()));
  } else if (verb == "close") {
    context.getSocket()->close();
  } else if (verb == "key") {
    std::string key;
    in >> key;
    LoginLizard::instance().login(key);
  } else if (verb == "player") {
    long long id = 0;
    in >> id;
    room.setPlayer(id);
  } else if (verb == "start") {
    room.enterLive();
  } else if (verb == "stop") {
    room.exitLive();
  } else if (verb == "enter") {
    long long id = 0;
    std::string password;
    in >> id >> password;
    room.sendEnterRoom(id, password);
  } else if (verb == "initLive") {
    room.initLive();
  } else if (verb == "unInitLive") {
    room.unInitLive();
  } else if (verb == "mute" || verb == "unmute") {
    room.setMicOn(verb == "unmute");
  } else if (verb == "volume") {
    int v = 0;
    in >> v;
    emit("volume", field("result", room.setMicVolume(v)));
  } else if (verb == "selectMic") {
    std::string id;
    in >> id;
    emit("selectMic", field("result", room.selectMic(id)));
  } else if (verb == "probe") {
    room.probeDevices();
  } else if (verb == "devices") {
    emit("devices", quote("devices") + ":" + deviceList(room.getDevices()));
  } else if (verb == "inRoom") {
    emit("inRoom", flag("value", room.isInAudioRoom()));
  } else if (verb == "tick") {
    int n = 0;
    in >> n;
    for (int i = 0; i < n; ++i) room.updateTimer(2000);
  } else if (verb == "logout") {
    int type = 0;
    in >> type;
    LoginLizard::instance().logout(type);
  } else if (verb == "endSession") {
    int type = 0;
    in >> type;
    room.endSession(type);
  } else if (verb == "window") {
    std::string on;
    in >> on;
    g_window = on == "on";
  } else if (verb == "state") {
    emitState();
  } else if (!verb.empty()) {
    emit("error", field("unknown", verb));
  }
  emit("done", field("cmd", verb));
  return true;
}

bool onThreadMessage(const MSG& msg) {
  if (msg.message != WM_ROOM_STATE) return false;
  g_windowPart.onRoomState(static_cast<int>(msg.wParam));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  driver::applyTickOption(argc, argv);

  FrameworkContext& context = FrameworkContext::instance();
  context.getLogSink()->setCallback(appLogCallback, nullptr);
  DispatchEvent* bus = context.getEventBus();
  bus->addListener(EVENT_LOGIN_STATE, driver::onValue, const_cast<char*>(EVENT_LOGIN_STATE));
  bus->addListener(EVENT_ROOM_STATE, onRoomState, nullptr);

  // The thread's message queue first; then the login and room objects, whose timers and
  // voice objects belong to this thread.
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  g_uiThread = GetCurrentThreadId();
  LoginLizard::instance();
  RoomLizard& room = RoomLizard::instance();
  room.getAudio()->sigLiveState.connect(&g_windowPart, &Window::onLiveState);
  room.getAudio()->sigMicList.connect(&g_windowPart, &Window::onMicList);
  emit("ready");

  driver::startCommandReader();
  driver::runMessageLoop(run, onThreadMessage);
}

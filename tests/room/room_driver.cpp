// Runs the client core and the room session without windows for the room scenario tests: a UI
// thread with a message loop (thread timers of the login tick and of the voice library), commands
// from stdin (one a line) and the events the tests look at printed to stdout, one JSON object a
// line. With "window on" the main window's live-voice controller (the window's own, not a copy)
// takes the room states and voice signals as the window does, and "press", "slide", "choose" and
// "idle" work its controls; what the window would show is printed ("ui", "slider", "volumeTip",
// "tip", "hint", "micBox", "idleTimer", "closeStep").
//
//   room_driver.exe [--tick-ms N]
//
// Commands: set host=H port=P serverType=N | connect | close | key KEY | player ID | start | stop |
// enter ROOM [PASSWORD] | initLive | unInitLive | mute | unmute | volume V | selectMic ID |
// probe | devices | inRoom | tick N | logout TYPE | endSession TYPE | window on|off |
// press start|end | slide V | choose I | idle | clock MS | state | quit
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FrameworkContext.h"
#include "LiveVoiceController.h"
#include "login/LoginNetwork.h"
#include "room/RoomLizard.h"
#include "driver_common.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "socket/ServerSocket.h"
#include "vqcommon/text.h"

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

// What the main window would show, printed.
class PrintingView : public LiveVoiceView {
 public:
  void showUiState(int state) override { emit("ui", field("state", state)); }
  void setSlider(int value) override { emit("slider", field("value", value)); }
  void showVolumeTip(int value) override { emit("volumeTip", field("value", value)); }
  void showErrorTip(const std::wstring& text) override {
    emit("tip", field("text", JZ::text::toNarrowString(text.c_str(), -1, CP_UTF8)));
  }
  void hideStartHint() override { emit("hint", flag("shown", false)); }
  void showMicrophones(const std::vector<VQ::audio::DeviceInfo>& devices,
                       int selected) override {
    emit("micBox", quote("devices") + ":" + deviceList(devices) + "," +
                       field("selected", selected));
  }
  void startIdleTimer() override { emit("idleTimer"); }
  void closeStep() override { emit("closeStep"); }
};

// The voice signals: printed, and with the window on handed to its controller (UI thread).
class Window : public sigslot::has_slots {
 public:
  void onLiveState(int state) {
    emit("liveState", field("value", state));
    if (g_window && controller && state == VQ::audio::kLiveEntered) controller->onLiveEntered();
  }
  void onMicList(std::vector<VQ::audio::DeviceInfo> devices) {
    emit("micList", quote("devices") + ":" + deviceList(devices));
    if (g_window && controller) controller->onMicList(devices);
  }
  LiveVoiceController* controller = nullptr;
};

Window g_windowPart;
PrintingView g_view;
// The controller's clock (ms); "clock MS" sets it, so the one-second rule needs no waiting.
double g_now = 0;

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
    bool was = g_window.exchange(on == "on");
    if (g_window && !was) g_windowPart.controller->start(std::wstring(), std::wstring());
  } else if (verb == "press") {
    std::string button;
    in >> button;
    bool connected = context.getSocket()->isConnected();
    if (button == "start")
      g_windowPart.controller->onStart(g_now, connected);
    else if (button == "end")
      g_windowPart.controller->onEnd(g_now, connected);
  } else if (verb == "slide") {
    int v = 0;
    in >> v;
    emit("saved", field("volunm", JZ::text::toNarrowString(
                                      g_windowPart.controller->onSlider(v).c_str())));
  } else if (verb == "choose") {
    int i = -1;
    in >> i;
    if (g_windowPart.controller->onMicChosen(i))
      emit("saved", field("micid", JZ::text::toNarrowString(
                                       g_windowPart.controller->micIdText().c_str(), -1,
                                       CP_UTF8)));
  } else if (verb == "idle") {
    g_windowPart.controller->onIdleTimer();
  } else if (verb == "clock") {
    in >> g_now;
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
  if (g_window) g_windowPart.controller->onRoomState(static_cast<int>(msg.wParam));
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
  static LiveVoiceController controller(g_view, room);
  g_windowPart.controller = &controller;
  emit("ready");

  driver::startCommandReader();
  driver::runMessageLoop(run, onThreadMessage);
}

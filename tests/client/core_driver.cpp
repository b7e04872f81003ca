// Runs the client core without windows for the scenario tests: a UI thread with a message loop
// (thread timers, synchronous HTTP), commands from stdin (one a line), and every bus event the
// tests look at printed to stdout as one JSON object a line.
//
//   core_driver.exe [--tick-ms N]
//
// Commands: config | set base=URL host=H port=P ca=FILE lowspeed=S | login ID PASSWORD... |
// key KEY | logout TYPE | logoutOrClose | check | update | tick N | state | connect | close |
// rpc OBJ FUNC KIND [k=v ...] | listen NAME | quit
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "FrameworkContext.h"
#include "LoginNetwork.h"
#include "RoomSession.h"
#include "UpdateReport.h"
#include "config/ServerIni.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "http/HttpSettings.h"
#include "mars.ext.pb.h"
#include "socket/RpcResponse.h"
#include "socket/ServerSocket.h"
#include "vqcommon/text.h"

namespace {

const UINT WM_COMMAND_LINE = WM_APP + 1;
std::mutex g_out;

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Prints {"ev": ev, <fields>} where fields is already JSON ("" for none).
void emit(const std::string& ev, const std::string& fields = std::string()) {
  std::lock_guard<std::mutex> lock(g_out);
  std::cout << "{\"ev\":" << quote(ev) << (fields.empty() ? "" : ",") << fields << "}"
            << std::endl;
}

std::string field(const char* name, const std::string& value) {
  return quote(name) + ":" + quote(value);
}
std::string field(const char* name, long long value) {
  return quote(name) + ":" + std::to_string(value);
}

void onValue(intptr_t value, void* owner) {
  emit(static_cast<const char*>(owner), field("value", static_cast<long long>(value)));
}

void onUpdate(intptr_t value, void*) {
  auto* report = reinterpret_cast<UpdateReport*>(value);
  emit(EVENT_UPDATE_VERSION,
       field("type", report->type) + "," + field("percent", report->percent) + "," +
           field("path", JZ::text::toNarrowString(report->path.c_str())));
}

void onReport(intptr_t value, void*) {
  auto* record = reinterpret_cast<ReportTimer*>(value);
  emit(EVENT_DATA_REPORT, field("stage", record->name) + "," + field("code", record->code));
}

void onResponse(intptr_t value, void*) {
  auto* r = reinterpret_cast<RpcResponse*>(value);
  emit("rpc", field("name", r->name) + "," + field("code", r->code) + "," +
                  field("seq", r->seq) + "," + field("bodyLength", r->bodyLength) + "," +
                  field("object", r->object) + "," + field("desc", r->desc));
}

// Stands in for the room session: records what the login session asks of it.
class RoomRecorder : public IRoomSession {
 public:
  void setPlayer(int64_t id) override { emit("room.setPlayer", field("account", id)); }
  void endSession(int reason) override { emit("room.endSession", field("reason", reason)); }
  void updateTimer(int) override {}
};

void emitState() {
  LoginLizard& login = LoginLizard::instance();
  emit("state", field("login", login.loginState()) + "," + field("account", login.accountId()) +
                    "," + field("connected", FrameworkContext::instance().getSocket()->isConnected()) +
                    "," + field("networkOpen", login.isNetworkOpen()) + "," +
                    field("hasKey", !login.loginKey().empty()) + "," +
                    field("token", FrameworkContext::instance().getToken()) + "," +
                    field("updateMode", login.updateMode()) + "," +
                    field("remoteVersion", login.getRemoteVersion()));
}

bool run(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  LoginLizard& login = LoginLizard::instance();
  FrameworkContext& context = FrameworkContext::instance();
  if (verb == "quit") return false;
  if (verb == "config") {
    ServerConfig config = loadServerConfig();
    applyServerConfig(config);
    emit("config", field("baseUrl", config.baseUrl) + "," + field("host", config.connectDomain) +
                       "," + field("port", config.connectPort) + "," +
                       field("serverType", config.serverType) + "," +
                       field("caFile", JZ::text::toNarrowString(config.caFile.c_str())) + "," +
                       field("ini", JZ::text::toNarrowString(serverIniPath().c_str())));
  } else if (verb == "set") {
    std::string kv;
    while (in >> kv) {
      size_t eq = kv.find('=');
      std::string k = kv.substr(0, eq), v = eq == std::string::npos ? "" : kv.substr(eq + 1);
      if (k == "base") {
        context.setBaseUrl(v);
        context.setCacheUrl(v + "/cache/servlet");
      } else if (k == "host") {
        context.getSocket()->setServer(v, context.getSocket()->port());
      } else if (k == "port") {
        context.getSocket()->setServer(context.getSocket()->host(), atoi(v.c_str()));
      } else if (k == "ca") {
        if (!HttpSettings::setCaFile(JZ::text::toWideString(v.c_str())))
          emit("error", field("ca", v));
      } else if (k == "lowspeed") {
        HttpSettings::setLowSpeedTime(atol(v.c_str()));
      }
    }
  } else if (verb == "login") {
    std::string id, password;
    in >> id;
    std::getline(in >> std::ws, password);
    login.login(1, id, password);
  } else if (verb == "key") {
    std::string key;
    in >> key;
    login.login(key);
  } else if (verb == "logout") {
    int type = 0;
    in >> type;
    login.logout(type);
  } else if (verb == "logoutOrClose") {
    login.logoutOrClose();
  } else if (verb == "check") {
    emit("checkVersion", field("result", login.checkVersion()));
  } else if (verb == "update") {
    login.startUpdate();
  } else if (verb == "tick") {
    int n = 0;
    in >> n;
    for (int i = 0; i < n; ++i) login.onTimer(0);
  } else if (verb == "connect") {
    emit("connect", field("result", context.getSocket()->connect()));
  } else if (verb == "close") {
    context.getSocket()->close();
  } else if (verb == "rpc") {
    std::string obj, func, kv;
    int kind = 5;
    in >> obj >> func >> kind;
    std::map<std::string, std::string> opts;
    while (in >> kv) {
      size_t eq = kv.find('=');
      opts[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
    }
    pb::hello empty;
    emit("sent", field("seq", context.getSocket()->sendRpcWithOpts(func, empty, kind, obj, opts)));
  } else if (verb == "listen") {
    std::string name;
    in >> name;
    context.getEventBus()->addListener(name, onResponse, nullptr);
  } else if (verb == "state") {
    emitState();
  } else if (!verb.empty()) {
    emit("error", field("unknown", verb));
  }
  emit("done", field("cmd", verb));
  return true;
}

DWORD WINAPI readCommands(void* param) {
  DWORD uiThread = static_cast<DWORD>(reinterpret_cast<uintptr_t>(param));
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    PostThreadMessageW(uiThread, WM_COMMAND_LINE, 0,
                       reinterpret_cast<LPARAM>(new std::string(line)));
  }
  PostThreadMessageW(uiThread, WM_COMMAND_LINE, 0, reinterpret_cast<LPARAM>(new std::string("quit")));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--tick-ms") LoginNetwork::setTickInterval(atoi(argv[i + 1]));

  FrameworkContext& context = FrameworkContext::instance();
  context.getLogSink()->setCallback(appLogCallback, nullptr);
  static RoomRecorder room;
  setRoomSession(&room);

  DispatchEvent* bus = context.getEventBus();
  static const char* const kValueEvents[] = {
      EVENT_LOGIN_STATE,         EVENT_VERSION,          EVENT_SOCKET_CONNECT_SUCCESS,
      EVENT_SOCKET_RECONNECTION, EVENT_SOCKET_CONNECT_CLOSE, EVENT_SOCKET_DISCONNECT,
      EVENT_NETWORK_OPEN,        EVENT_NETWORK_CLOSE};
  for (const char* name : kValueEvents) bus->addListener(name, onValue, const_cast<char*>(name));
  bus->addListener(EVENT_UPDATE_VERSION, onUpdate, nullptr);
  bus->addListener(EVENT_DATA_REPORT, onReport, nullptr);

  // Make the thread's message queue, then the login object (its timer runs on this thread).
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  LoginLizard::instance();
  emit("ready");

  HANDLE reader = CreateThread(nullptr, 0, readCommands,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(GetCurrentThreadId())),
                               0, nullptr);
  if (reader) CloseHandle(reader);

  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == nullptr && msg.message == WM_COMMAND_LINE) {
      std::string* line = reinterpret_cast<std::string*>(msg.lParam);
      bool go_on = run(*line);
      delete line;
      if (!go_on) break;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  emit("bye");
  // The network library's threads may still be winding down; end here without tearing down.
  fflush(stdout);
  ExitProcess(0);
}

// Runs the client core without windows for the scenario tests: a UI thread with a message loop
// (thread timers, synchronous HTTP), commands from stdin (one a line), and every bus event the
// tests look at printed to stdout as one JSON object a line.
//
//   core_driver.exe [--tick-ms N]
//
// Commands: config | set base=URL host=H port=P ca=FILE lowspeed=S | login ID PASSWORD... |
// key KEY | logout TYPE | logoutOrClose | check | update | tick N | state | connect | close |
// rpc OBJ FUNC KIND [k=v ...] | listen NAME | temp | openForWrite PATH | quit
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FrameworkContext.h"
#include "login/LoginNetwork.h"
#include "login/RoomSession.h"
#include "update/UpdateReport.h"
#include "config/ServerIni.h"
#include "driver_common.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "http/HttpSettings.h"
#include "mars.ext.pb.h"
#include "socket/RpcResponse.h"
#include "socket/ServerSocket.h"
#include "vqcommon/text.h"

namespace {

using driver::emit;
using driver::field;

// The bus hands the event's value as an intptr_t that is the address of an UpdateReport; its wide
// path is narrowed so it fits the JSON line.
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

// Added to the bus only by the listen command, for whatever event name the test gives, and reads
// the value as an RpcResponse.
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
  // Timer updates are taken and print nothing.
  void updateTimer(int) override {}
};

// One "state" line with everything a test checks between commands; of the login key only whether
// one is held is printed, never the key.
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

// Runs one command line and returns false only for quit. Every other line, even an empty or
// unknown one, ends with a "done" line naming its verb, so a test can wait for that line before it
// reads on.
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
      std::string k, v;
      driver::splitKeyValue(kv, &k, &v);
      if (k == "base") {
        context.setBaseUrl(v);
        context.setCacheUrl(v + "/cache/servlet");
      } else if (k == "host") {
        context.getSocket()->setServer(v, context.getSocket()->port());
      } else if (k == "port") {
        // atoi turns a port that is not a number into 0.
        context.getSocket()->setServer(context.getSocket()->host(), atoi(v.c_str()));
      } else if (k == "ca") {
        // A CA file that cannot be set prints an error line, and the rest of the tokens are still
        // applied.
        if (!HttpSettings::setCaFile(JZ::text::toWideString(v.c_str())))
          emit("error", field("ca", v));
      } else if (k == "lowspeed") {
        HttpSettings::setLowSpeedTime(atol(v.c_str()));
      }
    }
  } else if (verb == "login") {
    std::string id, password;
    in >> id;
    // The id is one word; the password is the rest of the line after leading blanks, so it may
    // hold spaces.
    std::getline(in >> std::ws, password);
    login.login(1, id, password);
  } else if (verb == "key") {
    std::string key;
    in >> key;
    login.login(key);
  } else if (verb == "logout") {
    // A missing type leaves it at 0.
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
    // Calls the login timer handler N times directly, so a test steps through timed login work
    // without waiting; a missing or non-numeric N does nothing.
    for (int i = 0; i < n; ++i) login.onTimer(0);
  } else if (verb == "connect") {
    emit("connect", field("result", context.getSocket()->connect()));
  } else if (verb == "close") {
    context.getSocket()->close();
  } else if (verb == "rpc") {
    std::string obj, func, kv;
    // Used when the line gives no kind.
    int kind = 5;
    in >> obj >> func >> kind;
    std::map<std::string, std::string> opts;
    while (in >> kv) {
      std::string k, v;
      driver::splitKeyValue(kv, &k, &v);
      // Options go into a map, so a key given twice keeps its last value.
      opts[k] = v;
    }
    // The request body is an empty message; the sequence number sendRpcWithOpts returns is printed
    // so a test can match the later response by seq.
    pb::hello empty;
    emit("sent", field("seq", context.getSocket()->sendRpcWithOpts(func, empty, kind, obj, opts)));
  } else if (verb == "listen") {
    std::string name;
    in >> name;
    context.getEventBus()->addListener(name, onResponse, nullptr);
  } else if (verb == "state") {
    emitState();
  } else if (verb == "temp") {
    // Zeroed and one wider than the MAX_PATH characters GetTempPathW may write, so the text always
    // ends.
    wchar_t folder[MAX_PATH + 1] = {0};
    GetTempPathW(MAX_PATH, folder);
    emit("temp", field("path", JZ::text::toNarrowString(folder)));
  } else if (verb == "openForWrite") {
    // Whether another handle may now write the file (0) or not (the Windows error).
    std::string path;
    // The path is the rest of the line and may hold spaces.
    std::getline(in >> std::ws, path);
    // Opening an existing file with every share mode allowed fails only when the file is missing
    // or another open handle refuses sharing, which is what the error tells the test.
    HANDLE file = CreateFileW(JZ::text::toWideString(path.c_str()).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    emit("openForWrite", field("error", file == INVALID_HANDLE_VALUE
                                            ? static_cast<long long>(GetLastError()) : 0));
    // Closed at once, so the check itself leaves no handle on the file.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  } else if (!verb.empty()) {
    emit("error", field("unknown", verb));
  }
  emit("done", field("cmd", verb));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  driver::applyTickOption(argc, argv);

  FrameworkContext& context = FrameworkContext::instance();
  context.getLogSink()->setCallback(appLogCallback, nullptr);
  // Static so the recorder outlives the message loop that the login session calls it from.
  static RoomRecorder room;
  setRoomSession(&room);

  DispatchEvent* bus = context.getEventBus();
  static const char* const kValueEvents[] = {
      EVENT_LOGIN_STATE,         EVENT_VERSION,          EVENT_SOCKET_CONNECT_SUCCESS,
      EVENT_SOCKET_RECONNECTION, EVENT_SOCKET_CONNECT_CLOSE, EVENT_SOCKET_DISCONNECT,
      EVENT_NETWORK_OPEN,        EVENT_NETWORK_CLOSE};
  for (const char* name : kValueEvents)
    bus->addListener(name, driver::onValue, const_cast<char*>(name));
  bus->addListener(EVENT_UPDATE_VERSION, onUpdate, nullptr);
  bus->addListener(EVENT_DATA_REPORT, onReport, nullptr);

  // Make the thread's message queue, then the login object (its timer runs on this thread).
  MSG msg;
  // Windows gives a thread a message queue only once it calls a message function; PM_NOREMOVE
  // takes nothing off it.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  LoginLizard::instance();
  // Printed only after every listener is added and the login object exists, so a test sends
  // commands once it reads this line.
  emit("ready");

  driver::startCommandReader();
  driver::runMessageLoop(run);
}

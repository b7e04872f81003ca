#include "LoginNetwork.h"

#include <string>

#include "FrameworkContext.h"
#include "LoginStates.h"
#include "RoomSession.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "log/WriteLog.h"
#include "socket/RpcResponse.h"
#include "socket/ServerSocket.h"
#include "user_status.ext.pb.h"
#include "vqcommon/util.h"
#include "wire_parse.h"

namespace {

const char kFile[] = "modules\\login\\Login.cpp";
std::atomic<UINT> g_tickInterval{2000};

LoginNetwork* self(void* owner) { return static_cast<LoginNetwork*>(owner); }
RpcResponse* response(intptr_t value) { return reinterpret_cast<RpcResponse*>(value); }

void endRoomSession() {
  if (IRoomSession* room = roomSession()) room->endSession(3);
}

}  // namespace

void LoginNetwork::setTickInterval(UINT ms) { g_tickInterval = ms ? ms : 2000; }

LoginNetwork::LoginNetwork() {
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  bus->addListener(USER_STATUS_OBJECT ".Login", onLoginReply, this);
  bus->addListener(USER_STATUS_OBJECT ".Logout", onLogoutReply, this);
  bus->addListener("501001", onRelogin, this);
  bus->addListener("501002", onTakeLeave, this);
  bus->addListener(EVENT_SOCKET_CONNECT_SUCCESS, onConnected, this);
  bus->addListener(EVENT_SOCKET_CONNECT_CLOSE, onConnectFailed, this);
  bus->addListener(EVENT_SOCKET_RECONNECTION, onReconnected, this);
  bus->addListener(USER_STATUS_OBJECT ".Heartbeat", onHeartbeatReply, this);
  TimerRegistry::start(g_tickInterval, this);
}

LoginLizard& LoginLizard::instance() {
  static LoginLizard* login = new LoginLizard;  // never destroyed
  return *login;
}

void LoginNetwork::onConnected(intptr_t, void* owner) {
  LoginNetwork* login = self(owner);
  login->networkOpen_ = 1;
  writeLog("LoginNetwork::onConnected", kFile, __LINE__, LOG_INFO, "socket Connect");
  FrameworkContext::instance().getEventBus()->fire(EVENT_NETWORK_OPEN);
  if (!login->loginKey().empty()) login->sendLoginCall(true);
}

void LoginNetwork::onReconnected(intptr_t, void* owner) {
  LoginNetwork* login = self(owner);
  login->networkOpen_ = 1;
  FrameworkContext::instance().getEventBus()->fire(EVENT_NETWORK_OPEN);
  writeLog("LoginNetwork::onReconnected", kFile, __LINE__, LOG_INFO, "socket reconnection");
  if (!login->loginKey().empty()) {
    login->setLoginState(LOGIN_STATE_RECONNECTED);
    login->timer_.name = "LOGIN_RECONNECTION_SOCKET";
    login->sendLoginCall(true);
  }
}

void LoginNetwork::onConnectFailed(intptr_t, void* owner) {
  self(owner)->networkOpen_ = 0;
  writeLog("LoginNetwork::onConnectFailed", kFile, __LINE__, LOG_INFO, "socket Close");
  FrameworkContext::instance().getEventBus()->fire(EVENT_NETWORK_CLOSE);
}

void LoginNetwork::onLoginReply(intptr_t value, void* owner) {
  LoginNetwork* login = self(owner);
  RpcResponse* reply = response(value);
  login->timer_.stop();
  int code = reply->code;
  if (code == 0) {
    pb::LoginRes result;
    if (wire::parseBody(result, reply->body, static_cast<size_t>(reply->bodyLength)) !=
        wire::WIRE_PARSE_OK) {
      code = RPC_CODE_UNPARSABLE;  // a reply we cannot read does not log anyone in
    } else {
      std::lock_guard<std::recursive_mutex> lock(login->lock_);
      login->accountId_ = result.account_id();
      if (IRoomSession* room = roomSession()) room->setPlayer(result.account_id());
    }
  }
  login->setLoginState(code == 0 ? LOGIN_STATE_LOGGED_IN : code);
  if (login->loginState() != LOGIN_STATE_LOGGED_IN) login->clearSession();
  login->timer_.code = code;
  FrameworkContext::instance().getReporter()->report(login->timer_);
  writeLog("LoginNetwork::onLoginReply", kFile, __LINE__, LOG_INFO,
           "login: login response , error code:%d", code);
}

void LoginNetwork::onLogoutReply(intptr_t value, void* owner) {
  endRoomSession();
  self(owner)->setLoginState(LOGIN_STATE_LOGGED_OUT);
  writeLog("LoginNetwork::onLogoutReply", kFile, __LINE__, LOG_INFO,
           "login: logout response , error code:%d", response(value)->code);
}

void LoginNetwork::onRelogin(intptr_t value, void* owner) {
  RpcResponse* push = response(value);
  pb::BroadcastRelogin relogin;
  if (wire::parseBody(relogin, push->body, static_cast<size_t>(push->bodyLength)) ==
      wire::WIRE_PARSE_OK) {
    unsigned int machineId = 0;
    JZ::util::GetMachineId(machineId);
    if (relogin.deviceid() != std::to_string(machineId) &&
        relogin.device_type() == DEVICE_TYPE_WINDOWS_ASSISTANT) {
      endRoomSession();
      self(owner)->setLoginState(LOGIN_STATE_RELOGIN);
    }
  }
  writeLog("LoginNetwork::onRelogin", kFile, __LINE__, LOG_INFO,
           "login: User  Status  again login , proto code: 501001");
}

void LoginNetwork::onTakeLeave(intptr_t, void* owner) {
  endRoomSession();
  self(owner)->setLoginState(LOGIN_STATE_TAKE_LEAVE);
  writeLog("LoginNetwork::onTakeLeave", kFile, __LINE__, LOG_INFO,
           "login: User  Status  Take  Leave, proto code: 501002 ");
}

void LoginNetwork::onHeartbeatReply(intptr_t, void*) {}

void LoginNetwork::onTimer(int) {
  if (IRoomSession* room = roomSession()) room->updateTimer(2000);
  if (++ticks_ < 30) return;
  ticks_ = 0;
  sendHeartbeat();
  FrameworkContext::instance().purgeRequests();
}

void LoginNetwork::sendHeartbeat() {
  if (loginState() != LOGIN_STATE_LOGGED_IN) return;
  pb::HeartbeatReq request;
  request.set_userid(accountId());
  FrameworkContext::instance().getSocket()->sendRpc("Heartbeat", request, 0, USER_STATUS_OBJECT);
  writeLog("LoginNetwork::sendHeartbeat", kFile, __LINE__, LOG_INFO, "socket send  Heartbeat");
}

void LoginNetwork::logout(int type) {
  if (type == 2) {
    pb::LogoutReq request;
    request.set_key(loginKey());
    FrameworkContext::instance().getSocket()->sendRpc("Logout", request, 1, USER_STATUS_OBJECT);
  } else if (type == 3) {
    endRoomSession();
  } else {
    clearSession();
  }
}

void LoginNetwork::logoutOrClose() {
  if (FrameworkContext::instance().getSocket()->isConnected())
    logout(2);
  else
    endRoomSession();
}

/*
 * The session on the RPC channel, held by one LoginLizard that is made on first use and never
 * destroyed. The constructor subscribes the reply and push handlers and the socket events on the
 * bus and starts the tick timer, so everything after that runs from bus fires or ticks. A connect
 * or reconnect sends the "Login" call when a key is held. The reply sets the account and state and
 * clears the session on failure, while the relogin and take-leave pushes end the room session.
 * networkOpen_ is atomic and is read from other threads; ticks_ is touched only by onTimer.
 */
#include "login/LoginNetwork.h"

#include <string>

#include "FrameworkContext.h"
#include "login/LoginStates.h"
#include "login/RoomSession.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "log/WriteLog.h"
#include "socket/ServerSocket.h"
#include "user_status.ext.pb.h"
#include "vqcommon/util.h"

namespace {

const char kFile[] = "modules\\login\\Login.cpp";
// This is read only in the constructor, so setTickInterval has effect only before instance() first
// runs.
std::atomic<UINT> g_tickInterval{2000};

LoginNetwork* self(void* owner) { return static_cast<LoginNetwork*>(owner); }

// roomSession() may give null, and then there is nothing to end.
void endRoomSession() {
  if (IRoomSession* room = roomSession()) room->endSession(3);
}

}  // namespace

// A zero interval falls back to 2000 ms.
void LoginNetwork::setTickInterval(UINT ms) { g_tickInterval = ms ? ms : 2000; }

LoginNetwork::LoginNetwork() {
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  wire::subscribe<wire::LoginReply, &LoginNetwork::onLoginReply>(bus, this);
  wire::subscribe<wire::LogoutReply, &LoginNetwork::onLogoutReply>(bus, this);
  wire::subscribe<wire::ReloginPush, &LoginNetwork::onRelogin>(bus, this);
  wire::subscribe<wire::TakeLeavePush, &LoginNetwork::onTakeLeave>(bus, this);
  bus->addListener(EVENT_SOCKET_CONNECT_SUCCESS, onConnected, this);
  bus->addListener(EVENT_SOCKET_CONNECT_CLOSE, onConnectFailed, this);
  bus->addListener(EVENT_SOCKET_RECONNECTION, onReconnected, this);
  wire::subscribe<wire::HeartbeatReply, &LoginNetwork::onHeartbeatReply>(bus, this);
  // TimerRegistry fires the timer on the thread that starts it, so ticks arrive on the thread that
  // first calls instance().
  TimerRegistry::start(g_tickInterval, this);
}

LoginLizard& LoginLizard::instance() {
  // Being leaked, the object stays valid for the bus listeners and the timer registered with its
  // address.
  static LoginLizard* login = new LoginLizard;  // never destroyed
  return *login;
}

void LoginNetwork::onConnected(intptr_t, void* owner) {
  LoginNetwork* login = self(owner);
  // The flag is set before NETWORK_OPEN fires, so listeners that call isNetworkOpen already see 1.
  login->networkOpen_ = 1;
  writeLog("LoginNetwork::onConnected", kFile, __LINE__, LOG_INFO, "socket Connect");
  FrameworkContext::instance().getEventBus()->fire(EVENT_NETWORK_OPEN);
  // A key is held after an accepted HTTP login or after login(key) while the channel was down;
  // either way the call goes out now.
  if (!login->loginKey().empty()) login->sendLoginCall(true);
}

void LoginNetwork::onReconnected(intptr_t, void* owner) {
  LoginNetwork* login = self(owner);
  login->networkOpen_ = 1;
  FrameworkContext::instance().getEventBus()->fire(EVENT_NETWORK_OPEN);
  writeLog("LoginNetwork::onReconnected", kFile, __LINE__, LOG_INFO, "socket reconnection");
  if (!login->loginKey().empty()) {
    // Listeners see RECONNECTED before the new "Login" reply replaces it with LOGGED_IN or a
    // failure.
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

void LoginNetwork::onLoginReply(const wire::Received<wire::LoginReply>& reply) {
  timer_.stop();
  // Received::code() turns a ret-0 reply with an unreadable body into -1.
  int code = reply.code();  // a reply we cannot read does not log anyone in
  if (code == 0) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    accountId_ = reply.body.account_id();
    if (IRoomSession* room = roomSession()) room->setPlayer(reply.body.account_id());
  }
  // A non-zero ret is fired as the state itself. For example, ret -1 becomes state -1, which is
  // not LOGGED_IN, so clearSession empties the token, key and account and closes the channel.
  setLoginState(code == 0 ? LOGIN_STATE_LOGGED_IN : code);
  if (loginState() != LOGIN_STATE_LOGGED_IN) clearSession();
  timer_.code = code;
  FrameworkContext::instance().getReporter()->report(timer_);
  writeLog("LoginNetwork::onLoginReply", kFile, __LINE__, LOG_INFO,
           "login: login response , error code:%d", code);
}

void LoginNetwork::onLogoutReply(const wire::Received<wire::LogoutReply>& reply) {
  endRoomSession();
  setLoginState(LOGIN_STATE_LOGGED_OUT);
  writeLog("LoginNetwork::onLogoutReply", kFile, __LINE__, LOG_INFO,
           "login: logout response , error code:%d", reply.envelope.code);
}

void LoginNetwork::onRelogin(const wire::Received<wire::ReloginPush>& push) {
  const pb::BroadcastRelogin& relogin = push.body;
  // An unparsed body is cleared, so it is skipped. Only a login from another device ID of this
  // same device type ends the session.
  if (push.parsed()) {
    unsigned int machineId = 0;
    JZ::util::GetMachineId(machineId);
    if (relogin.deviceid() != std::to_string(machineId) &&
        relogin.device_type() == DEVICE_TYPE_WINDOWS_ASSISTANT) {
      endRoomSession();
      setLoginState(LOGIN_STATE_RELOGIN);
    }
  }
  writeLog("LoginNetwork::onRelogin", kFile, __LINE__, LOG_INFO,
           "login: User  Status  again login , proto code: 501001");
}

void LoginNetwork::onTakeLeave(const wire::Received<wire::TakeLeavePush>&) {
  endRoomSession();
  setLoginState(LOGIN_STATE_TAKE_LEAVE);
  writeLog("LoginNetwork::onTakeLeave", kFile, __LINE__, LOG_INFO,
           "login: User  Status  Take  Leave, proto code: 501002 ");
}

void LoginNetwork::onHeartbeatReply(const wire::Received<wire::HeartbeatReply>&) {}

void LoginNetwork::onTimer(int) {
  if (IRoomSession* room = roomSession()) room->updateTimer(2000);
  // With the 2000 ms default, 30 ticks put the heartbeat and the request purge about 60 s apart.
  if (++ticks_ < 30) return;
  ticks_ = 0;
  sendHeartbeat();
  FrameworkContext::instance().purgeRequests();
}

void LoginNetwork::sendHeartbeat() {
  // Heartbeats go out only while logged in; the ticks still count, so the next one waits a full 30
  // ticks.
  if (loginState() != LOGIN_STATE_LOGGED_IN) return;
  pb::HeartbeatReq request;
  request.set_userid(accountId());
  FrameworkContext::instance().getSocket()->sendRpc(wire::HeartbeatReply::kMethod, request, 0,
                                                    wire::kUserStatusObject);
  writeLog("LoginNetwork::sendHeartbeat", kFile, __LINE__, LOG_INFO, "socket send  Heartbeat");
}

void LoginNetwork::logout(int type) {
  // Type 2 only sends "Logout"; the room session ends and the state changes when the reply arrives
  // in onLogoutReply.
  if (type == 2) {
    pb::LogoutReq request;
    request.set_key(loginKey());
    FrameworkContext::instance().getSocket()->sendRpc(wire::LogoutReply::kMethod, request, 1,
                                                      wire::kUserStatusObject);
  } else if (type == 3) {
    endRoomSession();
  } else {
    clearSession();
  }
}

void LoginNetwork::logoutOrClose() {
  // With no channel, no "Logout" can be sent, so only the room session ends and the login state is
  // left as it is.
  if (FrameworkContext::instance().getSocket()->isConnected())
    logout(2);
  else
    endRoomSession();
}

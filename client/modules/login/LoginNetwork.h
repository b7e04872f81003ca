// The session on the RPC channel: the "Login" call after each connect, heartbeats on the
// 2000 ms tick, the replies and the two session pushes.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>

#include "login/LoginControl.h"
#include "socket/WireEvents.h"
#include "TimerRegistry.h"

class LoginNetwork : public LoginControl, public ITimerFunc {
 public:
  // 2: send "Logout"; 3: end the room session; other: clear the session at once.
  void logout(int type);
  // "Logout" while connected, else the room session's end.
  void logoutOrClose();
  bool isNetworkOpen() const { return networkOpen_.load() != 0; }

  // The tick: the room's push wait, and every 30th tick the heartbeat and one request purge.
  void onTimer(int timerId) override;

  // The tick's interval, 2000 ms; a test program may shorten it before the object is made.
  static void setTickInterval(UINT ms);

 protected:
  LoginNetwork();

 private:
  void onLoginReply(const wire::Received<wire::LoginReply>& reply);
  void onLogoutReply(const wire::Received<wire::LogoutReply>& reply);
  void onRelogin(const wire::Received<wire::ReloginPush>& push);
  void onTakeLeave(const wire::Received<wire::TakeLeavePush>& push);
  static void onConnected(intptr_t value, void* owner);
  static void onConnectFailed(intptr_t value, void* owner);
  static void onReconnected(intptr_t value, void* owner);
  void onHeartbeatReply(const wire::Received<wire::HeartbeatReply>& reply);

  void sendHeartbeat();

  std::atomic<int> networkOpen_{0};
  int ticks_ = 0;
};

class LoginLizard : public LoginNetwork {
 public:
  // The process-wide login object, made on first use (on the UI thread) and never destroyed.
  static LoginLizard& instance();

 private:
  LoginLizard() = default;
};

// The login session's base: key, account, state and the login lock.
//
// Lock order of the client: bus mutex, login lock, live-voice lock, then the socket lock or the
// context mutex. Nothing is fired on the bus while the login lock is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "ReportTimer.h"

class Login {
 public:
  virtual void login(int type, const std::string& id, const std::string& password) = 0;
  virtual void login(const std::string& key) = 0;
  virtual ~Login() {}

  int loginState() const { return loginState_.load(); }
  int64_t accountId();
  std::string loginKey();

 protected:
  Login() : timer_("LOGIN") {}

  // Stores the state and fires "PLATFORM_LOGIN_STATE" with it.
  void setLoginState(int state);
  void setLoginKey(const std::string& key);
  // Token empty, channel closed, key empty, account 0.
  void clearSession();

  std::string loginKey_;
  int64_t accountId_ = 0;
  std::atomic<int> loginState_{0};
  ReportTimer timer_;
  std::recursive_mutex lock_;
};

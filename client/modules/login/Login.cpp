/*
 * Accessors and session steps of the login base: the key and account are read and written under
 * the recursive login lock, while the state is an atomic that is stored and then fired on the bus.
 */
#include "login/Login.h"

#include "FrameworkContext.h"
#include "login/LoginStates.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "socket/ServerSocket.h"

int64_t Login::accountId() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return accountId_;
}

std::string Login::loginKey() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return loginKey_;
}

void Login::setLoginKey(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  loginKey_ = key;
}

void Login::setLoginState(int state) {
  loginState_ = state;
  // The login lock is not taken here, which keeps to the rule that nothing is fired on the bus
  // while it is held.
  FrameworkContext::instance().getEventBus()->fire(EVENT_LOGIN_STATE, state);
}

void Login::clearSession() {
  FrameworkContext& context = FrameworkContext::instance();
  context.setToken(std::string());
  context.getSocket()->close();
  // The token and channel are handled before the lock is taken; only the key and account need it.
  std::lock_guard<std::recursive_mutex> lock(lock_);
  loginKey_.clear();
  accountId_ = 0;
}

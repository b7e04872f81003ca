// The form login over HTTP and the "Login" call; the version check and installer download come
// with the update part.
#pragma once

#include <string>

#include "login/Login.h"
#include "update/UpdateControl.h"

class LoginControl : public Login, public UpdateControl {
 public:
  // Type 1: the form login with the account ID and password (UI thread).
  void login(int type, const std::string& id, const std::string& password) override;
  // Stores the key and, while the channel is connected, sends the "Login" call with it.
  void login(const std::string& key) override;

 protected:
  // The "Login" call with the current key; automatic: after a connect or reconnect.
  void sendLoginCall(bool automatic);

 private:
  static void onHttpLoginData(const char* data, int length, void* user);
  static void onHttpLoginError(int code, void* user);
  void handleHttpLogin(const char* data, int length);
};

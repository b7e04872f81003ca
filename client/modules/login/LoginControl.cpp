/*
 * The form login and the key login. A form login fetches a salt and key from the token library,
 * posts them with the ID and password over HTTP, and handles the reply in handleHttpLogin through
 * the static callbacks. On code 0 with an acceptable key, handleHttpLogin stores the key as the
 * context's token and reconnects the channel, and the connect event then makes the session send
 * the "Login" call. The shared timer_ measures each leg and is reported under the name it holds at
 * the time.
 */
#include "login/LoginControl.h"

#include <map>

#include "FrameworkContext.h"
#include "login/LoginKey.h"
#include "login/LoginStates.h"
#include "login/TokenLibrary.h"
#include "http/HttpRequest.h"
#include "log/WriteLog.h"
#include "socket/ServerSocket.h"
#include "socket/WireEvents.h"
#include "user_status.ext.pb.h"
#include "vqcommon/text.h"
#include "vqcommon/util.h"

namespace {
const char kFile[] = "modules\\login\\LoginControl.cpp";
}

void LoginControl::login(int /*type*/, const std::string& id, const std::string& password) {
  // The timer starts before the token fetch, so the reported time covers the whole HTTP leg.
  timer_.start();
  std::string salt, key;
  fetchLoginToken(salt, key);
  // Without both values no request is made; the caller only sees LOGIN_STATE_FAILED on the bus.
  if (salt.empty() || key.empty()) {
    writeLog("LoginControl::login", kFile, __LINE__, LOG_ERROR,
             "login:  token library gave no salt or key");
    setLoginState(LOGIN_STATE_FAILED);
    return;
  }
  std::map<std::string, std::string> form = {
      {"id", id}, {"passwd", password}, {"tks", salt}, {"tkk", key}};
  FrameworkContext& context = FrameworkContext::instance();
  HttpRequest* request = context.newHttpRequest();
  request->setForm(form);
  request->setUrl(context.getBaseUrl() + "/servlet/user/id-login.go");
  // this is passed as the user pointer, and both callbacks cast it back to reach the instance.
  request->send(onHttpLoginData, onHttpLoginError, this);
}

void LoginControl::onHttpLoginError(int code, void* user) {
  writeLog("LoginControl::onHttpLoginError", kFile, __LINE__, LOG_ERROR,
           "login:  http login error code:%d", code);
  static_cast<LoginControl*>(user)->setLoginState(LOGIN_STATE_FAILED);
}

void LoginControl::onHttpLoginData(const char* data, int length, void* user) {
  static_cast<LoginControl*>(user)->handleHttpLogin(data, length);
}

void LoginControl::handleHttpLogin(const char* data, int length) {
  // This leg is reported as LOGIN_ID unless a key is accepted, in which case the report at the end
  // goes out as LOGIN_SOCKET.
  timer_.stop();
  timer_.name = "LOGIN_ID";
  // A body that is not JSON or has no usable code comes back as -1, which falls to the default
  // case and gives LOGIN_STATE_FAILED.
  LoginReplyText reply = readLoginReply(std::string(data, static_cast<size_t>(length)));
  int code = reply.code;

  switch (code) {
    case 0: {
      // Code 0 without a key sets no state, but the timer is still reported below.
      if (!reply.hasKey) break;  // no key: nothing happens
      const std::string& key = reply.key;
      // The key is checked before it becomes the token that goes into a header line.
      if (!isAcceptableLoginKey(key)) {
        writeLog("LoginControl::handleHttpLogin", kFile, __LINE__, LOG_ERROR,
                 "login:  http login key refused (%u characters)",
                 static_cast<unsigned>(key.size()));
        setLoginState(LOGIN_STATE_FAILED);
        break;
      }
      setLoginKey(key);
      timer_.name = "LOGIN_SOCKET";
      FrameworkContext& context = FrameworkContext::instance();
      context.setToken(key);
      // Closing before connecting forces a new connection that carries the new token; its connect
      // event finds a key held and sends the "Login" call.
      context.getSocket()->close();
      context.getSocket()->connect();
      break;
    }
    // HTTP codes map to states, for example code 10 to LOGIN_STATE_TOO_OFTEN (18); any unlisted
    // code gives LOGIN_STATE_FAILED.
    case 1: setLoginState(LOGIN_STATE_BAD_PASSWORD); break;
    case 10: setLoginState(LOGIN_STATE_TOO_OFTEN); break;
    case 11: setLoginState(LOGIN_STATE_ILLEGAL); break;
    default: setLoginState(LOGIN_STATE_FAILED); break;
  }
  writeLog("LoginControl::handleHttpLogin", kFile, __LINE__, LOG_INFO,
           "login:  http login success  error code:%d", code);
  timer_.code = code;
  FrameworkContext::instance().getReporter()->report(timer_);
}

void LoginControl::login(const std::string& key) {
  setLoginKey(key);
  timer_.start();
  // When the channel is not connected, the key is kept and the call goes out from the connect
  // handler once it connects.
  if (FrameworkContext::instance().getSocket()->isConnected()) sendLoginCall(false);
}

void LoginControl::sendLoginCall(bool automatic) {
  timer_.start();
  unsigned int machineId = 0;
  // The machine ID, as decimal text, is the device ID that onRelogin later compares against a
  // relogin push.
  JZ::util::GetMachineId(machineId);
  pb::LoginReq request;
  request.set_key(loginKey());
  request.set_devicetype(static_cast<pb::DeviceType>(DEVICE_TYPE_WINDOWS_ASSISTANT));
  request.set_deviceid(std::to_string(machineId));
  FrameworkContext::instance().getSocket()->sendRpc(wire::LoginReply::kMethod, request, 1,
                                                    wire::kUserStatusObject);
  writeLog("LoginControl::sendLoginCall", kFile, __LINE__, LOG_INFO,
           automatic ? "login:  auto key login" : "login:  use key login");
}

// Values of "PLATFORM_LOGIN_STATE" set by the login session (a "Login" reply's non-zero ret is
// fired as it stands).
#pragma once

enum LoginState {
  LOGIN_STATE_FAILED = -1,       // no salt/key, HTTP failure, unusable reply, other codes
  LOGIN_STATE_NONE = 0,
  LOGIN_STATE_LOGGED_IN = 1,     // "Login" reply ret 0
  LOGIN_STATE_LOGGED_OUT = 11,   // "Logout" reply
  LOGIN_STATE_TAKE_LEAVE = 12,   // push 501002
  LOGIN_STATE_RELOGIN = 13,      // push 501001 from another device
  LOGIN_STATE_RECONNECTED = 14,  // the channel reconnected while a key is held
  LOGIN_STATE_BAD_PASSWORD = 17, // HTTP code 1
  LOGIN_STATE_TOO_OFTEN = 18,    // HTTP code 10
  LOGIN_STATE_ILLEGAL = 19,      // HTTP code 11
};

#define DEVICE_TYPE_WINDOWS_ASSISTANT 80

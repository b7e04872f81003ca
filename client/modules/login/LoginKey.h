// Reading and checking what the form login's reply hands us (pure functions: no state, no I/O).
#pragma once

#include <string>

// A login key goes into a header line ("...;X-Token:<key>"): only printable ASCII without ";",
// 1 to 256 characters.
bool isAcceptableLoginKey(const std::string& key);

// The reply's "code" as a decimal integer (optional minus sign, digits only, fits an int).
bool parseReplyCode(const std::wstring& text, int& code);

// The reply body of the form login: "code" (-1 when the body is not JSON or has no usable
// "code") and the "key" as UTF-8, when the body names one (hasKey).
struct LoginReplyText {
  int code = -1;
  bool hasKey = false;
  std::string key;
};
LoginReplyText readLoginReply(const std::string& body);

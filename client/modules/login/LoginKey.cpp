/*
 * Pure checks of what the form login's reply carries: readLoginReply loads the JSON,
 * parseReplyCode turns its "code" into an int, and isAcceptableLoginKey decides whether a key may
 * become the token.
 */
#include "login/LoginKey.h"

#include <winsock2.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "vqcommon/json.h"
#include "vqcommon/text.h"

bool isAcceptableLoginKey(const std::string& key) {
  // For example, a 257-character key is refused, as is any key with a control character, a byte
  // above 0x7E or ";".
  if (key.empty() || key.size() > 256) return false;
  for (unsigned char c : key)
    if (c < 0x20 || c > 0x7E || c == ';') return false;
  return true;
}

bool parseReplyCode(const std::wstring& text, int& code) {
  // An optional leading minus sign is allowed: "-" alone and "" fail, "+5" fails, and "-5" gives
  // -5. The 12-character limit keeps the digits short enough to convert.
  size_t i = text.size() > 0 && text[0] == L'-' ? 1 : 0;
  if (i == text.size() || text.size() > 12) return false;
  for (size_t j = i; j < text.size(); ++j)
    if (text[j] < L'0' || text[j] > L'9') return false;
  // errno is cleared first so a value left over from an earlier call cannot reject the result.
  errno = 0;
  long value = wcstol(text.c_str(), nullptr, 10);
  if (errno != 0 || value < INT_MIN || value > INT_MAX) return false;
  code = static_cast<int>(value);
  return true;
}

LoginReplyText readLoginReply(const std::string& body) {
  LoginReplyText reply;
  JZJsonRW json;
  std::wstring codeText;
  if (!json.load(body.c_str(), false) || !json.get("code", codeText) ||
      !parseReplyCode(codeText, reply.code)) {
    reply.code = -1;
    return reply;
  }
  std::wstring keyText;
  // hasKey is true even for an empty "key"; isAcceptableLoginKey refuses that later.
  reply.hasKey = json.get("key", keyText);
  if (reply.hasKey) reply.key = JZ::text::toNarrowString(keyText.c_str(), -1, CP_UTF8);
  return reply;
}

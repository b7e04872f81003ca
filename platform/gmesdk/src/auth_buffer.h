// Room authentication buffers: "GMEAUTH1|<appid>|<room>|<user>|<expiry>|<mac>", mac being the
// lower-case hex HMAC-SHA256 under the application key of "<appid>|<room>|<user>|<expiry>".
#pragma once

#include <cstdint>
#include <string>

namespace gmesdk {

// Lower-case hex HMAC-SHA256 of message under key (Windows CNG); empty on failure.
std::string hmacSha256Hex(const std::string& key, const std::string& message);

// The buffer text for the given fields; empty when a field is empty or holds '|'.
std::string makeAuthBuffer(uint32_t appId, const std::string& room, const std::string& user,
                           const std::string& key, int64_t expiry);

struct AuthFields {
  std::string appId;
  std::string room;
  std::string user;
  int64_t expiry = 0;
  std::string mac;
};

// Splits a buffer into its fields; false when it is not in the layout above.
bool parseAuthBuffer(const char* buffer, int len, AuthFields* out);

// Seconds since 1970 (UTC).
int64_t unixNow();

}  // namespace gmesdk

/*
 * Builds, signs and splits room authentication buffers. makeAuthBuffer joins the app id, room,
 * user and expiry with '|', signs that text with hmacSha256Hex and puts the magic tag in front.
 * parseAuthBuffer only splits a buffer back into its fields and leaves the mac unchecked, so a
 * caller that holds the key must recompute it from the parsed fields. unixNow is the clock that
 * expiry values are compared against.
 */
#include "auth_buffer.h"

#include <windows.h>
#include <bcrypt.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace gmesdk {

namespace {
const char kMagic[] = "GMEAUTH1";

// '|' is the field separator, so a room such as "a|b" would add a seventh piece and the buffer
// could no longer be parsed; empty fields are refused for the same reason, since the parser
// rejects empty pieces.
bool fieldOk(const std::string& s) { return !s.empty() && s.find('|') == std::string::npos; }
}  // namespace

int64_t unixNow() { return (int64_t)_time64(nullptr); }

std::string hmacSha256Hex(const std::string& key, const std::string& message) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  // The HMAC flag turns the SHA-256 provider into a keyed one. If it cannot be opened, the result
  // is an empty string, which every caller treats as failure.
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                  BCRYPT_ALG_HANDLE_HMAC_FLAG)))
    return std::string();
  std::string out;
  BCRYPT_HASH_HANDLE hash = nullptr;
  unsigned char digest[32];
  // The steps are chained with && so that nothing runs after a failed step and out stays empty.
  if (BCRYPT_SUCCESS(BCryptCreateHash(alg, &hash, nullptr, 0, (PUCHAR)key.data(),
                                      (ULONG)key.size(), 0)) &&
      BCRYPT_SUCCESS(BCryptHashData(hash, (PUCHAR)message.data(), (ULONG)message.size(), 0)) &&
      BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0))) {
    static const char hex[] = "0123456789abcdef";
    // Each byte becomes two lower-case hex digits, high nibble first: 0xA3 gives "a3", so the
    // 32-byte digest becomes 64 characters.
    for (unsigned char b : digest) {
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  // The hash handle is destroyed only if it was created; the provider is closed on every path that
  // got past opening it.
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(alg, 0);
  return out;
}

std::string makeAuthBuffer(uint32_t appId, const std::string& room, const std::string& user,
                           const std::string& key, int64_t expiry) {
  // An app id of 0 and an empty key are refused as well, so an empty result covers every bad
  // argument.
  if (appId == 0 || !fieldOk(room) || !fieldOk(user) || key.empty()) return std::string();
  std::string signedPart = std::to_string(appId) + "|" + room + "|" + user + "|" +
                           std::to_string((long long)expiry);
  std::string mac = hmacSha256Hex(key, signedPart);
  if (mac.empty()) return std::string();
  return std::string(kMagic) + "|" + signedPart + "|" + mac;
}

// Exactly len bytes are copied, so the buffer need not end in a NUL.
bool parseAuthBuffer(const char* buffer, int len, AuthFields* out) {
  if (!buffer || len <= 0) return false;
  std::string text(buffer, (size_t)len);
  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at every '|' and keeps empty pieces: "A||B" gives three parts, and a trailing '|' gives
  // an empty last part, which the check below then refuses.
  for (;;) {
    size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (parts.size() != 6 || parts[0] != kMagic) return false;
  for (size_t i = 1; i < 6; ++i)
    if (parts[i].empty()) return false;
  // errno is cleared so that an overflowing expiry (ERANGE) is caught, and end must reach the end
  // of the piece, so "12x" is refused.
  errno = 0;
  char* end = nullptr;
  long long expiry = strtoll(parts[4].c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out->appId = parts[1];
  out->room = parts[2];
  out->user = parts[3];
  out->expiry = expiry;
  out->mac = parts[5];
  return true;
}

}  // namespace gmesdk

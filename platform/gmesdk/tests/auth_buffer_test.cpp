/*
 * Checks the authentication-buffer code in three ways. The hex HMAC-SHA256 helper is tested
 * against fixed vectors. A generated buffer must parse back into application, room, user, expiry
 * and a MAC that a holder of the key can recompute. Generation must return 0 for missing or
 * malformed inputs and for an output buffer that is too small.
 */
#include <cstring>
#include <ctime>

#include "auth_buffer.h"
#include "sdk_fixture.h"

namespace sdktest {
namespace {

// RFC 4231 test cases 1 and 2.
TEST(SdkAuthBufferHmac, MatchesPublishedSha256Vectors) {
  // Each case pairs a key and data with the expected lowercase hex MAC; a failure is tagged with
  // the data, so the two cases can be told apart.
  struct Case {
    std::string key, data, mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.mac, gmesdk::hmacSha256Hex(c.key, c.data)) << c.data;
}

TEST(SdkAuthBuffer, PeerWithTheKeyCanCheckAppRoomAndUser) {
  unsigned char buf[4096];
  // Filling with 0xAA first gives the check on buf[len] its meaning: the terminating '\0' must
  // have been written by the generator, since it cannot be left over from zeroed memory.
  memset(buf, 0xAA, sizeof buf);
  int len = QAVSDK_AuthBuffer_GenAuthBuffer(1400000001u, "-5", "user-7", kAppKey, buf, sizeof buf);
  ASSERT_GT(len, 0);
  EXPECT_EQ('\0', buf[len]);

  gmesdk::AuthFields f;
  ASSERT_TRUE(gmesdk::parseAuthBuffer((const char*)buf, len, &f));
  EXPECT_EQ("1400000001", f.appId);
  EXPECT_EQ("-5", f.room);
  EXPECT_EQ("user-7", f.user);
  EXPECT_GT(f.expiry, (int64_t)time(nullptr));
  // The signed text is the four fields joined by '|', with the expiry in decimal. Recomputing it
  // under the test key must give the stored MAC, and recomputing it under another key must not.
  std::string signedPart = f.appId + "|" + f.room + "|" + f.user + "|" + std::to_string(f.expiry);
  EXPECT_EQ(gmesdk::hmacSha256Hex(kAppKey, signedPart), f.mac);
  EXPECT_NE(gmesdk::hmacSha256Hex("AnotherKey123456", signedPart), f.mac);
}

TEST(SdkAuthBuffer, RefusesMissingFieldsAndShortBuffers) {
  unsigned char buf[4096];
  struct Case {
    const char* what;
    unsigned appId;
    const char *room, *user, *key;
    unsigned size;
  } cases[] = {
      {"buffer too small", 1400000001u, "123", "u1", kAppKey, 16},
      {"no room", 1400000001u, "", "u1", kAppKey, sizeof buf},
      {"null user", 1400000001u, "123", nullptr, kAppKey, sizeof buf},
      {"separator in user", 1400000001u, "123", "u|1", kAppKey, sizeof buf},
      {"no key", 1400000001u, "123", "u1", "", sizeof buf},
      {"application 0", 0u, "123", "u1", kAppKey, sizeof buf},
  };
  // Each case differs from a valid call in one input, and every one must give 0 rather than a
  // partial length.
  for (const Case& c : cases)
    EXPECT_EQ(0, QAVSDK_AuthBuffer_GenAuthBuffer(c.appId, c.room, c.user, c.key, buf, c.size))
        << c.what;
}

}  // namespace
}  // namespace sdktest

// The token pair the service checks: key = hex HMAC-SHA256(secret, salt), salt fresh each time.
#include <gtest/gtest.h>

#include <windows.h>
#include <bcrypt.h>

#include <string>

#include "live/live_token.h"

namespace {

// Sets a variable for the scope of one test and deletes it on destruction, because
// SetEnvironmentVariableA with a null value removes the variable.
struct EnvGuard {
  const char* name;
  EnvGuard(const char* n, const char* value) : name(n) { SetEnvironmentVariableA(n, value); }
  ~EnvGuard() { SetEnvironmentVariableA(name, nullptr); }
};

// Runs a whole token lifecycle; the texts are copied into strings before lv_token_free wipes and
// releases them.
std::string calc(std::string* salt = nullptr) {
  lv_token* t = lv_token_new();
  lv_token_calc(t);
  if (salt) *salt = lv_token_get_salt(t);
  std::string key = lv_token_get_key(t);
  lv_token_free(t);
  return key;
}

}  // namespace

// RFC 4231 test case 2 (key "Jefe", data "what do ya want for nothing?") pins the MAC itself;
// the token computes the same MAC over its salt text.
TEST(LiveToken, KeyIsHmacSha256OfSaltUnderSecret) {
  EnvGuard secret("LIVE_TEST_SECRET", "Jefe");
  std::string salt;
  std::string key = calc(&salt);
  // 16 salt bytes and 32 MAC bytes, two hex digits each.
  ASSERT_EQ(salt.size(), 32u);
  ASSERT_EQ(key.size(), 64u);

  BCRYPT_ALG_HANDLE alg;
  ASSERT_EQ(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr,
                                        BCRYPT_ALG_HANDLE_HMAC_FLAG), 0);
  // Computes a reference MAC apart from the token over the string's bytes, formatted with the same
  // lower-case hex.
  auto mac = [&](const std::string& k, const std::string& d) {
    BCRYPT_HASH_HANDLE h;
    unsigned char out[32];
    BCryptCreateHash(alg, &h, nullptr, 0, (PUCHAR)k.data(), (ULONG)k.size(), 0);
    BCryptHashData(h, (PUCHAR)d.data(), (ULONG)d.size(), 0);
    BCryptFinishHash(h, out, 32, 0);
    BCryptDestroyHash(h);
    char hex[65];
    for (int i = 0; i < 32; ++i) sprintf(hex + 2 * i, "%02x", out[i]);
    return std::string(hex);
  };
  // The reference must first reproduce the known vector; only then does comparing it with the
  // token's key check the token's MAC.
  EXPECT_EQ(mac("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(key, mac("Jefe", salt));
  BCryptCloseAlgorithmProvider(alg, 0);
}

TEST(LiveToken, EachCalcDrawsANewSalt) {
  EnvGuard secret("LIVE_TEST_SECRET", "s");
  std::string a, b;
  calc(&a);
  calc(&b);
  // Equal salts would show that calc reused a salt; two random 128-bit draws colliding is
  // negligible.
  EXPECT_NE(a, b);
}

struct EmptyCase {
  const char* name;
  const char* secret;
  const char* stub;
  bool salt_empty;
  bool key_empty;
};

class LiveTokenEmpty : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(LiveTokenEmpty, HandsOutEmptyTextWhenAsked) {
  const EmptyCase& c = GetParam();
  // A null value deletes the variable, so nullptr in a case means unset. Both are removed again
  // before the checks so that later tests start without them.
  SetEnvironmentVariableA("LIVE_TEST_SECRET", c.secret);
  SetEnvironmentVariableA("LIVE_STUB_EMPTY", c.stub);
  std::string salt;
  std::string key = calc(&salt);
  SetEnvironmentVariableA("LIVE_TEST_SECRET", nullptr);
  SetEnvironmentVariableA("LIVE_STUB_EMPTY", nullptr);
  EXPECT_EQ(salt.empty(), c.salt_empty);
  EXPECT_EQ(key.empty(), c.key_empty);
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveTokenEmpty, ::testing::Values(
    EmptyCase{"both", "s", nullptr, false, false},
    EmptyCase{"noSalt", "s", "salt", true, false},
    EmptyCase{"noKey", "s", "key", false, true},
    EmptyCase{"noSecret", nullptr, nullptr, false, true}),
    [](const ::testing::TestParamInfo<EmptyCase>& info) { return info.param.name; });

// Each entry point accepts null: calc and free return at once, and the getters hand back "".
TEST(LiveToken, NullTokenIsHarmless) {
  lv_token_calc(nullptr);
  EXPECT_STREQ(lv_token_get_salt(nullptr), "");
  EXPECT_STREQ(lv_token_get_key(nullptr), "");
  lv_token_free(nullptr);
}

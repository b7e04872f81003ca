// The token library: a salt and a key string for the form login. The key is the lower-case
// hexadecimal HMAC-SHA256 of the salt under a shared secret, which the service checks.
//
// The secret is not built in: it is read from the environment variable LIVE_TEST_SECRET when a
// token is computed. Without it the key stays empty (the client then refuses to log in).
// LIVE_STUB_EMPTY=salt or =key makes that text empty, for the client's failure paths.
#pragma once

#ifdef LIVE_BUILD
#define LIVE_API __declspec(dllexport)
#else
#define LIVE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct lv_token lv_token;

// A new token with empty texts; null when out of memory.
LIVE_API lv_token* lv_token_new(void);
// Draws a new salt and computes the key. A null token does nothing.
LIVE_API void lv_token_calc(lv_token* token);
// Zero-terminated texts owned by the token, valid until the next calc or free; "" when unset.
LIVE_API const char* lv_token_get_salt(lv_token* token);
LIVE_API const char* lv_token_get_key(lv_token* token);
LIVE_API void lv_token_free(lv_token* token);

#ifdef __cplusplus
}
#endif

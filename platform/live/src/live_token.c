// Salt: 16 random bytes from the system generator, as hex. Key: HMAC-SHA256(secret, salt text).
#include <windows.h>
#include <bcrypt.h>

#include <stdlib.h>
#include <string.h>

#include "live/live_token.h"

// Sixteen random bytes give a 32-character salt, and the key buffer holds the 64 hex characters of
// the 32-byte MAC plus the terminator.
#define SALT_BYTES 16
#define SECRET_MAX 256

// Both texts are stored inline, so the calloc in lv_token_new leaves them as "" until the first
// calc.
struct lv_token {
  char salt[SALT_BYTES * 2 + 1];
  char key[32 * 2 + 1];
};

// Writes two lower-case digits per byte, high nibble first, then a terminator, so out needs 2*n+1
// chars; the byte 0xA5 becomes "a5".
static void to_hex(const unsigned char* in, size_t n, char* out) {
  static const char digits[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[in[i] >> 4];
    out[2 * i + 1] = digits[in[i] & 15];
  }
  out[2 * n] = '\0';
}

// Length of the environment variable's value copied into buf, or -1 when missing or too long.
static int read_env(const char* name, char* buf, DWORD size) {
  DWORD n = GetEnvironmentVariableA(name, buf, size);
  // Zero means unset or empty. A value too long for buf makes the call return the size it needs,
  // which is at least size, so it also counts as missing.
  if (n == 0 || n >= size) return -1;
  return (int)n;
}

static int hmac_sha256(const char* secret, int secret_len, const char* text,
                       unsigned char out[32]) {
  BCRYPT_ALG_HANDLE alg = NULL;
  BCRYPT_HASH_HANDLE hash = NULL;
  int rc = -1;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, NULL,
                                  BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0)
    return -1;
  // The secret is the HMAC key and the data is the salt text without its terminator; rc stays -1
  // if any step fails.
  if (BCryptCreateHash(alg, &hash, NULL, 0, (PUCHAR)secret, (ULONG)secret_len, 0) == 0 &&
      BCryptHashData(hash, (PUCHAR)text, (ULONG)strlen(text), 0) == 0 &&
      BCryptFinishHash(hash, out, 32, 0) == 0)
    rc = 0;
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(alg, 0);
  return rc;
}

lv_token* lv_token_new(void) { return (lv_token*)calloc(1, sizeof(lv_token)); }

void lv_token_calc(lv_token* token) {
  if (!token) return;
  // Clearing both first means any early return leaves "" rather than the texts of the previous
  // calc.
  token->salt[0] = token->key[0] = '\0';

  unsigned char raw[SALT_BYTES];
  if (BCryptGenRandom(NULL, raw, sizeof raw, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return;
  to_hex(raw, sizeof raw, token->salt);

  char secret[SECRET_MAX];
  int secret_len = read_env("LIVE_TEST_SECRET", secret, sizeof secret);
  unsigned char mac[32];
  // Without a secret, or when the MAC fails, the key stays empty while the new salt is kept.
  if (secret_len > 0 && hmac_sha256(secret, secret_len, token->salt, mac) == 0)
    to_hex(mac, sizeof mac, token->key);
  SecureZeroMemory(secret, sizeof secret);

  // Eight bytes fit "salt" or "key"; a longer value reads as missing. The stub blanks a text only
  // after both were computed, so the key still belongs to the drawn salt.
  char empty[8];
  if (read_env("LIVE_STUB_EMPTY", empty, sizeof empty) > 0) {
    if (strcmp(empty, "salt") == 0) token->salt[0] = '\0';
    if (strcmp(empty, "key") == 0) token->key[0] = '\0';
  }
}

const char* lv_token_get_salt(lv_token* token) { return token ? token->salt : ""; }

const char* lv_token_get_key(lv_token* token) { return token ? token->key : ""; }

void lv_token_free(lv_token* token) {
  if (!token) return;
  // Wipes both texts before the memory goes back to the heap.
  SecureZeroMemory(token, sizeof *token);
  free(token);
}

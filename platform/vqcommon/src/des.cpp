// DES through the system's cryptographic provider (CryptoAPI, ECB, no padding).
#include "vqcommon/des.h"

#include <wincrypt.h>

#include <cstring>

// Holds the provider context and the imported key, where zero means "not acquired". The destructor
// releases the key before the provider it was imported into.
struct CDes::Impl {
  HCRYPTPROV prov = 0;
  HCRYPTKEY key = 0;
};

CDes::CDes() : impl_(new Impl) {}

CDes::~CDes() {
  if (impl_->key) CryptDestroyKey(impl_->key);
  if (impl_->prov) CryptReleaseContext(impl_->prov, 0);
  delete impl_;
}

// The previous key is destroyed first, so a failed call leaves the object with no key, and run
// then refuses all input. The provider is acquired once, with CRYPT_VERIFYCONTEXT so no key
// container is needed, and is kept for later calls.
bool CDes::SetKey(const std::string& key) {
  if (impl_->key) CryptDestroyKey(impl_->key);
  impl_->key = 0;
  if (!impl_->prov &&
      !CryptAcquireContextW(&impl_->prov, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT)) {
    impl_->prov = 0;
    return false;
  }
  // This is the layout CryptImportKey expects for a plaintext key: the header, the key's byte
  // count, then the key bytes.
  struct {
    BLOBHEADER header;
    DWORD size;
    BYTE bytes[8];
  } blob;
  std::memset(&blob, 0, sizeof blob);
  blob.header.bType = PLAINTEXTKEYBLOB;
  blob.header.bVersion = CUR_BLOB_VERSION;
  blob.header.aiKeyAlg = CALG_DES;
  blob.size = 8;
  // A shorter key is padded with the zero bytes left by memset, and a longer one is cut to its
  // first 8 bytes. For example, "abc" becomes 'a','b','c' followed by five zeros.
  std::memcpy(blob.bytes, key.data(), key.size() < 8 ? key.size() : 8);
  bool ok = CryptImportKey(impl_->prov, reinterpret_cast<const BYTE*>(&blob), sizeof blob, 0,
                           0, &impl_->key) != FALSE;
  // The stack copy of the key is wiped whether or not the import succeeded.
  SecureZeroMemory(&blob, sizeof blob);
  if (!ok) {
    impl_->key = 0;
    return false;
  }
  // CryptoAPI block keys default to CBC, so ECB has to be set explicitly.
  DWORD mode = CRYPT_MODE_ECB;
  if (!CryptSetKeyParam(impl_->key, KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0)) {
    CryptDestroyKey(impl_->key);
    impl_->key = 0;
    return false;
  }
  return true;
}

// The length must be a positive multiple of 8; for example, 16 bytes is two blocks and 12 is
// refused. The input is copied to out first because CryptoAPI works in place, and memmove allows
// in and out to overlap or be the same buffer.
bool CDes::run(bool encrypt, const char* in, long length, char* out) {
  if (!impl_->key || in == nullptr || out == nullptr || length <= 0 || length % 8 != 0) {
    return false;
  }
  if (out != in) std::memmove(out, in, static_cast<size_t>(length));
  // Not final: whole blocks only, no padding block added or expected.
  DWORD n = static_cast<DWORD>(length);
  BYTE* data = reinterpret_cast<BYTE*>(out);
  BOOL ok = encrypt ? CryptEncrypt(impl_->key, 0, FALSE, 0, data, &n, n)
                    : CryptDecrypt(impl_->key, 0, FALSE, 0, data, &n);
  // The call counts as success only when every byte was processed.
  return ok && n == static_cast<DWORD>(length);
}

bool CDes::EncryptDes(const char* in, long length, char* out) {
  return run(true, in, length, out);
}

bool CDes::DecryptDes(const char* in, long length, char* out) {
  return run(false, in, length, out);
}

/*
 * Keeps the process-wide CA PEM text and the low-speed timeout. caPem() returns the PEM loaded
 * from a file when one is set; otherwise it returns the ROOT system store, exported once as PEM.
 */
#include "http/HttpSettings.h"

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>

#include <atomic>
#include <mutex>

namespace {
std::mutex g_lock;
std::string g_caPem;
std::atomic<long> g_lowSpeedTime{30};

// The current user's trusted root certificates ("ROOT" store) as PEM, read once.
const std::string& systemRootsPem() {
  static std::once_flag once;
  static std::string pem;
  std::call_once(once, [] {
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (!store) return;
    PCCERT_CONTEXT cert = nullptr;
    while ((cert = CertEnumCertificatesInStore(store, cert)) != nullptr) {
      DWORD size = 0;
      // The first call only asks for the size, which counts the terminating null; the second fills
      // the block. Appending c_str() drops that null. A certificate that fails either call is
      // skipped.
      if (!CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded,
                                CRYPT_STRING_BASE64HEADER, nullptr, &size))
        continue;
      std::string block(size, '\0');
      if (CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded,
                               CRYPT_STRING_BASE64HEADER, &block[0], &size))
        pem.append(block.c_str());
    }
    CertCloseStore(store, 0);
  });
  return pem;
}
}  // namespace

namespace HttpSettings {

bool setCaFile(const std::wstring& path) {
  std::string pem;
  bool ok = true;
  if (!path.empty()) {
    ok = false;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
      char block[4096];
      size_t n;
      // Reading stops once about 1 MiB has been gathered.
      while ((n = fread(block, 1, sizeof block, file)) > 0 && pem.size() < (1u << 20))
        pem.append(block, n);
      ok = ferror(file) == 0 && !pem.empty();
      fclose(file);
    }
    // On any failure the setting becomes empty, so caPem() falls back to the system store.
    if (!ok) pem.clear();
  }
  std::lock_guard<std::mutex> lock(g_lock);
  g_caPem = pem;
  return ok;
}

std::string caPem() {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_caPem.empty()) return g_caPem;
  }
  // The system export runs outside g_lock; call_once orders it across threads.
  return systemRootsPem();
}

// Zero or a negative value restores the default of 30.
void setLowSpeedTime(long seconds) { g_lowSpeedTime = seconds > 0 ? seconds : 30; }
long lowSpeedTime() { return g_lowSpeedTime; }

}  // namespace HttpSettings

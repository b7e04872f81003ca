// Without a CA file every request trusts the system's root store, handed over as PEM: all of it.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "http/HttpSettings.h"

namespace {

// Counts the PEM blocks that Windows decodes to a certificate; a block that fails base64 decoding
// or certificate parsing is skipped, so a broken entry makes the total fall short of the store's.
int certificatesInPem(const std::string& pem) {
  int count = 0;
  const std::string begin = "-----BEGIN CERTIFICATE-----";
  const std::string end = "-----END CERTIFICATE-----";
  for (size_t at = pem.find(begin); at != std::string::npos; at = pem.find(begin, at + 1)) {
    size_t stop = pem.find(end, at);
    if (stop == std::string::npos) break;
    std::string block = pem.substr(at, stop + end.size() - at);
    DWORD size = 0;
    // The first call has no buffer and only reports the decoded size; the second fills a buffer of
    // exactly that size.
    if (!CryptStringToBinaryA(block.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size,
                              nullptr, nullptr))
      continue;
    std::string der(size, '\0');
    CryptStringToBinaryA(block.c_str(), 0, CRYPT_STRING_BASE64HEADER,
                         reinterpret_cast<BYTE*>(&der[0]), &size, nullptr, nullptr);
    PCCERT_CONTEXT cert = CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size);
    if (cert) {
      ++count;
      CertFreeCertificateContext(cert);
    }
  }
  return count;
}

int certificatesInRootStore() {
  // Returns -1 when the current user's root store can't be opened, which the test's ASSERT_GT
  // turns into a failure instead of a comparison.
  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (!store) return -1;
  int count = 0;
  PCCERT_CONTEXT cert = nullptr;
  while ((cert = CertEnumCertificatesInStore(store, cert)) != nullptr) ++count;
  CertCloseStore(store, 0);
  return count;
}

}  // namespace

TEST(HttpSettings, WithoutACaFileTheWholeSystemRootStoreIsTrusted) {
  ASSERT_TRUE(HttpSettings::setCaFile(std::wstring()));
  int roots = certificatesInRootStore();
  ASSERT_GT(roots, 0) << "the test needs a system root store with certificates";
  // Each root certificate must arrive as its own parseable PEM block: one missing or one extra
  // makes the counts differ.
  EXPECT_EQ(certificatesInPem(HttpSettings::caPem()), roots);
}

/*
 * Converts the password to ANSI bytes, protects them with the user's DPAPI key and a fixed
 * entropy, and stores the blob as hex under "password" with the byte count under "Length". Loading
 * reverses each step and checks both values before using them. A failed store or an unusable load
 * erases both keys, so a rejected pair is not offered again. Plain bytes are wiped with
 * SecureZeroMemory once they are used.
 */
#include "SavedPassword.h"

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <cstdlib>
#include <cwchar>

#include "vqcommon/cfg.h"
#include "vqcommon/text.h"

namespace {

// Ties the blobs to this use, so a blob protected by another program of the user is refused.
const char kEntropy[] = "Tandrel.login.password";
// A protected blob of kMaxSavedPasswordBytes is a few hundred bytes; anything far longer was not
// written by us.
const size_t kMaxBlobHex = 4096;

DATA_BLOB entropy() {
  DATA_BLOB blob;
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy));
  // The terminating zero is left out, so protect and unprotect must both pass exactly these bytes.
  blob.cbData = sizeof(kEntropy) - 1;
  return blob;
}

void forget() {
  JZ::cfg::set("password", nullptr);
  JZ::cfg::set("Length", nullptr);
}

}  // namespace

bool storeSavedPassword(const std::wstring& password) {
  std::string bytes = JZ::text::toNarrowString(password.c_str(), -1, CP_ACP);
  // An empty result also clears the stored pair, so an older password is not left in place.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(kMaxSavedPasswordBytes)) {
    forget();
    return false;
  }
  DATA_BLOB in;
  in.pbData = reinterpret_cast<BYTE*>(&bytes[0]);
  in.cbData = static_cast<DWORD>(bytes.size());
  DATA_BLOB extra = entropy();
  DATA_BLOB out = {0, nullptr};
  BOOL ok = ::CryptProtectData(&in, L"Tandrel", &extra, nullptr, nullptr,
                               CRYPTPROTECT_UI_FORBIDDEN, &out);
  // The plain bytes are wiped before the result is checked, so they are cleared on both paths;
  // in.cbData still holds the length written below.
  SecureZeroMemory(&bytes[0], bytes.size());
  if (!ok) {
    forget();
    return false;
  }
  std::wstring hex = JZ::text::BinToHex(std::string(reinterpret_cast<char*>(out.pbData),
                                                    out.cbData));
  ::LocalFree(out.pbData);
  wchar_t length[16];
  _snwprintf(length, 16, L"%d", static_cast<int>(in.cbData));
  length[15] = 0;
  JZ::cfg::set("password", hex.c_str());
  JZ::cfg::set("Length", length);
  return true;
}

std::wstring loadSavedPassword() {
  std::wstring hex = JZ::cfg::get("password");
  if (hex.empty()) return std::wstring();

  std::string blob = hex.size() <= kMaxBlobHex ? JZ::text::HexToBin(hex) : std::string();
  std::wstring lengthText = JZ::cfg::get("Length");
  wchar_t* end = nullptr;
  // With no "Length" value, end stays null and lengthOk is false; a value such as "12x" leaves end
  // on 'x' and is refused too.
  long length = lengthText.empty() ? -1 : std::wcstol(lengthText.c_str(), &end, 10);
  bool lengthOk = end && *end == 0 && length > 0 && length <= kMaxSavedPasswordBytes;

  std::string bytes;
  if (!blob.empty() && lengthOk) {
    DATA_BLOB in;
    in.pbData = reinterpret_cast<BYTE*>(&blob[0]);
    in.cbData = static_cast<DWORD>(blob.size());
    DATA_BLOB extra = entropy();
    DATA_BLOB out = {0, nullptr};
    if (::CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                             &out)) {
      // Only the first length bytes are kept, e.g. Length 5 over a 5-byte result; a result shorter
      // than Length leaves bytes empty, and the pair is erased below.
      if (out.cbData >= static_cast<DWORD>(length))
        bytes.assign(reinterpret_cast<char*>(out.pbData), static_cast<size_t>(length));
      SecureZeroMemory(out.pbData, out.cbData);
      ::LocalFree(out.pbData);
    }
  }
  if (bytes.empty()) {
    // An old (machine-keyed) value, a damaged one or one out of bounds: no saved password, and
    // it is not offered again.
    forget();
    JZ::cfg::save();
    return std::wstring();
  }
  std::wstring password = JZ::text::toWideString(bytes.data(), static_cast<int>(bytes.size()),
                                                 CP_ACP);
  SecureZeroMemory(&bytes[0], bytes.size());
  return password;
}

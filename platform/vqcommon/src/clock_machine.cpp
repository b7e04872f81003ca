// Wall-clock milliseconds and the machine identifier.
#include <cwchar>

#include "internal.h"
#include "vqcommon/util.h"

namespace JZ {
namespace util {

std::uint64_t GetTimeStampMs() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  std::uint64_t t = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  const std::uint64_t kUnixEpoch = 116444736000000000ULL;  // 1970-01-01 in 100 ns units
  return t < kUnixEpoch ? 0 : (t - kUnixEpoch) / 10000;
}

namespace {

std::uint32_t Fnv1a(const wchar_t* text) {
  std::uint32_t h = 2166136261u;
  for (; *text; ++text) {
    wchar_t c = *text;
    if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';  // the GUID's case is not significant
    h ^= static_cast<std::uint32_t>(c & 0xFF);
    h *= 16777619u;
    h ^= static_cast<std::uint32_t>((c >> 8) & 0xFF);
    h *= 16777619u;
  }
  return h;
}

// The installation GUID in the 64-bit registry view (a 32-bit process would otherwise read
// the WOW64 view, which lacks it).
bool ReadMachineGuid(wchar_t* out, DWORD bytes) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0,
                    KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0;
  DWORD size = bytes - sizeof(wchar_t);
  LONG rc = RegQueryValueExW(key, L"MachineGuid", nullptr, &type,
                             reinterpret_cast<BYTE*>(out), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ || size < 2 * sizeof(wchar_t)) return false;
  out[size / sizeof(wchar_t)] = 0;
  return true;
}

}  // namespace

bool GetMachineId(unsigned int& id) {
  std::wstring forced = vqcommon::EnvW(L"VQCOMMON_MACHINE_ID");
  if (!forced.empty()) {
    wchar_t* end = nullptr;
    unsigned long long v = wcstoull(forced.c_str(), &end, 10);
    if (end != forced.c_str() && *end == 0 && v <= 0xFFFFFFFFull) {
      id = static_cast<unsigned int>(v);
      return true;
    }
  }
  wchar_t guid[128] = {0};
  if (ReadMachineGuid(guid, sizeof guid)) {
    id = Fnv1a(guid);
    return true;
  }
  // No GUID: fall back to the serial number of the system volume.
  wchar_t windir[MAX_PATH] = {0};
  if (GetWindowsDirectoryW(windir, MAX_PATH) >= 3) {
    wchar_t root[4] = {windir[0], L':', L'\\', 0};
    DWORD serial = 0;
    if (GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) &&
        serial != 0) {
      id = serial;
      return true;
    }
  }
  return false;
}

}  // namespace util
}  // namespace JZ

/*
 * Builds the server configuration from compile-time defaults, each overridden by a non-empty key
 * in the "Domain" section of server.ini next to the program file. applyServerConfig then passes it
 * to the context, the RPC socket and the HTTP CA setting. The ini path is computed once per
 * process with call_once; if it cannot be found, every read fails and the defaults stand.
 */
#include "config/ServerIni.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "FrameworkContext.h"
#include "http/HttpSettings.h"
#include "log/WriteLog.h"
#include "socket/ServerSocket.h"
#include "vqcommon/text.h"

#ifndef TANDREL_API_BASE_URL
// A build may define these macros; otherwise these defaults apply.
#define TANDREL_API_BASE_URL "https://api.tandrel.example"
#endif
#ifndef TANDREL_SOCKET_HOST
#define TANDREL_SOCKET_HOST "rpc.tandrel.example"
#endif

std::wstring serverIniPath() {
  static std::once_flag once;
  static std::wstring path;
  std::call_once(once, [] {
    // Long paths: grow the buffer until the name fits.
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
      // A truncated name returns the full buffer size. For example, a 300-character path in 260
      // slots returns 260, the buffer doubles to 520, and the next call returns 300, so the loop
      // resizes to 300 and stops.
      DWORD n = GetModuleFileNameW(nullptr, &exe[0], static_cast<DWORD>(exe.size()));
      // On failure, path stays empty and readServerIni then returns false.
      if (n == 0) return;
      if (n < exe.size()) {
        exe.resize(n);
        break;
      }
      exe.resize(exe.size() * 2);
    }
    size_t slash = exe.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return;
    path = exe.substr(0, slash + 1) + L"server.ini";
  });
  return path;
}

bool readServerIni(const wchar_t* section, const wchar_t* key, wchar_t* buffer, int size) {
  std::wstring path = serverIniPath();
  if (path.empty() || !section || !*section || !key || !*key || !buffer || size <= 0)
    return false;
  // The buffer is zeroed before reading, and a count of 0 means the key is missing or empty, which
  // leaves the default in place.
  ZeroMemory(buffer, size * sizeof(wchar_t));
  return GetPrivateProfileStringW(section, key, L"", buffer, size, path.c_str()) > 0;
}

ServerConfig loadServerConfig() {
  ServerConfig config;
  config.baseUrl = TANDREL_API_BASE_URL;
  config.connectDomain = TANDREL_SOCKET_HOST;
  wchar_t value[261];
  if (readServerIni(L"Domain", L"baseUrl", value, 260))
    config.baseUrl = JZ::text::toNarrowString(value);
  if (readServerIni(L"Domain", L"connectDomain", value, 260))
    config.connectDomain = JZ::text::toNarrowString(value);
  // _wtoi yields 0 for text that is not a number, so such a value overrides the default with 0.
  if (readServerIni(L"Domain", L"connectPort", value, 260)) config.connectPort = _wtoi(value);
  if (readServerIni(L"Domain", L"serverType", value, 260)) config.serverType = _wtoi(value);
  if (readServerIni(L"Domain", L"desc", value, 260)) config.desc = value;
  if (readServerIni(L"Domain", L"caFile", value, 260)) {
    std::wstring file = value;
    // A path starting with a drive letter ("C:") or two backslashes counts as absolute; anything
    // else, such as "ca.pem", is joined to the ini's folder.
    bool absolute = file.size() > 2 && (file[1] == L':' || (file[0] == L'\\' && file[1] == L'\\'));
    if (!absolute) {
      std::wstring ini = serverIniPath();
      file = ini.substr(0, ini.find_last_of(L"\\/") + 1) + file;
    }
    config.caFile = file;
  }
  return config;
}

void applyServerConfig(const ServerConfig& config) {
  FrameworkContext& context = FrameworkContext::instance();
  context.setBaseUrl(config.baseUrl);
  // The cache URL is always the base URL plus "/cache/servlet", so overriding baseUrl moves both.
  context.setCacheUrl(config.baseUrl + "/cache/servlet");
  context.setServerType(config.serverType);
  context.getSocket()->setServer(config.connectDomain, config.connectPort);
  // An unreadable CA file is only logged; the rest of the configuration stays applied.
  if (!HttpSettings::setCaFile(config.caFile))
    writeLog("applyServerConfig", "framework\\tolvik\\config\\ServerIni.cpp", __LINE__,
             LOG_ERROR, "config: CA file cannot be read");
}

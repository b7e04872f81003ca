// The per-user configuration store. File format: UTF-8 lines "key=value"; in values a
// backslash escapes itself, "\n" and "\r". Lines that do not parse are skipped.
#include "vqcommon/cfg.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "internal.h"
#include "vqcommon/log.h"

namespace JZ {
namespace cfg {

namespace {

const size_t kMaxFileBytes = 4u << 20;

std::mutex g_mutex;
bool g_loaded = false;
std::map<std::string, std::wstring> g_values;
std::wstring g_dirOverride = vqcommon::EnvW(L"VQCOMMON_CFG_DIR");

std::wstring PathLocked() {
  std::wstring dir = g_dirOverride.empty() ? vqcommon::ProductDataFolder() : g_dirOverride;
  return dir.empty() ? std::wstring() : dir + L"\\config.ini";
}

bool ValidKey(const char* key) {
  // "#" starts a comment line in the file.
  return key != nullptr && *key != 0 && *key != '#' && strpbrk(key, "=\r\n") == nullptr;
}

std::string Escape(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out;
}

std::string Unescape(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out.push_back(v[i]);
      continue;
    }
    char c = v[++i];
    out.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c);
  }
  return out;
}

void LoadLocked() {
  if (g_loaded) return;
  g_loaded = true;
  g_values.clear();
  std::wstring path = PathLocked();
  if (path.empty()) return;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size;
  std::string data;
  if (GetFileSizeEx(f, &size) && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= kMaxFileBytes) {
    data.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!ReadFile(f, &data[0], static_cast<DWORD>(data.size()), &got, nullptr)) got = 0;
    data.resize(got);
  }
  CloseHandle(f);

  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos || eq == 0) continue;
    std::string value = Unescape(line.substr(eq + 1));
    if (value.empty()) continue;
    g_values[line.substr(0, eq)] = vqcommon::FromUtf8(value.data(), value.size());
  }
}

// Moves the written temporary file over the store. Another program's handle on the store, even
// one for its attributes only (file browsers, indexers, virus scanners and sync clients open
// files so for a moment), makes the system refuse the move with access denied or a sharing
// violation until that handle is closed; the move is tried again after short pauses, for a
// bounded time since the client saves on its window thread.
bool ReplaceStore(const std::wstring& tmp, const std::wstring& path) {
  for (int tryNumber = 1;; ++tryNumber) {
    if (MoveFileExW(tmp.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        tryNumber == kSaveInUseTries)
      return false;
    Sleep(kSaveInUsePauseMs);
  }
}

// Writes data to a temporary file beside path and moves it over path in one step, so a crash or
// a full disk never leaves a half-written store behind. On failure no temporary file is left and
// the last error is the system's answer.
bool WriteStore(const std::wstring& path, const std::string& data) {
  wchar_t suffix[48];
  _snwprintf(suffix, 48, L".%lu.%lu.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
             static_cast<unsigned long>(GetCurrentThreadId()));
  suffix[47] = 0;
  std::wstring tmp = path + suffix;
  HANDLE f = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = data.empty() ||
            (WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
             written == data.size());
  ok = ok && FlushFileBuffers(f);
  DWORD error = ok ? 0 : GetLastError();
  CloseHandle(f);
  ok = ok && ReplaceStore(tmp, path);
  if (ok) return true;
  if (!error) error = GetLastError();
  DeleteFileW(tmp.c_str());
  SetLastError(error);
  return false;
}

}  // namespace

std::wstring get(const char* key, const std::wstring& def) {
  if (!ValidKey(key)) return def;
  std::lock_guard<std::mutex> lock(g_mutex);
  LoadLocked();
  auto it = g_values.find(key);
  return it == g_values.end() ? def : it->second;
}

void set(const char* key, const wchar_t* value) {
  if (!ValidKey(key)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  LoadLocked();
  if (value == nullptr || *value == 0) {
    g_values.erase(key);
  } else {
    g_values[key] = value;
  }
}

bool save() {
  std::wstring path;
  DWORD error = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    LoadLocked();
    path = PathLocked();
    if (path.empty()) return false;
    std::string data;
    for (const auto& kv : g_values) {
      data += kv.first;
      data += '=';
      data += Escape(vqcommon::ToUtf8(kv.second.data(), kv.second.size()));
      data += "\r\n";
    }
    if (vqcommon::EnsureFolder(vqcommon::FolderOf(path)) && WriteStore(path, data)) return true;
    error = GetLastError();
  }
  // Logged outside the store's lock: a log capture may read the store.
  const std::wstring line = path + L" not saved, system error " +
                            std::to_wstring(static_cast<unsigned long>(error)) + L".";
  JZ::log::DoLog2(1, "vqcommon", "cfg.cpp", __LINE__, "JZ::cfg::save", line.c_str(),
                  "vqcommon.dll");
  SetLastError(error);
  return false;
}

void SetStoreDirectory(const wchar_t* folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_dirOverride = folder != nullptr ? folder : L"";
  g_loaded = false;
  g_values.clear();
}

std::wstring GetStorePath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return PathLocked();
}

}  // namespace cfg
}  // namespace JZ

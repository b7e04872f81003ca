// Product name, per-user folders and path helpers.
#include "internal.h"

#include <shlobj.h>

#include <mutex>
#include <vector>

namespace vqcommon {

namespace {
std::mutex g_productMutex;
// Default product name until SetProduct replaces it.
std::wstring g_product = L"Tandrel";
}  // namespace

std::wstring ProductName() {
  std::lock_guard<std::mutex> lock(g_productMutex);
  return g_product;
}

void SetProduct(const wchar_t* name) {
  // A null or empty name keeps the current product name.
  if (name == nullptr || *name == 0) return;
  // The name becomes a folder and file name: keep it to one plain path component.
  std::wstring clean;
  for (const wchar_t* p = name; *p; ++p) {
    wchar_t c = *p;
    // Control characters and reserved path characters become '_', so "a/b:c" becomes "a_b_c".
    if (c < 32 || wcschr(L"\\/:*?\"<>|", c) != nullptr) c = L'_';
    clean.push_back(c);
  }
  // "." and ".." would name the folder itself or its parent.
  if (clean == L"." || clean == L"..") clean = L"_";
  std::lock_guard<std::mutex> lock(g_productMutex);
  g_product = clean;
}

std::wstring ProductDataFolder() {
  wchar_t base[MAX_PATH] = {0};
  // The per-user application data folder, created if missing. On failure the result is empty, so
  // callers such as the log skip their folder.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                              SHGFP_TYPE_CURRENT, base)) ||
      base[0] == 0) {
    return std::wstring();
  }
  return std::wstring(base) + L"\\" + ProductName();
}

// Creates the parents first, recursively. It returns true only if the path ends up as a directory,
// so an existing file with that name gives false. For "C:\a\b" it descends to "C:\a" and stops
// before "C:".
bool EnsureFolder(const std::wstring& folder) {
  if (folder.empty()) return false;
  DWORD attr = GetFileAttributesW(folder.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES) return (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  size_t cut = folder.find_last_of(L"\\/");
  if (cut != std::wstring::npos && cut > 0) {
    std::wstring parent = folder.substr(0, cut);
    // Stop at a drive root ("C:") or share root; those exist or cannot be made.
    if (!(parent.size() == 2 && parent[1] == L':')) EnsureFolder(parent);
  }
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

std::wstring EnvW(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::wstring();
  std::wstring value(n, L'\0');
  // The first call counts the terminator and this one returns the length without it, so the resize
  // drops the terminator. An unset or empty variable gives an empty string.
  n = GetEnvironmentVariableW(name, &value[0], n);
  value.resize(n);
  return value;
}

std::wstring ModulePath(HMODULE module) {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::wstring();
    if (n < buf.size()) return std::wstring(buf.data(), n);
    // The buffer doubles while the name fills it (n equals the size). The loop stops at 32768 wide
    // characters.
    if (buf.size() >= 32768) return std::wstring();
    buf.resize(buf.size() * 2);
  }
}

std::wstring FolderOf(const std::wstring& path) {
  size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Accepts "X:\..." with a letter drive, or two leading separators followed by something. It
// rejects "C:foo", "\foo" and a bare "\\".
bool IsAbsolutePath(const wchar_t* path) {
  if (path == nullptr) return false;
  auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
      path[1] == L':' && sep(path[2])) {
    return true;
  }
  return sep(path[0]) && sep(path[1]) && path[2] != 0;
}

}  // namespace vqcommon

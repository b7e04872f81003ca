/*
 * Builds and checks the setup programs' paths: the product's data folder below the user's
 * application data, per-install cache folders keyed by a digest of the install path, and checks on
 * relative names. normalizePath lowercases and tidies a path so that differently written forms of
 * one install folder give the same MD5 digest in pathDigest. The text helpers convert between wide
 * and multibyte text through the Windows conversion calls and compare without case.
 */
#include "setup/setup_paths.h"

#include <shlobj.h>
#include <wchar.h>

#include "setup/link_safe_files.h"
#include "setup/md5.h"

bool ensureDirectory(const std::wstring& folder) {
  if (folder.empty()) return false;
  int rc = SHCreateDirectory(nullptr, folder.c_str());
  // SHCreateDirectory reports an error for a folder that already exists; the attribute check below
  // accepts any existing folder whatever the error.
  if (rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS || rc == ERROR_FILE_EXISTS) return true;
  DWORD attrs = GetFileAttributesW(folder.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring withBackslash(const std::wstring& folder) {
  if (folder.empty() || folder.back() == L'\\') return folder;
  return folder + L'\\';
}

std::wstring specialFolder(int csidl) {
  LPITEMIDLIST pidl = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &pidl))) return std::wstring();
  wchar_t path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(pidl, path);
  CoTaskMemFree(pidl);
  return ok ? std::wstring(path) : std::wstring();
}

std::wstring userDataBase() { return withBackslash(specialFolder(CSIDL_APPDATA)); }

std::wstring productDataFolder(const std::wstring& base) {
  return withBackslash(base) + kMakerName + L"\\" + kProductName + L"\\";
}

// Folders below the user's data folder are made only where no link leads elsewhere.
static void ensureUserFolder(const std::wstring& path) {
  // The temporary exists only for what its constructor does on the way to path; it is destroyed at
  // the end of the statement.
  HeldWay(userOwnedBase(path), path, true);
}

std::wstring productDataPath() {
  std::wstring path = productDataFolder(userDataBase());
  ensureUserFolder(path);
  return path;
}

std::wstring setupCachePath(const std::wstring& installDir) {
  std::wstring path = productDataPath() + L"setup\\" + pathDigest(installDir) + L"\\";
  ensureUserFolder(path);
  return path;
}

std::wstring updateCachePath(const std::wstring& installDir) {
  // Unlike setupCachePath, this folder is not created here.
  return productDataPath() + L"update\\" + pathDigest(installDir) + L"\\";
}

static void replaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to) {
  for (size_t pos; (pos = s.find(from)) != std::wstring::npos;) s.replace(pos, from.size(), to);
}

// Example: "C:/Dir//Sub/" becomes "c:/dir//sub/", then "c:\dir\\sub\", then "c:\dir\sub\", and the
// trim gives "c:\dir\sub".
std::wstring normalizePath(const std::wstring& path) {
  std::wstring s = path;
  for (wchar_t& c : s) c = towlower(c);
  replaceAll(s, L"/", L"\\");
  replaceAll(s, L"\\\\", L"\\");
  size_t first = s.find_first_not_of(L'\\');
  if (first == std::wstring::npos) return std::wstring();
  size_t last = s.find_last_not_of(L'\\');
  return s.substr(first, last - first + 1);
}

std::wstring pathDigest(const std::wstring& path) {
  std::wstring norm = normalizePath(path);
  // Hashed as ANSI code page bytes, so the digest depends on the system's code page; text that
  // converts to nothing gives an empty digest.
  std::string bytes = toMultiByte(norm.c_str(), static_cast<int>(norm.size()), CP_ACP);
  if (bytes.empty()) return std::wstring();
  MD5 md5;
  md5.add(bytes.data(), bytes.size());
  md5.finish();
  std::string hex = md5.hexDigest();
  return toWideChar(hex.c_str(), static_cast<int>(hex.size()), CP_ACP);
}

// Accepts only relative names whose every part between backslashes or slashes is non-empty, not
// "." or "..", and no longer than kLongestItemName; "a\b" passes, while "a\\b", "a\", "..\x" and
// "c:x" fail.
bool isSafeRelativeName(const std::wstring& name) {
  if (name.empty() || name[0] == L'\\' || name[0] == L'/') return false;
  if (name.find(L':') != std::wstring::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t end = name.find_first_of(L"\\/", start);
    std::wstring part = name.substr(start, end == std::wstring::npos ? end : end - start);
    if (part.empty() || part == L"." || part == L".." || part.size() > kLongestItemName)
      return false;
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

int compareNoCase(const std::wstring& a, const std::wstring& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  // Equal prefixes are ordered by length, so "ab" sorts before "ABC".
  int r = n ? _wcsnicmp(a.c_str(), b.c_str(), n) : 0;
  if (r != 0) return r;
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

std::string toMultiByte(const wchar_t* text, int count, UINT codePage) {
  // A count of -1 means zero-terminated text; zero or any other negative count gives an empty
  // result.
  if (!text || count < -1 || count == 0) return std::string();
  int n = WideCharToMultiByte(codePage, 0, text, count, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text, count, &out[0], n, nullptr, nullptr);
  if (count == -1 && !out.empty()) out.pop_back();  // the terminator
  return out;
}

std::wstring toWideChar(const char* bytes, int count, UINT codePage) {
  if (!bytes || count < -1 || count == 0) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes, count, &out[0], n);
  if (count == -1 && !out.empty()) out.pop_back();
  return out;
}

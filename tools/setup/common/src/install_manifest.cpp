#include "setup/install_manifest.h"

#include <windows.h>

#include <algorithm>

#include "setup/link_safe_files.h"
#include "setup/setup_paths.h"

namespace {

// The whole file when it is the product's record (a plain file starting with the header line).
bool readRecord(const std::wstring& installDir, std::string* data) {
  const std::wstring path = installDir + kInstallManifestName;
  DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES ||
      (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buf[8192];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n && data->size() < (1u << 22))
    data->append(buf, n);
  CloseHandle(h);
  const std::string header = std::string(kManifestHeaderLine) + "\r\n";
  return data->compare(0, header.size(), header) == 0;
}

}  // namespace

InstallRecord installRecordState(const std::wstring& installDir) {
  if (GetFileAttributesW((installDir + kInstallManifestName).c_str()) == INVALID_FILE_ATTRIBUTES)
    return InstallRecord::None;
  std::string data;
  return readRecord(installDir, &data) ? InstallRecord::Product : InstallRecord::Foreign;
}

std::vector<std::wstring> readInstallManifest(const std::wstring& installDir,
                                              bool* createdFolder) {
  std::vector<std::wstring> items;
  if (createdFolder) *createdFolder = false;
  std::string data;
  if (!readRecord(installDir, &data)) return items;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '?') {
      if (createdFolder && line == kManifestCreatedLine) *createdFolder = true;
    } else if (!line.empty()) items.push_back(toWideChar(line.c_str(), static_cast<int>(line.size()),
                                                  CP_UTF8));
    start = end + 1;
  }
  return items;
}

bool writeInstallManifest(const std::wstring& installDir, const std::vector<std::wstring>& items,
                          bool createdFolder) {
  if (installRecordState(installDir) == InstallRecord::Foreign) return false;
  std::string data = std::string(kManifestHeaderLine) + "\r\n" +
                     (createdFolder ? kManifestCreatedLine : kManifestExistingLine) + "\r\n";
  for (const std::wstring& item : items)
    data += toMultiByte(item.c_str(), static_cast<int>(item.size()), CP_UTF8) + "\r\n";
  HANDLE h = CreateFileW((installDir + kInstallManifestName).c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr) &&
            n == data.size();
  CloseHandle(h);
  return ok;
}

void removeListedItems(const std::wstring& installDir, const std::vector<std::wstring>& items,
                       const std::function<void(const std::wstring&)>& onFile) {
  std::vector<std::wstring> folders;
  for (std::wstring item : items) {
    for (wchar_t& c : item)
      if (c == L'/') c = L'\\';
    bool folder = !item.empty() && item.back() == L'\\';
    if (folder) item.pop_back();
    // Never through a link: a junction planted in the folder would aim the delete elsewhere.
    if (!isSafeRelativeName(item) || passesThroughLink(installDir, item)) continue;
    if (folder) {
      folders.push_back(installDir + item);
      continue;
    }
    const std::wstring path = installDir + item;
    DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (attrs != INVALID_FILE_ATTRIBUTES) {
      deleteFileBelow(installDir, path);
      if (onFile) onFile(path);
    }
    DeleteFileW((path + L".old").c_str());
    for (size_t s = item.rfind(L'\\'); s != std::wstring::npos && s > 0;
         s = item.rfind(L'\\', s - 1))
      folders.push_back(installDir + item.substr(0, s));
  }
  // Deepest first; a folder that still holds anything stays.
  std::sort(folders.begin(), folders.end(),
            [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
  for (const std::wstring& f : folders) {
    DWORD attrs = GetFileAttributesW(f.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && !isLinkAttributes(attrs)) RemoveDirectoryW(f.c_str());
  }
}

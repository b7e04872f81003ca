#include "setup/install_manifest.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "setup/link_safe_files.h"
#include "setup/setup_paths.h"

namespace {

const size_t kRecordLimit = 1u << 22;

// The install folder held from the folder the user owns it below: the record and the listed
// items are read, written and deleted only inside a folder reached without a link.
HeldWay heldInstallFolder(const std::wstring& installDir) {
  return HeldWay(userOwnedBase(installDir), installDir, false);
}

// The whole file when it is the product's record (a plain file starting with the header line).
bool readRecord(const HeldWay& folder, std::string* data) {
  if (!folder.readFile(kInstallManifestName, data, kRecordLimit)) return false;
  const std::string header = std::string(kManifestHeaderLine) + "\r\n";
  return data->compare(0, header.size(), header) == 0;
}

// item as a relative path with backslashes; *folder tells whether it names a folder.
std::wstring relativeItem(std::wstring item, bool* folder) {
  for (wchar_t& c : item)
    if (c == L'/') c = L'\\';
  *folder = !item.empty() && item.back() == L'\\';
  if (*folder) item.pop_back();
  return item;
}

// The held folder that holds item (a relative path): install itself, or the way through
// install's handle to the folder above item, made in *own. Null, with a log line for a link,
// when that folder cannot be held.
const HeldWay* folderOfItem(const HeldWay& install, const std::wstring& item,
                            std::unique_ptr<HeldWay>* own, std::wstring* name,
                            const wchar_t* step) {
  const size_t slash = item.rfind(L'\\');
  *name = slash == std::wstring::npos ? item : item.substr(slash + 1);
  if (slash == std::wstring::npos) return &install;
  own->reset(new HeldWay(install, item.substr(0, slash), false));
  if ((*own)->error() == kHeldWayMissing || !(*own)->heldFor(step)) return nullptr;
  return own->get();
}

// Deletes the file item (with its ".old") through a held way of its own folder; a link on the
// way skips it. The folders on its way are added to folders for removal once emptied.
void removeListedFile(const HeldWay& install, const std::wstring& item,
                      const DeletedFileFn& onFile, std::vector<std::wstring>* folders) {
  std::unique_ptr<HeldWay> own;
  std::wstring name;
  const HeldWay* way = folderOfItem(install, item, &own, &name, L"removing an installed item");
  if (!way) return;
  const DWORD attrs = way->attributes(name);
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) &&
      !isLinkAttributes(attrs))
    return;
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    deleteFileLogged(*way, name);
    if (onFile) onFile(install.folder() + item);
  }
  way->deleteFile(name + L".old");
  for (size_t s = item.rfind(L'\\'); s != std::wstring::npos && s > 0;
       s = item.rfind(L'\\', s - 1))
    folders->push_back(item.substr(0, s));
}

// Removes the folder item when empty, through a held way of the folder above it.
void removeListedFolder(const HeldWay& install, const std::wstring& item) {
  std::unique_ptr<HeldWay> own;
  std::wstring name;
  const HeldWay* way = folderOfItem(install, item, &own, &name, L"removing an installed folder");
  if (way) way->removeFolder(name);
}

}  // namespace

bool listedItem(const std::wstring& line, std::wstring* item, bool* folder) {
  *item = relativeItem(line, folder);
  return isSafeRelativeName(*item);
}

InstallRecord installRecordState(const HeldWay& installFolder) {
  // No folder there, or a spelling that names none yet (blanks around it, no full path, a name
  // too long for any folder).
  if (installFolder.error() == kHeldWayMissing || installFolder.error() == kHeldWayOutsideBase ||
      installFolder.systemError() == ERROR_FILENAME_EXCED_RANGE)
    return InstallRecord::None;
  // A folder reached through a link is nobody's to read or write a record in.
  if (!installFolder.held()) return InstallRecord::Foreign;
  if (installFolder.attributes(kInstallManifestName) == INVALID_FILE_ATTRIBUTES)
    return InstallRecord::None;
  std::string data;
  return readRecord(installFolder, &data) ? InstallRecord::Product : InstallRecord::Foreign;
}

InstallRecord installRecordState(const std::wstring& installDir) {
  return installRecordState(heldInstallFolder(installDir));
}

std::vector<std::wstring> readInstallManifest(const std::wstring& installDir,
                                              bool* createdFolder) {
  std::vector<std::wstring> items;
  if (createdFolder) *createdFolder = false;
  std::string data;
  if (!readRecord(heldInstallFolder(installDir), &data)) return items;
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
  HeldWay folder = heldInstallFolder(installDir);
  if (!folder.heldFor(L"writing the install record")) {
    SetLastError(folder.systemError() ? folder.systemError() : ERROR_CANT_ACCESS_FILE);
    return false;
  }
  if (installRecordState(folder) == InstallRecord::Foreign) {
    SetLastError(ERROR_FILE_EXISTS);
    return false;
  }
  std::string data = std::string(kManifestHeaderLine) + "\r\n" +
                     (createdFolder ? kManifestCreatedLine : kManifestExistingLine) + "\r\n";
  for (const std::wstring& item : items)
    data += toMultiByte(item.c_str(), static_cast<int>(item.size()), CP_UTF8) + "\r\n";
  return folder.replaceFile(kInstallManifestName, kInstallManifestSpareName, data.data(),
                            data.size());
}

void removeListedItems(const std::wstring& installDir, const std::vector<std::wstring>& items,
                       const std::function<void(const std::wstring&)>& onFile) {
  HeldWay install = heldInstallFolder(installDir);
  if (install.error() == kHeldWayMissing || !install.heldFor(L"removing the installed items"))
    return;
  std::vector<std::wstring> folders;
  for (const std::wstring& listed : items) {
    bool folder = false;
    std::wstring item;
    if (!listedItem(listed, &item, &folder)) continue;
    if (folder) folders.push_back(item);
    else removeListedFile(install, item, onFile, &folders);
  }
  // Deepest first; a folder that still holds anything stays.
  std::sort(folders.begin(), folders.end(), [](const std::wstring& a, const std::wstring& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::wstring& f : folders) removeListedFolder(install, f);
}

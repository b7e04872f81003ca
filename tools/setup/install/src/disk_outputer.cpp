/*
 * Writes each archive item to disk through a held folder way. CDiskOutputer::output maps the
 * item's name, works out its path relative to the install folder, and hands it to
 * tryToDecompressItem. That function opens the file by name inside the held folder, moves a file
 * it cannot open or could not write aside to ".old", and retries within fixed limits. Items
 * written inside the install folder are collected for the manifest, and the relative path of a
 * failed one is kept.
 */
#include "setup/rename_file.h"
#include "setup/payload_extract.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

#include "7zFile.h"

namespace {
const int kMaxRenames = 5;
const int kMaxWriteTries = 5;

// The open's share mode: readers may look at the file while it is written.
const DWORD kWriteShare = FILE_SHARE_READ;

// Any earlier ".old" is deleted first so the rename has a free target. The rename's result is not
// checked: the caller's next open shows whether moving aside helped.
void renameToOld(const HeldWay& way, const std::wstring& name) {
  const std::wstring old = name + L".old";
  way.deleteFile(old);
  renameFile(way, name, old);
}

// The handle is wrapped in the SDK's CSzFile so File_Close closes it on every path. An empty item
// skips the write and succeeds, leaving an empty file. A short write, where done ends below size,
// counts as a failure.
bool writeWhole(HANDLE h, const uint8_t* data, size_t size) {
  CSzFile f;
  File_Construct(&f);
  f.handle = h;
  size_t done = size;
  const bool ok = size == 0 || (File_Write(&f, data, &done) == 0 && done == size);
  File_Close(&f);
  return ok;
}

void logItem(const std::wstring& path, int tries, bool ok) {
  printLog(L"CDiskOutputer::_tryToDecompressItem, strFilePath=%ls, nTryCount=%d, bResult=%d",
           path.c_str(), tries, ok ? 1 : 0);
}
}  // namespace

bool tryToDecompressItem(bool isFolder, const uint8_t* data, size_t size, const HeldWay& way,
                         const std::wstring& name) {
  // A folder item only has to be made and held; the data and size are not used.
  if (isFolder) return HeldWay(way, name, true).heldFor(L"making a payload folder");
  const std::wstring path = way.folder() + name;
  int renames = 0;
  int failedWrites = 0;
  for (;;) {
    // Opened as itself, never through a link at its name.
    HANDLE h = way.openForWrite(name, kWriteShare);
    if (h == INVALID_HANDLE_VALUE) {
      // A running program's image cannot be overwritten but can be moved aside.
      if (renames >= kMaxRenames) {
        logItem(path, renames, false);
        return false;
      }
      renameToOld(way, name);
      ++renames;
      continue;
    }
    if (writeWhole(h, data, size)) {
      logItem(path, failedWrites, true);
      return true;
    }
    // Start over on a fresh file: a partly written one must never count as done.
    if (++failedWrites >= kMaxWriteTries) {
      logItem(path, failedWrites, false);
      return false;
    }
    renameToOld(way, name);
  }
}

CDiskOutputer::CDiskOutputer(const std::wstring& installDir, ISetupListener* listener,
                             const ICancelCheck* cancel)
    : folders_(itemFolders(installDir)), listener_(listener), cancel_(cancel) {}

bool CDiskOutputer::output(const std::wstring& name, bool isFolder, const uint8_t* data,
                           size_t* size) {
  printLog(L"CDiskOutputer::output, file is %ls", name.c_str());
  ItemTarget target;
  switch (mapItemPath(folders_, name, &target)) {
    case ItemPlace::Skip:
      return true;
    case ItemPlace::Refuse:
      printLog(L"CDiskOutputer::output, refused item name %ls", name.c_str());
      return false;
    case ItemPlace::Write:
      break;
  }
  const std::wstring path = target.way->folder() + target.name;
  const std::wstring& install = folders_.install;
  std::wstring inInstall;
  // For an install folder "C:\P\Tandrel\", the path "C:\P\Tandrel\bin\a.dll" becomes "bin\a.dll",
  // and a folder item gets a trailing "\". Cache and TEMP items, and the install folder itself,
  // leave this empty, so they are never recorded, and failed_ is then set empty.
  if (path.size() > install.size() && compareNoCase(path.substr(0, install.size()), install) == 0)
    inInstall = path.substr(install.size()) + (isFolder ? L"\\" : L"");
  if (!tryToDecompressItem(isFolder, data, *size, *target.way, target.name)) {
    failed_ = inInstall;
    return false;
  }
  if (!inInstall.empty()) installed_.push_back(inInstall);
  return true;
}

void CDiskOutputer::progress(int index, int count) {
  if (listener_) listener_->onProgress(index, count);
}

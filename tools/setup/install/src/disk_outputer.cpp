#include "setup/rename_file.h"
#include "setup/payload_extract.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

#include "7zFile.h"

namespace {
const int kMaxRenames = 5;
const int kMaxWriteTries = 5;

void renameToOld(const std::wstring& path) {
  DeleteFileW((path + L".old").c_str());
  renameFile(path, path + L".old");
}

bool writeWhole(CSzFile* f, const uint8_t* data, size_t size) {
  if (size == 0) return true;
  size_t done = size;
  return File_Write(f, data, &done) == 0 && done == size;
}
}  // namespace

bool tryToDecompressItem(bool isFolder, const uint8_t* data, size_t size,
                         const std::wstring& path) {
  if (isFolder) {
    ensureDirectory(path);
    return true;
  }
  int renames = 0;
  int failedWrites = 0;
  for (;;) {
    CSzFile f;
    File_Construct(&f);
    if (OutFile_OpenW(&f, path.c_str()) != 0) {
      // A running program's image cannot be overwritten but can be moved aside.
      if (renames >= kMaxRenames) {
        printLog(L"CDiskOutputer::_tryToDecompressItem, strFilePath=%ls, nTryCount=%d, "
                 L"bResult=%d", path.c_str(), renames, 0);
        return false;
      }
      renameToOld(path);
      ++renames;
      continue;
    }
    bool ok = writeWhole(&f, data, size);
    File_Close(&f);
    if (ok) {
      printLog(L"CDiskOutputer::_tryToDecompressItem, strFilePath=%ls, nTryCount=%d, bResult=%d",
               path.c_str(), failedWrites, 1);
      return true;
    }
    // Start over on a fresh file: a partly written one must never count as done.
    if (++failedWrites >= kMaxWriteTries) {
      printLog(L"CDiskOutputer::_tryToDecompressItem, strFilePath=%ls, nTryCount=%d, bResult=%d",
               path.c_str(), failedWrites, 0);
      return false;
    }
    renameToOld(path);
  }
}

CDiskOutputer::CDiskOutputer(const std::wstring& installDir, ISetupListener* listener,
                             const ICancelCheck* cancel)
    : installDir_(installDir), listener_(listener), cancel_(cancel) {
  for (wchar_t& c : installDir_)
    if (c == L'/') c = L'\\';
  installDir_ = withBackslash(installDir_);
}

bool CDiskOutputer::output(const std::wstring& name, bool isFolder, const uint8_t* data,
                           size_t* size) {
  printLog(L"CDiskOutputer::output, file is %ls", name.c_str());
  std::wstring target;
  switch (mapItemPath(installDir_, name, &target)) {
    case ItemPlace::Skip:
      return true;
    case ItemPlace::Refuse:
      printLog(L"CDiskOutputer::output, refused item name %ls", name.c_str());
      return false;
    case ItemPlace::Write:
      break;
  }
  if (!tryToDecompressItem(isFolder, data, *size, target)) return false;
  if (target.size() > installDir_.size() &&
      compareNoCase(target.substr(0, installDir_.size()), installDir_) == 0)
    installed_.push_back(target.substr(installDir_.size()) + (isFolder ? L"\\" : L""));
  return true;
}

void CDiskOutputer::progress(int index, int count) {
  if (listener_) listener_->onProgress(index, count);
}

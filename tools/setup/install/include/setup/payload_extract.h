// Writing the payload archive's items to disk.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <memory>
#include <string>
#include <vector>

#include "setup/held_way.h"
#include "setup/payload_archive.h"
#include "setup/setup_interfaces.h"

// The sink of the extraction loop.
class IOutputer {
public:
  virtual ~IOutputer() = default;
  virtual bool accept(const std::wstring& name) = 0;
  virtual bool output(const std::wstring& name, bool isFolder, const uint8_t* data,
                      size_t* size) = 0;
  virtual bool canContinue() = 0;
  virtual void progress(int index, int count) = 0;
};

// Walks every item of an opened archive into the sink; SZ_OK or the first error
// (SZ_ERROR_FAIL for a refused item or a cancellation).
SRes runExtraction(PayloadArchive& archive, IOutputer& out, const ICancelCheck* cancel);

// The folders the payload's first folders lead to for one install: the install folder,
// "AppData\" the setup cache below the user's data folder (setupCachePath) and "TEMP\" the folder
// of the TEMP variable, each with a trailing backslash (an empty one leads nowhere).
struct ItemFolders {
  std::wstring install;
  std::wstring cache;
  std::wstring temp;
};
ItemFolders itemFolders(const std::wstring& installDir);

// Where an item goes: the held way to the folder it is written into (made on the way) and its
// name there.
struct ItemTarget {
  std::unique_ptr<HeldWay> way;
  std::wstring name;
};

// Maps an item's name and holds the way to its folder. Names that climb out of their folder
// (see isSafeRelativeName), and items whose way from the base of the user's own folders
// (userOwnedBase) passes a junction or symbolic link, at the first folder, above it or below
// it, are refused.
enum class ItemPlace { Skip, Write, Refuse };
ItemPlace mapItemPath(const ItemFolders& folders, const std::wstring& name, ItemTarget* target);

// Writes one item, by name inside the held folder and never through a link: a file that cannot
// be opened is moved aside to ".old" (up to five times), and a failed write starts over on a
// fresh file (five tries). A folder item is made and held like the folders on its way.
bool tryToDecompressItem(bool isFolder, const uint8_t* data, size_t size, const HeldWay& way,
                         const std::wstring& name);

// The disk sink: maps names below the install folder (or the setup cache / TEMP) and writes.
class CDiskOutputer : public IOutputer {
public:
  CDiskOutputer(const std::wstring& installDir, ISetupListener* listener,
                const ICancelCheck* cancel);
  bool accept(const std::wstring& name) override { return true; }
  bool output(const std::wstring& name, bool isFolder, const uint8_t* data,
              size_t* size) override;
  bool canContinue() override { return true; }
  void progress(int index, int count) override;
  // Paths written inside the install folder, relative to it (for the install manifest).
  const std::vector<std::wstring>& installedItems() const { return installed_; }
  // The install-folder item whose write failed (relative, as installedItems), else empty: its
  // partial file and ".old" may be left behind.
  const std::wstring& failedItem() const { return failed_; }

private:
  ItemFolders folders_;
  ISetupListener* listener_;
  const ICancelCheck* cancel_;
  std::vector<std::wstring> installed_;
  std::wstring failed_;
};

// Opens the archive and writes every item below installDir. When installedItems is given it
// receives the install-folder items that were written.
bool extractArchive(const void* data, size_t size, const std::wstring& installDir,
                    ISetupListener* listener, const ICancelCheck* cancel,
                    std::vector<std::wstring>* installedItems = nullptr);

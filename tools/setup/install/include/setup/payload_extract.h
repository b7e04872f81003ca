// Writing the payload archive's items to disk.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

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

// Where an item goes. Names that climb out of their folder (see isSafeRelativeName) are
// refused.
enum class ItemPlace { Skip, Write, Refuse };
ItemPlace mapItemPath(const std::wstring& installDir, const std::wstring& name,
                      std::wstring* target);

// Writes one item; a file that cannot be opened is renamed to ".old" (up to five times), and a
// failed write starts over on a fresh file (five tries).
bool tryToDecompressItem(bool isFolder, const uint8_t* data, size_t size,
                         const std::wstring& path);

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

private:
  std::wstring installDir_;
  ISetupListener* listener_;
  const ICancelCheck* cancel_;
  std::vector<std::wstring> installed_;
};

// Opens the archive and writes every item below installDir. When installedItems is given it
// receives the install-folder items that were written.
bool extractArchive(const void* data, size_t size, const std::wstring& installDir,
                    ISetupListener* listener, const ICancelCheck* cancel,
                    std::vector<std::wstring>* installedItems = nullptr);

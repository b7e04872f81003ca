/*
 * Drives every archive item through an IOutputer in order: its name, the accept test, decoding for
 * files only, output, then a progress report. Cancellation is checked after each item.
 * extractArchive binds this loop to the disk sink.
 */
#include "setup/payload_extract.h"

SRes runExtraction(PayloadArchive& archive, IOutputer& out, const ICancelCheck* cancel) {
  const size_t count = archive.count();
  for (size_t i = 0; i < count; ++i) {
    // A sink that stops accepting ends the loop with SZ_OK, not an error.
    if (!out.canContinue()) break;
    std::wstring name;
    SRes res = archive.name(i, &name);
    if (res != SZ_OK) return res;
    if (out.accept(name)) {
      const bool folder = archive.isDir(i);
      const uint8_t* data = nullptr;
      size_t size = 0;
      // Folder items reach output with null data and size 0.
      if (!folder) {
        res = archive.extract(i, &data, &size);
        if (res != SZ_OK) return res;
      }
      if (!out.output(name, folder, data, &size)) return SZ_ERROR_FAIL;
      // The index is zero-based, so the last item reports count-1 of count.
      out.progress(static_cast<int>(i), static_cast<int>(count));
    }
    // Cancellation is checked only between items, so an item already begun is finished first.
    if (cancel && cancel->isCancelled()) return SZ_ERROR_FAIL;
  }
  return SZ_OK;
}

bool extractArchive(const void* data, size_t size, const std::wstring& installDir,
                    ISetupListener* listener, const ICancelCheck* cancel,
                    std::vector<std::wstring>* installedItems) {
  PayloadArchive archive;
  if (archive.open(data, size) != SZ_OK) return false;
  CDiskOutputer out(installDir, listener, cancel);
  SRes res = runExtraction(archive, out, cancel);
  // The list is copied even when extraction failed, so the caller sees the items written before
  // the failure.
  if (installedItems) *installedItems = out.installedItems();
  return res == SZ_OK;
}

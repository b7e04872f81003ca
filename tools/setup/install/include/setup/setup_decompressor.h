// The installer's extraction worker: ends a client running from the install folder, clears the
// caches and the product's earlier files, writes the payload and reports to the listener.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "setup/payload_archive.h"
#include "setup/setup_interfaces.h"
#include "setup/worker_thread.h"

// The payload: resource type "ZIP", id 101, of the program file.
constexpr int kPayloadResourceId = 101;
bool loadPayloadResource(const void** data, size_t* size);

// The install-folder items of an archive (relative paths; folders end in "\").
std::vector<std::wstring> installFolderItems(PayloadArchive& archive);

class WQSetupDecompressor : public SetupWorkerThread, public ISetupWorker, public ICancelCheck {
public:
  WQSetupDecompressor() = default;
  ~WQSetupDecompressor() override;

  bool start(bool async) override;
  void stop() override { SetupWorkerThread::stop(); }
  void setListener(ISetupListener* listener) override { listener_ = listener; }
  // The user agreed to end the running client.
  void forceQuit();
  bool isCancelled() const override { return stopRequested(); }

  // createdFolder: the installer made the folder for this install (recorded in the manifest, so
  // that a removal deletes the whole folder only then).
  void setInstallDir(const std::wstring& folder, bool createdFolder = false);
  const std::wstring& installDir() const { return installDir_; }

protected:
  void run() override { execute(); }

private:
  void execute();
  void syncDecompress();
  void waitForQuitPermission(bool silent);
  // Loads and opens the payload, clears the old files, extracts; false on any failure.
  bool decompress(const ICancelCheck* cancel);

  ISetupListener* listener_ = nullptr;
  std::wstring installDir_;
  bool createdFolder_ = false;
  std::atomic<bool> forceQuit_{false};
};

// Interfaces between the installer's controller and its workers.
#pragma once
#include <string>

#include "setup/cancel_check.h"

// Check results handed to ISetupListener::onCheckResult.
enum { CR_Success = 0, CR_SetupExist = 1 };

// Reports of the workers; called on the worker's thread (normal run) or the main thread (silent).
class ISetupListener {
public:
  virtual ~ISetupListener() = default;
  virtual void onCheckResult(int result) = 0;
  virtual void onWQRunning() = 0;
  virtual void onProgress(int itemIndex, int itemCount) = 0;
  virtual void onDecompressFail(const std::wstring& file) = 0;
  virtual void onDecompressFinish(bool ok) = 0;
};

class ISetupWorker {
public:
  virtual ~ISetupWorker() = default;
  // true: run on the worker's own thread; false: run on the caller's thread.
  virtual bool start(bool async) = 0;
  virtual void stop() = 0;
  virtual void setListener(ISetupListener* listener) = 0;
};

// Interfaces between the uninstaller's controller, its workers and its windows.
#pragma once
#include <string>

// What the prompt window calls.
class IUninstallControl {
public:
  virtual ~IUninstallControl() = default;
  virtual void onConfirm() = 0;
};

// Reports of the workers, called on the worker's thread (or the main thread in a silent run).
class IUninstallListener {
public:
  virtual ~IUninstallListener() = default;
  virtual void onClientRunning() = 0;
  virtual void onCheckPassed() = 0;
  virtual void onProgress(const std::wstring& name, int index, int count) = 0;
  virtual void onCleanFinish() = 0;
};

// The window side of the uninstaller: the prompt and the progress window. Calls may come from
// worker threads; an implementation only posts to its windows.
class IUninstallUI {
public:
  virtual ~IUninstallUI() = default;
  virtual void setListener(IUninstallControl* control) = 0;
  virtual void showPrompt() = 0;
  virtual void showMainWindow() = 0;
  virtual void showClientRunning() = 0;
  virtual void closePrompt() = 0;
  // The removal was refused before anything changed (an UninstallRefusal): the prompt says why
  // and ends the program when the user closes it. The first call (before the prompt exists)
  // must come from the GUI thread.
  virtual void showRefusal(int reason) = 0;
  virtual void onProgress(const std::wstring& name, int index, int count) = 0;
  // complete: none of the product's files stayed in the folder.
  virtual void onCleanFinish(bool complete) = 0;
};

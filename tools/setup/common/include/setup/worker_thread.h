// Base of the setup programs' workers: one thread at a time, with a stop flag its run body polls.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <atomic>

class SetupWorkerThread {
public:
  SetupWorkerThread() = default;
  virtual ~SetupWorkerThread();
  SetupWorkerThread(const SetupWorkerThread&) = delete;
  SetupWorkerThread& operator=(const SetupWorkerThread&) = delete;

  // Starts run() on a new thread; an earlier pass is stopped and joined first. True when the
  // thread was created.
  bool start(intptr_t param = 0);
  // Sets the stop flag, waits for the thread and makes the object startable again.
  void stop();
  bool stopRequested() const { return stop_.load(); }
  bool running() const { return thread_ != nullptr; }

protected:
  // Derived classes call stop() in their own destructor: run() must not outlive them.
  virtual void run() = 0;
  intptr_t param() const { return record_.param; }
  void join();

private:
  struct StartRecord {
    SetupWorkerThread* self;
    intptr_t param;
  };
  static unsigned __stdcall threadProc(void* arg);

  HANDLE thread_ = nullptr;
  std::atomic<bool> stop_{false};
  unsigned threadId_ = 0;
  StartRecord record_ = {nullptr, 0};
};

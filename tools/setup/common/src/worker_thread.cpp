/*
 * Runs the object's run method on a thread started with _beginthreadex, passing the object and a
 * parameter through a record held inside the object. stop sets stop_, waits for the thread and
 * closes its handle, then clears the flag so that a later start begins afresh; start and the
 * destructor both call it first.
 */
#include "setup/worker_thread.h"

#include <process.h>

SetupWorkerThread::~SetupWorkerThread() { stop(); }

unsigned __stdcall SetupWorkerThread::threadProc(void* arg) {
  StartRecord* record = static_cast<StartRecord*>(arg);
  if (!record || !record->self) return static_cast<unsigned>(-1);
  record->self->run();
  return 0;
}

bool SetupWorkerThread::start(intptr_t param) {
  // A pass still running would otherwise be orphaned with nobody to join it.
  stop();
  record_.self = this;
  record_.param = param;
  uintptr_t h = _beginthreadex(nullptr, 0, threadProc, &record_, 0, &threadId_);
  if (!h) return false;
  thread_ = reinterpret_cast<HANDLE>(h);
  return true;
}

void SetupWorkerThread::join() {
  if (thread_) WaitForSingleObject(thread_, INFINITE);
}

void SetupWorkerThread::stop() {
  if (thread_) {
    stop_.store(true);
    join();
    CloseHandle(thread_);
  }
  thread_ = nullptr;
  threadId_ = 0;
  stop_.store(false);
}

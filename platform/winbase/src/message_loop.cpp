/*
 * Runs the thread's GetMessage loop, offering each message to registered filters, which may
 * swallow it, and running idle handlers once whenever the queue empties after some work. Hooks are
 * raw pointers that the caller keeps alive until it removes them.
 */
#include "winbase/message_loop.h"

#include <algorithm>

namespace winbase {

void MessageLoop::addFilter(MessageFilter* filter) {
  if (filter) filters_.push_back(filter);
}
void MessageLoop::removeFilter(MessageFilter* filter) {
  filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end());
}
void MessageLoop::addIdleHandler(IdleHandler* handler) {
  if (handler) idle_.push_back(handler);
}
void MessageLoop::removeIdleHandler(IdleHandler* handler) {
  idle_.erase(std::remove(idle_.begin(), idle_.end(), handler), idle_.end());
}

bool MessageLoop::filtered(MSG* msg) {
  // The most recently added filter sees the message first; a copy, since filters may leave.
  const std::vector<MessageFilter*> snapshot = filters_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    if ((*it)->filterMessage(msg)) return true;
  return false;
}

void MessageLoop::runIdle() {
  const std::vector<IdleHandler*> snapshot = idle_;
  for (IdleHandler* h : snapshot)
    if (std::find(idle_.begin(), idle_.end(), h) != idle_.end()) h->onIdle();
}

int MessageLoop::run() {
  MSG msg = {};
  bool wasBusy = true;
  for (;;) {
    // Idle work runs at most once per busy spell: only after a message was handled and only when
    // the queue now holds nothing.
    if (wasBusy && !idle_.empty() && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      runIdle();
      wasBusy = false;
    }
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // -1 means GetMessageW failed; the loop retries instead of leaving.
    if (got == -1) continue;
    if (got == 0) break;
    wasBusy = true;
    if (filtered(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace winbase

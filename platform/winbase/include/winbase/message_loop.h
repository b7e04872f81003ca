// The GUI thread's message loop. Filters see every message before it is translated and
// dispatched and may swallow it; idle handlers run whenever the queue has become empty.
// run() returns the code of the WM_QUIT that ends it. GUI thread only.
#pragma once

#include <windows.h>

#include <vector>

namespace winbase {

class MessageFilter {
 public:
  virtual ~MessageFilter() = default;
  // True swallows the message.
  virtual bool filterMessage(MSG* msg) = 0;
};

class IdleHandler {
 public:
  virtual ~IdleHandler() = default;
  virtual void onIdle() = 0;
};

class MessageLoop {
 public:
  void addFilter(MessageFilter* filter);
  void removeFilter(MessageFilter* filter);
  void addIdleHandler(IdleHandler* handler);
  void removeIdleHandler(IdleHandler* handler);
  int run();

 private:
  bool filtered(MSG* msg);
  void runIdle();
  std::vector<MessageFilter*> filters_;
  std::vector<IdleHandler*> idle_;
};

}  // namespace winbase

// The named-event bus: listeners {callback, owner} per event name, called in the order they were
// added, under the bus mutex (recursive: listeners may add, remove and fire on the same thread).
//
// The value travels as intptr_t: events carry either a number (a state) or the address of a
// record that lives during the fire (RpcResponse, UpdateReport, ReportTimer), and an address
// must survive on 64-bit builds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DispatchEvent {
 public:
  typedef void (*Callback)(intptr_t value, void* owner);
  struct funInfo {
    Callback callback;
    void* owner;
  };

  // A null callback is ignored; the same pair added twice is called twice.
  void addListener(const std::string& name, Callback callback, void* owner);
  // Removes the first listener of name with this owner; an emptied name is erased.
  void removeListener(const std::string& name, void* owner);

  void fire(const std::string& name) { fire(name, 0); }
  // Calls the listeners of name in order. Listeners added during the fire run in the same fire;
  // listeners removed during it are not called, and the walk ends when the name is erased.
  void fire(const std::string& name, intptr_t value);

  // Number of listeners of name (for tests and diagnostics).
  size_t listenerCount(const std::string& name);

 private:
  std::map<std::string, std::vector<std::shared_ptr<funInfo>>> listeners_;
  std::recursive_mutex mutex_;
};

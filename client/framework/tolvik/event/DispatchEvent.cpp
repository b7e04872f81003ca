#include "event/DispatchEvent.h"

void DispatchEvent::addListener(const std::string& name, Callback callback, void* owner) {
  if (!callback) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  listeners_[name].push_back(std::make_shared<funInfo>(funInfo{callback, owner}));
}

void DispatchEvent::removeListener(const std::string& name, void* owner) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = listeners_.find(name);
  if (it == listeners_.end()) return;
  auto& list = it->second;
  for (auto entry = list.begin(); entry != list.end(); ++entry) {
    if ((*entry)->owner == owner) {
      list.erase(entry);
      break;
    }
  }
  if (list.empty()) listeners_.erase(it);
}

void DispatchEvent::fire(const std::string& name, intptr_t value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A listener may add or remove entries, or erase the name, while we walk: look the vector up
  // again before every call and hold the entry itself, never an iterator or a reference.
  for (size_t i = 0;; ++i) {
    auto it = listeners_.find(name);
    if (it == listeners_.end() || i >= it->second.size()) break;
    std::shared_ptr<funInfo> entry = it->second[i];
    entry->callback(value, entry->owner);
  }
}

size_t DispatchEvent::listenerCount(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = listeners_.find(name);
  return it == listeners_.end() ? 0 : it->second.size();
}

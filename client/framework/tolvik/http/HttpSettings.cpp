#include "http/HttpSettings.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_lock;
std::string g_caFile;
std::atomic<long> g_lowSpeedTime{30};
}  // namespace

namespace HttpSettings {

void setCaFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_caFile = path;
}

std::string caFile() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_caFile;
}

void setLowSpeedTime(long seconds) { g_lowSpeedTime = seconds > 0 ? seconds : 30; }
long lowSpeedTime() { return g_lowSpeedTime; }

}  // namespace HttpSettings
